#pragma once
// Helpers shared by the raster operation files: argument defaults, the 1:1 and
// stretched clipping into row descriptions, and the kernel-form choice.
#include <cstdlib>
#include <optional>

#include "draw/raster/GraphicsEnv.h"
#include "draw/raster/PixelBuffer.h"
#include "draw/raster/RasterKernels.h"
#include "draw/raster/RasterOps.h"

namespace raster {

// The arguments of an operation with the defaults filled in: no source means
// the destination, no rectangle the whole buffer (the destination rectangle
// for a missing source).
struct Args {
    RECT dst;
    RECT src;
    const PixelBuffer* source;
    DrawParams params;
};

inline Args Resolve(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                    const DrawParams* params) {
    Args a;
    a.dst = dstRect ? *dstRect : dst.Bounds();
    a.source = src ? src : &dst;
    a.src = srcRect ? *srcRect : (src ? src->Bounds() : a.dst);
    a.params = params ? *params : DrawParams{};
    return a;
}

inline KernelForm Form() {
    return GraphicsEnv::Instance()->Form();
}
inline bool UseMmx() {
    return Form() >= KernelForm::Mmx;
}

// Clips an equal-size pair and describes its rows. The source rectangle comes
// back normalised in *srcOut when given.
inline bool Clip1to1(PixelBuffer& dst, RECT d, const PixelBuffer& src, RECT s, Rows* rows, RECT* srcOut = nullptr) {
    const RECT bounds = src.Bounds();
    if (!src.top || !dst.top || !dst.ClipBlit(&d, &s, &bounds)) return false;
    const int dstBytes = dst.bitCount / 8, srcBytes = src.bitCount / 8;
    rows->dst = dst.Row(d.top) + static_cast<ptrdiff_t>(d.left) * dstBytes;
    rows->dstStride = dst.stride;
    rows->src = src.Row(s.top) + static_cast<ptrdiff_t>(s.left) * srcBytes;
    rows->srcStride = src.stride;
    rows->width = d.right - d.left;
    rows->height = d.bottom - d.top;
    if (srcOut) *srcOut = s;
    return true;
}

// The checks that open a channel copy at either destination depth. Returns
// the operation's result where they decide it: 0 for a stretched request or a
// source of neither 8 nor 32 bits, 1 where clipping leaves nothing; otherwise
// nothing, with the rows to copy in *rows.
inline std::optional<int> OpenChannelCopy(PixelBuffer& dst, const Args& a, Rows* rows) {
    if (IsStretched(&a.dst, &a.src)) return 0;
    const PixelBuffer& s = *a.source;
    if (s.bitCount != 8 && s.bitCount != 32) return 0;
    if (!Clip1to1(dst, a.dst, s, a.src, rows)) return 1;
    return std::nullopt;
}

// Clips a destination rectangle for the fills.
inline bool ClipFill(PixelBuffer& dst, RECT d, Rows* rows) {
    if (!dst.top || !dst.ClipRect(&d)) return false;
    rows->dst = dst.Row(d.top) + static_cast<ptrdiff_t>(d.left) * (dst.bitCount / 8);
    rows->dstStride = dst.stride;
    rows->src = nullptr;
    rows->srcStride = 0;
    rows->width = d.right - d.left;
    rows->height = d.bottom - d.top;
    return true;
}

// A clipped stretched pair: the source address is that of the first sample.
struct StretchRows {
    uint8_t* dst;
    ptrdiff_t dstStride;
    int32_t width;
    int32_t height;
    const uint8_t* src;
    ptrdiff_t srcStride;
    StretchStep step;
    const uint32_t* colorTable;
};

// Bilinear only with DrawBilinear, a source of at least 2 x 2 that is not
// shrunk to half or less.
inline bool WantsBilinear(const DrawParams& p, const RECT& d, const RECT& s) {
    if (!(p.flags & DrawBilinear)) return false;
    const int32_t sw = std::abs(s.right - s.left), sh = std::abs(s.bottom - s.top);
    return sw >= 2 && sh >= 2 && sw / 2 < d.right - d.left && sh / 2 < d.bottom - d.top;
}

// The bilinear kernels read the right and lower neighbours: the source's
// right and bottom edges and the bounds move in by one before clipping.
inline bool ClipStretch(PixelBuffer& dst, RECT d, const PixelBuffer& src, RECT s, bool bilinear, StretchRows* out) {
    RECT bounds = src.Bounds();
    if (bilinear) {
        (s.right > s.left ? s.right : s.left) -= 1;
        (s.bottom > s.top ? s.bottom : s.top) -= 1;
        bounds.right -= 1;
        bounds.bottom -= 1;
    }
    if (!src.top || !dst.top || !dst.ClipStretchBlit(&d, &s, &bounds, &out->step)) return false;
    out->dst = dst.Row(d.top) + static_cast<ptrdiff_t>(d.left) * (dst.bitCount / 8);
    out->dstStride = dst.stride;
    out->width = d.right - d.left;
    out->height = d.bottom - d.top;
    out->src = src.Row(s.top) + static_cast<ptrdiff_t>(s.left) * (src.bitCount / 8);
    out->srcStride = src.stride;
    out->colorTable = src.colorTable ? src.colorTable : GreyColorTable();
    return true;
}

// Walks the rows of a stretched pair: row(destination row, source row, the
// row below it, fy) for each destination row.
template <class RowFn>
inline void StretchWalk(const StretchRows& r, RowFn&& row) {
    uint64_t y = r.step.yFraction;
    for (int32_t j = 0; j < r.height; ++j, y += r.step.yStep) {
        const uint8_t* s = r.src + static_cast<ptrdiff_t>(y >> 32) * r.srcStride;
        row(r.dst + j * r.dstStride, s, s + r.srcStride, static_cast<uint32_t>(y) >> 24);
    }
}

// Calls f(x, source column, fx) for each destination column of a row.
template <class F>
inline void StretchColumns(const StretchRows& r, F&& f) {
    uint64_t x = r.step.xFraction;
    for (int32_t i = 0; i < r.width; ++i, x += r.step.xStep)
        f(i, static_cast<int32_t>(x >> 32), static_cast<uint32_t>(x) >> 24);
}

inline bool ModeIsValid(const DrawParams& p) {
    return p.Mode() < BlendModeCount;
}

}  // namespace raster
