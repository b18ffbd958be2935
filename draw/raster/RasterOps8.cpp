// The operations of 8-bit grey surfaces: copies, opaque blends, fills,
// channel extraction and the box blur, one byte per pixel.
#include <cstring>

#include "draw/raster/RasterShared.h"

using namespace raster;

namespace {

// Mirrored rows are read backwards from their last pixel, with r.src still at the left edge.
// Vertical flips arrive as a negative srcStride. memmove lets the two rows overlap, as they can
// when a buffer is copied onto itself.
void CopyRows8(const Rows& r, bool mirrored) {
    for (int32_t y = 0; y < r.height; ++y) {
        uint8_t* d = r.dst + y * r.dstStride;
        const uint8_t* s = r.src + y * r.srcStride;
        if (mirrored) {
            for (int32_t x = 0; x < r.width; ++x) d[x] = s[r.width - 1 - x];
        } else {
            std::memmove(d, s, static_cast<size_t>(r.width));
        }
    }
}

void FillRows8(const Rows& r, uint8_t value) {
    for (int32_t y = 0; y < r.height; ++y) std::memset(r.dst + y * r.dstStride, value, static_cast<size_t>(r.width));
}

}  // namespace

// Returns 0 when a depth is not 8 bits and 1 when the request is finished, which includes clipping
// that leaves nothing to draw.
int RasterOps8::Copy(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                     const DrawParams* params) const {
    if (dst.bitCount != 8) return 0;
    const Args a = Resolve(dst, dstRect, src, srcRect, params);
    const PixelBuffer& s = *a.source;
    if (s.bitCount != 8) return 0;
    if (IsStretched(&a.dst, &a.src)) {
        const bool bilinear = params && WantsBilinear(a.params, a.dst, a.src);
        StretchRows r;
        if (!ClipStretch(dst, a.dst, s, a.src, bilinear, &r)) return 1;
        StretchWalk(r, [&](uint8_t* d, const uint8_t* row, const uint8_t* below, uint32_t fy) {
            StretchColumns(r, [&](int32_t i, int32_t x, uint32_t fx) {
                if (!bilinear) {
                    d[i] = row[x];
                    return;
                }
                // fx and fy are 256ths from 0 to 255. Going from 100 to 200 with fx 128 gives 100
                // + (12800 >> 8) = 150. The signed casts keep a falling step negative through the
                // shift.
                const int32_t top = row[x] + (((row[x + 1] - row[x]) * static_cast<int32_t>(fx)) >> 8);
                const int32_t bottom = below[x] + (((below[x + 1] - below[x]) * static_cast<int32_t>(fx)) >> 8);
                d[i] = static_cast<uint8_t>(top + (((bottom - top) * static_cast<int32_t>(fy)) >> 8));
            });
        });
        return 1;
    }
    Rows r;
    RECT clipped;
    if (!Clip1to1(dst, a.dst, s, a.src, &r, &clipped)) return 1;
    // clipped comes back normalised, so the flip shows only in a.src. The walk starts at the last
    // row and steps up: clipped rows 10 to 14, half-open, are read as 13, 12, 11, 10.
    if (a.src.bottom < a.src.top) {
        r.src = s.Row(clipped.bottom - 1) + clipped.left;
        r.srcStride = -s.stride;
    }
    CopyRows8(r, a.src.right < a.src.left);
    return 1;
}

// Handles only blends that amount to a plain copy: normal mode at full opacity without
// DrawForceBlend. Opacity 0 returns 1 before the mode is checked, as nothing would be drawn; other
// cases return 0 with dst untouched.
int RasterOps8::Blend(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                      const DrawParams* params) const {
    if (dst.bitCount != 8) return 0;
    uint32_t opacity;
    if (!GetOpacity(params, &opacity)) return 0;
    if (opacity == 0) return 1;
    const uint32_t flags = params ? params->flags : 0;
    if ((flags & DrawForceBlend) || opacity < 255 || (flags & DrawBlendMask) != BlendNormal) return 0;
    return Copy(dst, dstRect, src, srcRect, params);
}

int RasterOps8::Fill(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer*, const RECT*,
                     const DrawParams* params) const {
    if (dst.bitCount != 8) return 0;
    Rows r;
    if (!ClipFill(dst, dstRect ? *dstRect : dst.Bounds(), &r)) return 1;
    // Only the low byte of the colour is used: 0x00123456 fills with 0x56.
    FillRows8(r, static_cast<uint8_t>(params ? params->color : 0));
    return 1;
}

int RasterOps8::FillBlend(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                          const DrawParams* params) const {
    if (dst.bitCount != 8) return 0;
    const DrawParams p = params ? *params : DrawParams{};
    if (!ModeIsValid(p)) return 0;
    const uint32_t alpha = p.color >> 24;
    // Alpha 0 draws nothing, so it counts as done in every valid mode. A partial alpha, or a full
    // one in another mode than normal, returns 0.
    if (alpha < 255 || p.Mode() != BlendNormal) return alpha == 0 ? 1 : 0;
    return Fill(dst, dstRect, src, srcRect, params);
}

int RasterOps8::CopyChannels(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                             const DrawParams* params) const {
    if (dst.bitCount != 8) return 0;
    const Args a = Resolve(dst, dstRect, src, srcRect, params);
    Rows r{};
    if (const std::optional<int> decided = OpenChannelCopy(dst, a, &r)) return *decided;
    const PixelBuffer& s = *a.source;
    const uint32_t mask = a.params.channelMask;
    if (s.bitCount == 8) {
        // An 8-bit source answers to the mask's top byte alone. Bits outside m keep their
        // destination value: with m 0xF0, source 0xAB over 0xCD gives 0xAD.
        const uint8_t m = static_cast<uint8_t>(mask >> 24);
        for (int32_t y = 0; y < r.height; ++y) {
            uint8_t* d = r.dst + y * r.dstStride;
            const uint8_t* b = r.src + y * r.srcStride;
            for (int32_t x = 0; x < r.width; ++x) d[x] = static_cast<uint8_t>((b[x] & m) | (d[x] & ~m));
        }
        return 1;
    }
    // The highest channel the mask touches is extracted.
    const int shift = (mask & 0xFF000000u) ? 24 : (mask & 0x00FF0000u) ? 16 : (mask & 0x0000FF00u) ? 8 : 0;
    // k is the mask's part within the chosen channel. Mask 0x00FF0000 gives shift 16 and k 0xFF,
    // so pixel 0x80402010 writes 0x40. A zero mask gives k 0 and leaves the destination as it was.
    const uint8_t k = static_cast<uint8_t>(mask >> shift);
    for (int32_t y = 0; y < r.height; ++y) {
        uint8_t* d = r.dst + y * r.dstStride;
        const auto* p = reinterpret_cast<const uint32_t*>(r.src + y * r.srcStride);
        for (int32_t x = 0; x < r.width; ++x) d[x] = static_cast<uint8_t>(((p[x] & mask) >> shift) | (d[x] & ~k));
    }
    return 1;
}

int RasterOps8::Blur(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                     const DrawParams* params) const {
    if (dst.bitCount != 8) return 0;
    const Args a = Resolve(dst, dstRect, src, srcRect, params);
    const DrawParams& p = a.params;
    if (p.blurRadius == 0) {
        return (p.flags & DrawSourceAlpha) ? BlendAlpha(dst, dstRect, src, srcRect, params)
                                           : Blend(dst, dstRect, src, srcRect, params);
    }
    if (p.blurRadius < 1 || p.blurRadius > 128) return 0;
    const PixelBuffer& s = *a.source;
    if (s.bitCount != 8 || IsStretched(&a.dst, &a.src)) return 0;
    Rows r;
    RECT clipped;
    if (!Clip1to1(dst, a.dst, s, a.src, &r, &clipped)) return 1;
    const int32_t radius = p.blurRadius;
    // The reciprocal of the window size in 16.16 fixed point, which saves a division per pixel.
    // Radius 1 gives 65536 / 3 = 21845; three samples of 255 sum to 765, and (765 * 21845 + 32768)
    // >> 16 is 255. The product stays within 255 * 65536, so 32 bits hold it.
    const uint32_t factor = 65536 / (2 * static_cast<uint32_t>(radius) + 1);
    // Columns outside the source repeat its edge pixel: radius 2 at column 0 samples 0, 0, 0, 1,
    // 2. The limit is the buffer's width, not the clipped rectangle, so pixels beside the
    // rectangle still count.
    auto at = [&](const uint8_t* row, int32_t c) { return row[c < 0 ? 0 : c >= s.width ? s.width - 1 : c]; };
    for (int32_t y = 0; y < r.height; ++y) {
        const uint8_t* row = s.Row(clipped.top + y);
        uint8_t* d = r.dst + y * r.dstStride;
        uint32_t sum = 0;
        for (int32_t k = -radius; k <= radius; ++k) sum += at(row, clipped.left + k);
        for (int32_t x = 0; x < r.width; ++x) {
            d[x] = static_cast<uint8_t>((sum * factor + 32768) >> 16);
            // Slides the window to x + 1 by adding the column that enters and dropping the one
            // that leaves, so the cost per pixel does not grow with the radius.
            sum += at(row, clipped.left + x + radius + 1);
            sum -= at(row, clipped.left + x - radius);
        }
    }
    return 1;
}
