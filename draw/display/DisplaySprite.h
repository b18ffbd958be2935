#pragma once
#include "draw/display/DisplayNode.h"
#include "draw/raster/DrawParams.h"
#include "draw/surface/DibSurface.h"

// A display node that shows a rectangle of a surface through a DrawParams
// block: fades, transitions, opacity and blend modes are a matter of changing
// the block. Its own coordinates are the surface's pixel coordinates; its
// bounds name the rectangle shown. The surface is not owned.
class DisplaySprite : public DisplayNode {
public:
    DisplaySprite(DisplayNode* parent, DibSurface* surface, const RECT* rect);

    // Null with a surface: the whole surface.
    int SetBounds(const RECT* rect) override;
    // Draws the bounds 1:1 (the tree has set the origin and clip); always 1.
    int Draw(DibSurface& target, const RECT* visible) override;
    // A plain copy of a rectangle inside the surface onto a 32-bit target.
    bool DrawsOpaque(const DibSurface& target) const override;
    // Stores the surface, then sets the bounds to the rectangle. Returns the previous surface.
    virtual DibSurface* SetSurface(DibSurface* surface, const RECT* rect);

    // Copies the block (null = all zero: a plain copy); with `invalidate` the
    // whole sprite is repainted at the next frame.
    void SetDrawParams(const DrawParams* params, int invalidate);

    DibSurface* Surface() const { return surface_; }
    const DrawParams& Params() const { return params_; }

protected:
    DibSurface* surface_ = nullptr;
    DrawParams params_{};
};

// A surface that shows itself: a canvas. Both parts lead to the one object;
// destroying it through either destroys all of it.
class SurfaceSprite : public DibSurface, public DisplaySprite {
public:
    SurfaceSprite(DisplayNode* parent, int32_t bitCount);

    // Makes the pixels; on success the sprite shows the whole surface.
    int Create(int32_t w, int32_t h) override;
    // Keeps showing its own surface; takes only the rectangle.
    DibSurface* SetSurface(DibSurface* surface, const RECT* rect) override;
};
