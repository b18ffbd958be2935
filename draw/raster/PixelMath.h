#pragma once
// Per-pixel arithmetic shared by the row kernels: the plain forms work on
// 32-bit words, the MMX forms on one pixel unpacked into four 16-bit lanes
// (blue, green, red, alpha).
#include <mmintrin.h>

#include <cstdint>
#include <cstring>

#include "draw/raster/DrawParams.h"
#include "draw/raster/PixelTables.h"

namespace pixel {

inline uint32_t A(uint32_t p) {
    return p >> 24;
}

// mix(d, s, w) of the colour channels, two channels per multiplication; the
// destination alpha stays.
inline uint32_t Mix(uint32_t d, uint32_t s, uint32_t w) {
    const uint32_t dRB = d & 0x00FF00FF, sRB = s & 0x00FF00FF;
    const uint32_t dG = d & 0x0000FF00, sG = s & 0x0000FF00;
    const uint32_t rb = (dRB + (((sRB - dRB) * w) >> 8)) & 0x00FF00FF;
    const uint32_t g = (dG + (((sG - dG) * w) >> 8)) & 0x0000FF00;
    return rb | g | (d & 0xFF000000u);
}

// mix of all four channels (the bilinear interpolation and the blur).
inline uint32_t Mix4(uint32_t d, uint32_t s, uint32_t w) {
    const uint32_t dRB = d & 0x00FF00FF, sRB = s & 0x00FF00FF;
    const uint32_t dAG = (d >> 8) & 0x00FF00FF, sAG = (s >> 8) & 0x00FF00FF;
    const uint32_t rb = (dRB + (((sRB - dRB) * w) >> 8)) & 0x00FF00FF;
    const uint32_t ag = (dAG + (((sAG - dAG) * w) >> 8)) & 0x00FF00FF;
    return rb | (ag << 8);
}

inline uint32_t Channel(uint32_t p, int shift) {
    return (p >> shift) & 0xFF;
}

// The per-channel target of a blend mode before the mix (modes 3 to 6), plain form.
template <int Mode>
inline uint32_t ModeTarget(uint32_t d, uint32_t s) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t dc = Channel(d, shift), sc = Channel(s, shift);
        uint32_t t;
        if constexpr (Mode == BlendMultiply)
            t = MulTable[sc][dc];
        else if constexpr (Mode == BlendScreen)
            t = 255 - MulTable[255 - sc][255 - dc];
        else if constexpr (Mode == BlendLighten)
            t = sc > dc ? sc : dc;
        else
            t = sc < dc ? sc : dc;
        out |= t << shift;
    }
    return out;
}

// Blend mode Mode of source s over d with weight w, plain form; alpha stays.
template <int Mode>
inline uint32_t BlendPixel(uint32_t d, uint32_t s, uint32_t w) {
    if constexpr (Mode == BlendNormal) {
        return Mix(d, s, w);
    } else if constexpr (Mode == BlendAdd || Mode == BlendSubtract) {
        uint32_t out = d & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const int dc = static_cast<int>(Channel(d, shift));
            const int sw = static_cast<int>((Channel(s, shift) * w) >> 8);
            const int v = Mode == BlendAdd ? dc + sw : dc - sw;
            out |= static_cast<uint32_t>(ClampTable[kClampBias + v]) << shift;
        }
        return out;
    } else {
        return Mix(d, ModeTarget<Mode>(d, s), w);
    }
}

// ---- MMX lanes ----

inline __m64 Zero() {
    return _mm_setzero_si64();
}
inline __m64 Unpack(uint32_t p) {
    return _mm_unpacklo_pi8(_mm_cvtsi32_si64(static_cast<int>(p)), Zero());
}
inline uint32_t Pack(__m64 lanes) {
    return static_cast<uint32_t>(_mm_cvtsi64_si32(_mm_packs_pu16(lanes, lanes)));
}
inline __m64 Lanes(uint64_t v) {
    return _mm_cvtsi64_m64(static_cast<long long>(v));
}
inline __m64 Splat(uint32_t w) {
    return _mm_set1_pi16(static_cast<short>(w));
}

// d + floor((s - d) * w / 256) per lane: the low 16 bits of the product
// shifted right hold the quotient modulo 256, and the byte-wise add wraps to
// the exact result.
inline __m64 MixLanes(__m64 d, __m64 s, __m64 w) {
    const __m64 q = _mm_srli_pi16(_mm_mullo_pi16(_mm_sub_pi16(s, d), w), 8);
    return _mm_add_pi8(d, q);
}

// The MMX product of two lane sets: x = (s * d) >> 8, x + (x >> 7).
inline __m64 MulLanes(__m64 a, __m64 b) {
    const __m64 x = _mm_srli_pi16(_mm_mullo_pi16(a, b), 8);
    return _mm_add_pi16(x, _mm_srli_pi16(x, 7));
}

inline __m64 MaxLanes(__m64 a, __m64 b) {
    const __m64 gt = _mm_cmpgt_pi16(a, b);
    return _mm_or_si64(_mm_and_si64(gt, a), _mm_andnot_si64(gt, b));
}

inline __m64 MinLanes(__m64 a, __m64 b) {
    const __m64 gt = _mm_cmpgt_pi16(a, b);
    return _mm_or_si64(_mm_and_si64(gt, b), _mm_andnot_si64(gt, a));
}

// Blend mode Mode in lanes; w has alpha lane 0 so the alpha stays. The add and
// subtract results are clamped by the unsigned saturation of the final pack.
template <int Mode>
inline __m64 BlendLanes(__m64 d, __m64 s, __m64 w) {
    if constexpr (Mode == BlendNormal) {
        return MixLanes(d, s, w);
    } else if constexpr (Mode == BlendAdd) {
        return _mm_add_pi16(d, _mm_srli_pi16(_mm_mullo_pi16(s, w), 8));
    } else if constexpr (Mode == BlendSubtract) {
        return _mm_sub_pi16(d, _mm_srli_pi16(_mm_mullo_pi16(s, w), 8));
    } else if constexpr (Mode == BlendMultiply) {
        return MixLanes(d, MulLanes(s, d), w);
    } else if constexpr (Mode == BlendScreen) {
        const __m64 full = Splat(255);
        return MixLanes(d, _mm_sub_pi16(full, MulLanes(_mm_sub_pi16(full, s), _mm_sub_pi16(full, d))), w);
    } else if constexpr (Mode == BlendLighten) {
        return MixLanes(d, MaxLanes(s, d), w);
    } else {
        return MixLanes(d, MinLanes(s, d), w);
    }
}

// Runs f(destination lanes, x) -> result lanes over a row of 32-bit pixels, two
// pixels per step with the odd one at the end.
template <class F>
inline void MmxRow(uint32_t* d, int32_t width, F&& f) {
    int32_t x = 0;
    for (; x + 2 <= width; x += 2) {
        __m64 v;
        std::memcpy(&v, d + x, 8);
        const __m64 lo = f(_mm_unpacklo_pi8(v, Zero()), x);
        const __m64 hi = f(_mm_unpackhi_pi8(v, Zero()), x + 1);
        const __m64 r = _mm_packs_pu16(lo, hi);
        std::memcpy(d + x, &r, 8);
    }
    if (x < width) d[x] = Pack(f(Unpack(d[x]), x));
}

// ---- sampling ----

// The transparent-neighbour rule on a 2 x 2 neighbourhood: a pixel of alpha 0
// takes its neighbour's colour (keeping alpha 0) so that it does not pull its
// own colour into the edge of a shape.
inline void FixTransparent(uint32_t& tl, uint32_t& tr, uint32_t& bl, uint32_t& br) {
    if (A(tl) == 0)
        tl = tr & 0x00FFFFFF;
    else if (A(tr) == 0)
        tr = tl & 0x00FFFFFF;
    if (A(bl) == 0)
        bl = br & 0x00FFFFFF;
    else if (A(br) == 0)
        br = bl & 0x00FFFFFF;
    if (A(tl) == 0 && A(tr) == 0) {
        tl = bl & 0x00FFFFFF;
        tr = br & 0x00FFFFFF;
    } else if (A(bl) == 0 && A(br) == 0) {
        bl = tl & 0x00FFFFFF;
        br = tr & 0x00FFFFFF;
    }
}

// Interpolates each channel, alpha included, with weights fx, fy in 0..255.
inline uint32_t Bilinear(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t fx, uint32_t fy) {
    const uint32_t top = Mix4(tl, tr, fx), bottom = Mix4(bl, br, fx);
    return Mix4(top, bottom, fy);
}

inline __m64 BilinearLanes(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t fx, uint32_t fy) {
    const __m64 wx = Splat(fx), wy = Splat(fy);
    const __m64 top = MixLanes(Unpack(tl), Unpack(tr), wx);
    const __m64 bottom = MixLanes(Unpack(bl), Unpack(br), wx);
    return MixLanes(top, bottom, wy);
}

}  // namespace pixel
