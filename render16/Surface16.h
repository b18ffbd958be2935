#pragma once
#include <cstdint>

#include "draw/raster/Geometry.h"
#include "render16/BlitParams.h"
#include "render16/DibSection16.h"

// A 16-bit bitmap the renderer draws into. Pixels hold blue in bits 0-4,
// green in 5-9, red in 10-14 and a flag in bit 15 that the key and flag modes
// and some operations read; the view shows them as 5-5-5.
class Surface16 : public DibSection16 {
public:
    Surface16();
    ~Surface16() override;

    // Init in place of the base's Create, so the bounds follow the pixels.
    int Create(int32_t width, int32_t height, int32_t depth) override { return Init(width, height, depth); }
    // Makes the pixels and sets bounds to (0, 0, width, |height|). 0 when the
    // creation fails; the bounds are then empty and nothing draws into or
    // from the surface.
    virtual int Init(int32_t width, int32_t height, int32_t depth);
    virtual int AddRef();
    // One reference less; the last one deletes the surface. 0 does nothing.
    virtual int Release();

    // dirty = (dirty u rect) n bounds; null marks the whole surface.
    void AddDirtyRect(const RECT* rect);

    // Draws the source rectangle (null: the whole source) with its top-left
    // corner at (x, y) through the operation of the block (null: a plain
    // copy). The source rectangle is cut to the source, the destination to
    // the clip (null: the bounds) and to the bounds. 0 when the request
    // cannot be drawn: no source, a surface without pixels, an operation or
    // flag mode without a kernel, or a rule operation whose rule surface does
    // not cover the source area. 1 otherwise, also when nothing is visible.
    int Blt(int32_t x, int32_t y, Surface16* source, const RECT* sourceRect, const RECT* clipRect,
            const BlitParams* params);
    // Fills the rectangle (null: the whole surface), cut to the surface, with
    // the colour's low 15 bits: bit 15 clear when opaque, set otherwise.
    void Fill(const RECT* rect, uint32_t colour, int32_t opaque);

    int32_t refCount = 1;
    RECT bounds{0, 0, 0, 0};
    RECT dirty{0, 0, 0, 0};  // everything drawn since the owner last emptied it
    RECT clip{0, 0, 0, 0};   // the rectangle the owner is redrawing
};
