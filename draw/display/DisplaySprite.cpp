/*
 * Shows a rectangle of a surface as a display node. SetSurface and SetBounds choose the rectangle,
 * Draw copies it with the stored parameters, and DrawsOpaque tells the paint pass when whatever
 * lies beneath can be skipped. A SurfaceSprite is its own surface: Create makes the pixels, then
 * points the sprite at them.
 */
#include "draw/display/DisplaySprite.h"

#include <cstdlib>

#include "draw/raster/RasterOps.h"
#include "draw/raster/RectMath.h"

DisplaySprite::DisplaySprite(DisplayNode* parent, DibSurface* surface, const RECT* rect) : DisplayNode(parent) {
    DisplaySprite::SetSurface(surface, rect);
}

int DisplaySprite::SetBounds(const RECT* rect) {
    if (surface_ && !rect) {
        // A height of -480 counts as 480; a negative size would make the bounds empty.
        const RECT whole{0, 0, surface_->Width(), std::abs(surface_->Height())};
        return DisplayNode::SetBounds(&whole);
    }
    return DisplayNode::SetBounds(rect);
}

int DisplaySprite::Draw(DibSurface& target, const RECT*) {
    if (surface_) target.Draw(&bounds_, surface_, &bounds_, &params_);
    return 1;
}

bool DisplaySprite::DrawsOpaque(const DibSurface& target) const {
    // The 32-bit copy stores every pixel, alpha included, of the part of the
    // bounds that the surface holds; any other block may let the target show.
    const bool plainCopy = params_.flags == 0 || (params_.flags == DrawOpacity && params_.opacity == 255);
    if (!surface_ || surface_ == &target || !surface_->HasPixels() || !plainCopy) return false;
    if (target.BitCount() != 32 || target.Ops() != &RasterOps32::Instance()) return false;
    const RECT whole{0, 0, surface_->Width(), std::abs(surface_->Height())};
    // Bounds 100 wide on a surface 80 wide leave 20 columns unpainted, so the answer is false.
    return RectContains(whole, bounds_);
}

DibSurface* DisplaySprite::SetSurface(DibSurface* surface, const RECT* rect) {
    DibSurface* previous = surface_;
    surface_ = surface;
    // Must follow the store: with a null rect, SetBounds takes the size from surface_.
    SetBounds(rect);
    return previous;
}

void DisplaySprite::SetDrawParams(const DrawParams* params, int invalidate) {
    params_ = params ? *params : DrawParams{};
    if (invalidate) Invalidate(nullptr);
}

SurfaceSprite::SurfaceSprite(DisplayNode* parent, int32_t bitCount)
    : DibSurface(bitCount), DisplaySprite(parent, nullptr, nullptr) {}

int SurfaceSprite::Create(int32_t w, int32_t h) {
    if (!DibSurface::Create(w, h)) return 0;
    SetSurface(this, nullptr);
    return 1;
}

DibSurface* SurfaceSprite::SetSurface(DibSurface*, const RECT* rect) {
    return DisplaySprite::SetSurface(static_cast<DibSurface*>(this), rect);
}
