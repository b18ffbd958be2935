/*
 * Turns text into a coverage mask with the surface's font and antialias setting, then sends that
 * mask through the raster operations or effect blitter as the source of an ordinary draw.
 */
#include <utility>

#include "draw/fonts/TextRender.h"
#include "draw/raster/RasterOps.h"
#include "draw/surface/DibSurface.h"

int DibSurface::MeasureText(const char* text, RECT* box) const {
    return MeasureTextBox(font_, antialias_, text, box);
}

int DibSurface::DrawText(int32_t x, int32_t y, const RECT* clip, const char* text, const DrawParams* params) {
    const PixelBuffer* mask = nullptr;
    RECT dst, src;
    const int made = MakeTextMask(font_, antialias_, x, y, clip, text, &mask, &dst, &src);
    // Success without a mask means nothing is left to draw, so 1 goes back as it is.
    if (!made || !mask) return made;
    // The dispatch of Draw, with the mask as the source.
    if (!params || params->flags == 0) return rasterOps_->Copy(buffer_, &dst, mask, &src, params);
    // Only the source edges swap, so the text is mirrored inside its unchanged box.
    if (params->flags & DrawMirrorX) std::swap(src.left, src.right);
    if (params->flags & DrawMirrorY) std::swap(src.top, src.bottom);
    if (params->flags & DrawEffect) return effectBlitter_->Blit(buffer_, &dst, mask, &src, params);
    return rasterOps_->Call(SelectRasterSlot(params->flags), buffer_, &dst, mask, &src, params);
}

int DibSurface::DrawTextColor(int32_t x, int32_t y, const RECT* clip, const char* text, uint32_t argb) {
    DrawParams params;
    params.flags = kTextColorFlags;
    params.color = argb;
    return DrawText(x, y, clip, text, &params);
}
