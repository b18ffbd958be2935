// The box blur and the colour filters of 32-bit surfaces, and the HLS
// conversions.
#include <algorithm>

#include "draw/raster/PixelMath.h"
#include "draw/raster/RasterShared.h"

using namespace pixel;
using namespace raster;

// The 3DNow! average (RasterKernels3DNow.cpp): four channel sums divided by
// count with the processor's reciprocal approximation, truncated.
void Average3DNow(const uint32_t* sums, uint32_t count, uint32_t* out);

namespace {

constexpr int32_t kMaxBlurRadius = 128;  // 2R + 1 sums of 255 fill 16 bits

// Takes a 64-bit value so that callers can add offsets first and limit afterwards without the sum
// wrapping.
int32_t ClampInt(int64_t v, int32_t lo, int32_t hi) {
    return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
}

// The source row around the clipped rectangle, with edge replication.
struct BlurRow {
    const uint8_t* row;  // column 0 of the source row
    int32_t width;       // source surface width
    // Columns outside the surface use its first or last pixel. With a width of 10, column -3 reads
    // 0 and column 12 reads 9. The limit is the surface and not the clipped rectangle, so pixels
    // beyond the clip still feed the blur.
    int32_t Clamp(int32_t c) const { return c < 0 ? 0 : c >= width ? width - 1 : c; }
};

// Rounded plain average: (sum * floor(65536 / n) + 32768) >> 16.
struct PlainAverage {
    uint32_t factor;
    // One division per call replaces one per channel and pixel. n is an odd window width of at
    // least 3 here, since both blurs return early for radius 0.
    explicit PlainAverage(uint32_t n) : factor(65536 / n) {}
    // For n = 3 the factor is 21845, and a sum of 300 gives (6553500 + 32768) >> 16 = 100. As n
    // times the factor is at most 65536, a window of bytes cannot average above 255, so the result
    // fits a byte without clamping.
    uint32_t operator()(uint32_t sum) const { return (sum * factor + 32768) >> 16; }
};

// How the average reaches the destination: stored directly, mixed by constant opacity, or mixed by
// opacity times the blurred alpha.
enum BlurKind { CopyBlur, OpacityBlur, AlphaBlur };

// One kernel for the three 32-bit blurs; use3DNow picks the average.
void BlurRows(const Rows& r, const PixelBuffer& src, int32_t left, int32_t top, int32_t radius, BlurKind kind,
              uint32_t opacity, bool use3DNow) {
    // The window covers radius pixels on both sides plus the centre.
    const uint32_t n = 2 * static_cast<uint32_t>(radius) + 1;
    const PlainAverage avg(n);
    const uint8_t* mul = MulTable[opacity];
    const uint32_t w = MixWeight(opacity);
    for (int32_t y = 0; y < r.height; ++y) {
        // Works from column 0 of the source row instead of r.src, because the window reaches left
        // and right of the clipped area. This is why left and top are passed separately.
        const BlurRow row{src.Row(top + y), src.width};
        const auto* s = reinterpret_cast<const uint32_t*>(row.row);
        auto* d = reinterpret_cast<uint32_t*>(r.dst + y * r.dstStride);
        uint32_t sums[4] = {0, 0, 0, 0};
        // Sums the full window for the first pixel. The sums are rebuilt for each row and
        // afterwards only updated, so the cost per pixel does not grow with the radius. The
        // averaging runs along the row only.
        for (int32_t k = -radius; k <= radius; ++k) {
            const uint32_t p = s[row.Clamp(left + k)];
            for (int c = 0; c < 4; ++c) sums[c] += (p >> (8 * c)) & 0xFF;
        }
        for (int32_t x = 0; x < r.width; ++x) {
            uint32_t out[4];
            if (use3DNow) {
                Average3DNow(sums, n, out);
            } else {
                for (int c = 0; c < 4; ++c) out[c] = avg(sums[c]);
            }
            // Packs without masking, so the averages must already be at most 255 or they would
            // spill into the next channel.
            const uint32_t average = out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24);
            if (kind == CopyBlur)
                d[x] = average;
            else if (kind == OpacityBlur)
                d[x] = Mix(d[x], average, w);
            else
                d[x] = Mix(d[x], average, MixWeight(mul[out[3]]));
            // Slides the window one column. With radius 1 and the centre at column 5 it covers 4
            // to 6; column 7 enters and 4 leaves. Both are clamped in the same way as when summed,
            // so what is subtracted was added earlier.
            const uint32_t enter = s[row.Clamp(left + x + radius + 1)], leave = s[row.Clamp(left + x - radius)];
            // The difference may wrap as an unsigned number, but the addition wraps back, and the
            // sum ends up as the true non-negative total.
            for (int c = 0; c < 4; ++c) sums[c] += ((enter >> (8 * c)) & 0xFF) - ((leave >> (8 * c)) & 0xFF);
        }
    }
}

// The one-channel counterpart of BlurRows: it averages the mask bytes with a sliding window and
// uses the result, scaled by the opacity, as the weight of a fixed colour. The colour's alpha is
// not read to form the weight.
void BlurMaskRows(const Rows& r, const PixelBuffer& mask, int32_t left, int32_t top, int32_t radius, uint32_t color,
                  uint32_t opacity) {
    const PlainAverage avg(2 * static_cast<uint32_t>(radius) + 1);
    const uint8_t* mul = MulTable[opacity];
    for (int32_t y = 0; y < r.height; ++y) {
        const BlurRow row{mask.Row(top + y), mask.width};
        auto* d = reinterpret_cast<uint32_t*>(r.dst + y * r.dstStride);
        uint32_t sum = 0;
        for (int32_t k = -radius; k <= radius; ++k) sum += row.row[row.Clamp(left + k)];
        for (int32_t x = 0; x < r.width; ++x) {
            d[x] = Mix(d[x], color, MixWeight(mul[avg(sum)]));
            // Adds the entering byte before subtracting the leaving one, which keeps the running
            // sum from dropping below zero.
            sum += row.row[row.Clamp(left + x + radius + 1)];
            sum -= row.row[row.Clamp(left + x - radius)];
        }
    }
}

// ---- filters ----

// The filter rectangle cut to both buffers (the callers are trusted to pass
// rectangles inside them, but a wrong one must not write outside).
bool FilterRows(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer& src, const POINT* srcPos, Rows* r) {
    if (!dstRect || !srcPos || dst.bitCount != 32 || src.bitCount != 32 || !dst.top || !src.top) return false;
    // The edges are held in 64 bits so that moving them by large offsets cannot overflow.
    int64_t dl = dstRect->left, dt = dstRect->top, dr = dstRect->right, db = dstRect->bottom;
    int64_t sl = srcPos->x, st = srcPos->y;
    // Cutting the destination on the left moves the source start by the same amount: a left of -5
    // with source x 2 becomes left 0 with source x 7.
    if (dl < 0) sl -= dl, dl = 0;
    if (dt < 0) st -= dt, dt = 0;
    // The reverse case: a source start of -3 has no pixels for the first three columns, so the
    // destination start moves right by 3.
    if (sl < 0) dl -= sl, sl = 0;
    if (st < 0) dt -= st, st = 0;
    // The right edge is the nearest of three limits: the rectangle, the destination width, and the
    // place where the source runs out of columns. It uses the starts already corrected above.
    dr = std::min<int64_t>({dr, dst.width, dl + (src.width - sl)});
    db = std::min<int64_t>({db, dst.height, dt + (src.height - st)});
    // The filters treat false as nothing to draw and return 1, so an empty cut is not reported as
    // an unsupported request.
    if (dl >= dr || dt >= db) return false;
    r->dst = dst.Row(static_cast<int32_t>(dt)) + dl * 4;
    r->dstStride = dst.stride;
    r->src = src.Row(static_cast<int32_t>(st)) + sl * 4;
    r->srcStride = src.stride;
    r->width = static_cast<int32_t>(dr - dl);
    r->height = static_cast<int32_t>(db - dt);
    return true;
}

uint32_t Strength(const DrawParams* p) {
    // The strength shares the channelMask field, which counts as a strength only when DrawEffect
    // is set. Otherwise the filter runs at 255.
    if (!p || !(p->flags & DrawEffect)) return 255;
    // The cap is needed because FilterMmx uses the value as an index into WeightLanes.
    return std::min<uint32_t>(p->channelMask, 255);
}

// Runs f(source pixel) -> filtered pixel, mixed with the strength; the alpha
// is the source's.
template <class F>
void FilterPlain(const Rows& r, uint32_t strength, F&& f) {
    const uint32_t w = MixWeight(strength);
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = reinterpret_cast<uint32_t*>(r.dst + y * r.dstStride);
        const uint32_t* s = reinterpret_cast<const uint32_t*>(r.src + y * r.srcStride);
        // Mixes from the source pixel towards the filtered one. The old destination value is not
        // read, so a filter overwrites the destination even at low strength.
        for (int32_t x = 0; x < r.width; ++x) d[x] = Mix(s[x], f(s[x]), w);
    }
}

// Lane version of FilterPlain. Here f receives and returns four 16-bit lanes instead of a packed
// pixel. It may return values outside 0 to 255, because the saturating pack below brings them back
// into range.
template <class F>
void FilterMmx(const Rows& r, uint32_t strength, F&& f) {
    const __m64 w = Lanes(WeightLanes[strength]);
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = reinterpret_cast<uint32_t*>(r.dst + y * r.dstStride);
        const uint32_t* s = reinterpret_cast<const uint32_t*>(r.src + y * r.srcStride);
        // The source may be the destination row itself: read before writing.
        MmxRow(d, r.width, [&](__m64, int32_t x) {
            const __m64 p = Unpack(s[x]);
            const __m64 filtered = _mm_unpacklo_pi8(_mm_packs_pu16(f(p), Zero()), Zero());  // to 0..255
            return MixLanes(p, filtered, w);
        });
    }
    _mm_empty();
}

uint32_t GainChannel(uint32_t c, uint32_t gain, int32_t offset) {
    // The gain has seven fraction bits, so 128 leaves a channel unchanged. With c = 100, gain 192
    // and offset -10 the result is (19200 >> 7) - 10 = 140. The gain is applied before the offset,
    // and clamping comes last.
    return static_cast<uint32_t>(ClampInt(static_cast<int64_t>((c * gain) >> 7) + offset, 0, 255));
}

}  // namespace

// Packs hue 0 to 359 from bit 16 up, lightness in bits 8 to 15 and saturation in the low byte.
// HlsToRgb expects the same layout.
uint32_t RgbToHls(uint32_t rgb) {
    const int32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    const int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const uint32_t l = static_cast<uint32_t>(mx + mn) >> 1;
    // Greys have no hue, so hue and saturation are 0. Leaving here also protects the divisions by
    // diff and by the denominator, both of which could be 0 for black.
    if (mx == mn) return l << 8;
    const int32_t diff = mx - mn;
    // The possible spread between channels shrinks towards white, so the upper half measures
    // against the distance from white. Using 511 keeps the divisor above 0 and the saturation
    // within a byte.
    const uint32_t denominator = static_cast<uint32_t>(l < 128 ? mx + mn : 511 - (mx + mn));
    const uint32_t s = static_cast<uint32_t>(diff) * 255 / denominator;
    int32_t h;
    // Each leading channel has its base angle raised by 360, so the quotient of -60 to 60 cannot
    // make the hue negative, and one subtraction brings it back below 360. Pure blue, 0x0000FF,
    // gives 600, then 240, and the result 0x00F07FFF.
    if (r == mx)
        h = 360 + (g - b) * 60 / diff;
    else if (g == mx)
        h = 480 + (b - r) * 60 / diff;
    else
        h = 600 + (r - g) * 60 / diff;
    if (h >= 360) h -= 360;
    return (static_cast<uint32_t>(h) << 16) | (l << 8) | (s & 0xFF);
}

uint32_t HlsToRgb(uint32_t hls) {
    // Hue uses all bits from 16 up, so it is reduced to one turn before the channel positions are
    // derived from it.
    const int64_t h = (hls >> 16) % 360, l = (hls >> 8) & 0xFF, s = hls & 0xFF;
    // m2 is the highest channel level for this lightness and saturation. The multiplication by
    // 32897 with a shift by 23 stands in for a division by 255.
    const int64_t m2 = l < 128 ? (l * (s + 255) * 32897) >> 23 : l + s - (l * s + 127) / 255;
    // m1 is the lowest level, placed as far below the lightness as m2 is above it. With saturation
    // 0 both equal the lightness and the result is grey.
    const int64_t m1 = 2 * l - m2, diff = m2 - m1;
    // One channel's level around the hue circle: rising up to 60 degrees, high up to 180, falling
    // up to 240, low for the rest. The factor 34953 with a shift by 21 divides by 60.
    auto value = [&](int64_t x) -> uint32_t {
        int64_t v;
        if (x < 60)
            v = m1 + ((x * diff * 34953) >> 21);
        else if (x < 180)
            v = m2;
        else if (x < 240)
            v = m1 + ((diff * (240 - x) * 34953) >> 21);
        else
            v = m1;
        return static_cast<uint32_t>(ClampInt(v, 0, 255));
    };
    // The three channels follow the same curve 120 degrees apart, with the sums wrapped to stay
    // within 0 to 359. For 0x00F07FFF, red reads position 0, green 240 and blue 120, giving 0, 0
    // and 254, so a round trip can lose a step.
    const uint32_t red = value(h >= 240 ? h - 240 : h + 120);
    const uint32_t green = value(h);
    const uint32_t blue = value(h >= 120 ? h - 120 : h + 240);
    return (red << 16) | (green << 8) | blue;
}

int RasterOps32::Blur(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                      const DrawParams* params) const {
    if (dst.bitCount != 32) return 0;
    const Args a = Resolve(dst, dstRect, src, srcRect, params);
    const DrawParams& p = a.params;
    // A radius of 0 means no blur, so the plain blends take over before the checks below; their
    // own rules on stretching, depth and mode then apply.
    if (p.blurRadius == 0) {
        return (p.flags & DrawSourceAlpha) ? BlendAlpha(dst, dstRect, src, srcRect, params)
                                           : Blend(dst, dstRect, src, srcRect, params);
    }
    // The upper limit keeps the channel sums within 16 bits, and a negative radius is refused here
    // as well.
    if (p.blurRadius < 1 || p.blurRadius > kMaxBlurRadius) return 0;
    uint32_t opacity;
    if (!GetOpacity(&p, &opacity)) return 0;
    if (opacity == 0) return 1;
    if (IsStretched(&a.dst, &a.src) || a.source->bitCount != 32 || p.Mode() != BlendNormal) return 0;
    Rows r;
    RECT s;
    if (!Clip1to1(dst, a.dst, *a.source, a.src, &r, &s)) return 1;
    // Per-pixel alpha has priority over the direct copy, even at full opacity. DrawForceBlend
    // keeps a fully opaque blur on the mixing path.
    const BlurKind kind = (p.flags & DrawSourceAlpha)                       ? AlphaBlur
                          : (opacity == 255 && !(p.flags & DrawForceBlend)) ? CopyBlur
                                                                            : OpacityBlur;
    // s holds the clipped source rectangle, whose left and top tell BlurRows where in the whole
    // source surface the windows are centred.
    BlurRows(r, *a.source, s.left, s.top, p.blurRadius, kind, opacity, GraphicsEnv::Instance()->Use3DNowKernels());
    return 1;
}

int RasterOps32::ColorBlurredMask(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                                  const DrawParams* params) const {
    if (dst.bitCount != 32) return 0;
    const Args a = Resolve(dst, dstRect, src, srcRect, params);
    const DrawParams& p = a.params;
    // With radius 0 the flag decides between drawing the colour through the mask and blending it
    // over the rectangle without one.
    if (p.blurRadius == 0) {
        return (p.flags & DrawSourceAlpha) ? ColorMask(dst, dstRect, src, srcRect, params)
                                           : FillBlend(dst, dstRect, src, srcRect, params);
    }
    if (p.blurRadius < 1 || p.blurRadius > kMaxBlurRadius) return 0;
    if (a.source->bitCount != 8 || IsStretched(&a.dst, &a.src)) return 0;
    // A blurred mask is supported only as coverage in normal mode, so the source alpha flag is
    // required once the radius is not 0.
    if (!(p.flags & DrawSourceAlpha) || p.Mode() != BlendNormal) return 0;
    uint32_t opacity;
    if (!GetOpacity(&p, &opacity)) return 0;
    if (opacity == 0) return 1;
    Rows r;
    RECT s;
    if (!Clip1to1(dst, a.dst, *a.source, a.src, &r, &s)) return 1;
    BlurMaskRows(r, *a.source, s.left, s.top, p.blurRadius, p.color, opacity);
    return 1;
}

int RasterOps32::Grayscale(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer& src, const POINT* srcPos,
                           const DrawParams* params) const {
    Rows r;
    if (!FilterRows(dst, dstRect, src, srcPos, &r)) return 1;
    const uint32_t v = Strength(params);
    if (UseMmx()) {
        // Factors for blue, green and red from the low lane up, with 0 for alpha. They add up to
        // 256, so the shift by 8 restores the range and white stays 255.
        const __m64 factors = _mm_set_pi16(0, 77, 150, 29);
        FilterMmx(r, v, [&](__m64 p) {
            // Multiplies the lanes and adds them in pairs, leaving blue plus green in the low half
            // and red in the high half. For red 200, green 100, blue 50 these are 16450 and 15400,
            // and together 31850 >> 8 = 124.
            const __m64 sums = _mm_madd_pi16(p, factors);
            const uint32_t luma =
                static_cast<uint32_t>(_mm_cvtsi64_si32(sums) + _mm_cvtsi64_si32(_mm_srli_si64(sums, 32))) >> 8;
            return Splat(luma);
        });
    } else {
        FilterPlain(r, v, [](uint32_t p) { return SpreadByte[Luma(p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF)]; });
    }
    return 1;
}

int RasterOps32::GainOffset(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer& src, const POINT* srcPos,
                            const DrawParams* params) const {
    Rows r;
    if (!FilterRows(dst, dstRect, src, srcPos, &r)) return 1;
    const DrawParams p = params ? *params : DrawParams{};
    // The six settings travel in general-purpose fields: the gains are unsigned 16-bit halves of
    // color and the low half of vague.
    const uint32_t gainB = p.color & 0xFFFF, gainG = p.color >> 16, gainR = static_cast<uint32_t>(p.vague) & 0xFFFF;
    // The casts to int16_t restore the sign, so an offset can darken as well as brighten.
    const int32_t offB = static_cast<int16_t>(p.ruleX & 0xFFFF), offG = static_cast<int16_t>(p.ruleX >> 16);
    const int32_t offR = static_cast<int16_t>(p.ruleY & 0xFFFF);
    const uint32_t v = Strength(params);
    // The 16-bit lanes hold c * gain exactly up to a gain of 257; larger gains
    // take the plain kernel, which gives the same pixels where both apply.
    if (UseMmx() && gainB <= 257 && gainG <= 257 && gainR <= 257) {
        const __m64 gains = _mm_set_pi16(0, short(gainR), short(gainG), short(gainB));
        const __m64 offsets = _mm_set_pi16(0, short(offR), short(offG), short(offB));
        // The largest product, 255 * 257 = 65535, still fits an unsigned lane, which is why the
        // shift is a logical one. The signed saturating add stops a large offset from wrapping,
        // and FilterMmx then limits the sum to a byte.
        FilterMmx(r, v, [&](__m64 px) { return _mm_adds_pi16(_mm_srli_pi16(_mm_mullo_pi16(px, gains), 7), offsets); });
    } else {
        FilterPlain(r, v, [&](uint32_t px) {
            return GainChannel(px & 0xFF, gainB, offB) | (GainChannel((px >> 8) & 0xFF, gainG, offG) << 8) |
                   (GainChannel((px >> 16) & 0xFF, gainR, offR) << 16);
        });
    }
    return 1;
}

int RasterOps32::AdjustHls(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer& src, const POINT* srcPos,
                           const DrawParams* params) const {
    Rows r;
    if (!FilterRows(dst, dstRect, src, srcPos, &r)) return 1;
    const DrawParams p = params ? *params : DrawParams{};
    // Hue shifts beyond one turn are reduced to one (the same inside -359..359).
    int32_t hue = static_cast<int32_t>(p.color) % 360;
    // The remainder keeps the sign of the dividend, so -90 stays negative and becomes 270 here.
    // The hue is then 0 to 359, as the lambda needs.
    if (hue < 0) hue += 360;
    // A nonzero ruleY makes the hue a replacement for the pixel's own instead of a shift.
    // Saturation and lightness remain offsets in both cases.
    const bool absolute = p.ruleY != 0;
    const int64_t satOffset = p.vague, lightOffset = p.ruleX;
    FilterPlain(r, Strength(params), [&](uint32_t px) {
        const uint32_t hls = RgbToHls(px & 0x00FFFFFF);
        const int32_t h = static_cast<int32_t>(hls >> 16);
        // Both parts are below 360, so one subtraction is enough to wrap: 300 + 90 = 390 becomes
        // 30.
        const int32_t newHue = absolute ? hue : (h + hue > 359 ? h + hue - 360 : h + hue);
        const uint32_t l = static_cast<uint32_t>(ClampInt(int64_t{(hls >> 8) & 0xFF} + lightOffset, 0, 255));
        const uint32_t s = static_cast<uint32_t>(ClampInt(int64_t{hls & 0xFF} + satOffset, 0, 255));
        return HlsToRgb((static_cast<uint32_t>(newHue) << 16) | (l << 8) | s);
    });
    return 1;
}

int RasterOps32::Invert(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer& src, const POINT* srcPos,
                        const DrawParams* params) const {
    Rows r;
    if (!FilterRows(dst, dstRect, src, srcPos, &r)) return 1;
    const uint32_t v = Strength(params);
    if (UseMmx()) {
        const __m64 full = Splat(255);
        // Subtracting from 255 in each lane equals inverting the bits of the byte, so the result
        // matches the plain lambda below for the colour channels.
        FilterMmx(r, v, [&](__m64 px) { return _mm_sub_pi16(full, px); });
    } else {
        FilterPlain(r, v, [](uint32_t px) { return ~px & 0x00FFFFFF; });
    }
    return 1;
}
