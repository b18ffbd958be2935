// The SSE2 forms of the hot kernels, four pixels at a time. They run only
// where the processor reports SSE2 (GraphicsEnv chooses); each computes
// exactly what the MMX form computes, and row tails use the plain arithmetic,
// which gives the same pixels.
#include <immintrin.h>

#include <cstring>

#include "draw/raster/PixelMath.h"
#include "draw/raster/RasterKernels.h"
#include "draw/raster/RasterKernelsVector.h"

using namespace pixel;

namespace kernels {

namespace {

inline __m128i Mix128(__m128i d, __m128i s, __m128i w) {
    const __m128i q = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(s, d), w), 8);
    return _mm_add_epi8(d, q);
}

// Per-pixel weight lanes (w, w, w, 0) from the weights w in the low halves of
// four 32-bit lanes: pixels 0 and 1 in lo, 2 and 3 in hi.
inline void WeightLanes128(__m128i w, __m128i* lo, __m128i* hi) {
    const __m128i m = _mm_or_si128(w, _mm_slli_epi32(w, 16));
    *lo = _mm_unpacklo_epi32(m, w);
    *hi = _mm_unpackhi_epi32(m, w);
}

// w = WeightLanes[MulTable[opacity][alpha]] for four alphas in 32-bit lanes:
// (o * a + 127) / 255 exactly as (t * 32897) >> 23, then v + 1 unless v is 0.
inline __m128i AlphaWeights128(__m128i alpha, __m128i opacity) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(alpha, opacity), _mm_set1_epi32(127));
    const __m128i v = _mm_srli_epi16(_mm_mulhi_epu16(t, _mm_set1_epi32(32897)), 7);
    return _mm_sub_epi16(v, _mm_cmpgt_epi16(v, _mm_setzero_si128()));
}

// The BlendAlpha step for four pixels; returns the new destination. Opaque:
// the opacity is 255.
template <bool Opaque>
inline __m128i BlendAlpha4(__m128i d, __m128i s, __m128i opacity) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_srli_epi32(s, 24);
    const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
    if constexpr (Opaque) {
        // Alphas of 0 and 255 only (hard edges, text, empty space): weights 0
        // and 256 keep the destination or take the source's colour channels.
        // One test for both keeps the branch predictable over mixed runs.
        const __m128i solid = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(255));
        if (_mm_movemask_epi8(_mm_or_si128(clear, solid)) == 0xFFFF) {
            const __m128i take = _mm_andnot_si128(_mm_set1_epi32(static_cast<int>(0xFF000000u)), solid);
            return _mm_or_si128(_mm_and_si128(take, s), _mm_andnot_si128(take, d));
        }
    } else if (_mm_movemask_epi8(clear) == 0xFFFF) {
        return d;
    }
    // At opacity 255 the product MulTable[255][a] is a itself.
    const __m128i v = Opaque ? _mm_sub_epi16(alpha, _mm_cmpgt_epi16(alpha, zero)) : AlphaWeights128(alpha, opacity);
    __m128i wlo, whi;
    WeightLanes128(v, &wlo, &whi);
    const __m128i lo = Mix128(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), wlo);
    const __m128i hi = Mix128(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), whi);
    return _mm_packus_epi16(lo, hi);
}

// Coverage MulTable[colour alpha][m] for mask bytes in 32-bit lanes.
inline __m128i Coverage128(__m128i m, __m128i colourAlpha) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(m, colourAlpha), _mm_set1_epi32(127));
    return _mm_srli_epi16(_mm_mulhi_epu16(t, _mm_set1_epi32(32897)), 7);
}

// The compositing step for four pixels from their OverWords entries.
inline __m128i Over4(__m128i d, __m128i colour, __m128i words) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i v = _mm_and_si128(words, _mm_set1_epi32(0xFF));
    const __m128i w = _mm_sub_epi16(v, _mm_cmpgt_epi16(v, zero));
    __m128i wlo, whi;
    WeightLanes128(w, &wlo, &whi);
    const __m128i lo = Mix128(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(colour, zero), wlo);
    const __m128i hi = Mix128(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(colour, zero), whi);
    const __m128i alpha = _mm_slli_epi32(_mm_srli_epi32(words, 8), 24);
    return _mm_or_si128(_mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF)), alpha);
}

}  // namespace

inline void FillRunSse2(uint32_t* d, int64_t n, uint32_t color) {
    if (n >= kStringStoreRun) {
        StringFill(d, static_cast<size_t>(n), color);
        return;
    }
    const __m128i v = _mm_set1_epi32(static_cast<int>(color));
    while (n > 0 && (reinterpret_cast<uintptr_t>(d) & 15)) *d++ = color, --n;
    for (; n >= 16; n -= 16, d += 16) {
        _mm_store_si128(reinterpret_cast<__m128i*>(d), v);
        _mm_store_si128(reinterpret_cast<__m128i*>(d + 4), v);
        _mm_store_si128(reinterpret_cast<__m128i*>(d + 8), v);
        _mm_store_si128(reinterpret_cast<__m128i*>(d + 12), v);
    }
    for (; n >= 4; n -= 4, d += 4) _mm_store_si128(reinterpret_cast<__m128i*>(d), v);
    for (; n > 0; --n) *d++ = color;
}

void FillSse2(const Rows& r, uint32_t color) {
    if (uint32_t* start = ContiguousStart(r)) {
        FillRunSse2(start, int64_t{r.width} * r.height, color);
        return;
    }
    for (int32_t y = 0; y < r.height; ++y) FillRunSse2(DstRow(r, y), r.width, color);
}

void CopySse2(const Rows& r) {
    const size_t bytes = static_cast<size_t>(r.width) * 4;
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        const uint32_t* s = SrcRow(r, y);
        if (Overlaps(d, s, bytes)) {
            std::memmove(d, s, bytes);
            continue;
        }
        int32_t x = 0;
        for (; x + 16 <= r.width; x += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x + 4));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x + 8));
            const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x + 12));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x + 4), b);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x + 8), c);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x + 12), e);
        }
        for (; x + 4 <= r.width; x += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x)));
        for (; x < r.width; ++x) d[x] = s[x];
    }
}

void BlendNormalSse2(const Rows& r, uint32_t w) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lanes = _mm_set_epi16(0, short(w), short(w), short(w), 0, short(w), short(w), short(w));
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        const uint32_t* s = SrcRow(r, y);
        int32_t x = 0;
        for (; x + 4 <= r.width; x += 4) {
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i lo = Mix128(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero), lanes);
            const __m128i hi = Mix128(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero), lanes);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
        }
        for (; x < r.width; ++x) d[x] = Mix(d[x], s[x], w);
    }
}

namespace {

template <bool Opaque>
void BlendAlphaRowsSse2(const Rows& r, uint32_t opacity) {
    const __m128i o = _mm_set1_epi32(static_cast<int>(opacity));
    const uint8_t* mul = MulTable[opacity];
    const int32_t width = r.width;  // the stores may alias r: read once
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        const uint32_t* s = SrcRow(r, y);
        int32_t x = 0;
        for (; x + 4 <= width; x += 4) {
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), BlendAlpha4<Opaque>(dv, sv, o));
        }
        for (; x < width; ++x) d[x] = Mix(d[x], s[x], MixWeight(mul[A(s[x])]));
    }
}

}  // namespace

void BlendAlphaNormalSse2(const Rows& r, uint32_t opacity) {
    (opacity == 255 ? BlendAlphaRowsSse2<true> : BlendAlphaRowsSse2<false>)(r, opacity);
}

void ColorMaskCompositeSse2(const Rows& r, uint32_t color) {
    const uint8_t* mul = MulTable[A(color)];
    const bool opaque = A(color) == 255;
    const __m128i solid = _mm_set1_epi32(static_cast<int>(color | 0xFF000000u));
    const __m128i rgb = _mm_set1_epi32(static_cast<int>(color & 0x00FFFFFFu));
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_set1_epi32(static_cast<int>(color));
    const __m128i colourAlpha = _mm_set1_epi32(static_cast<int>(A(color)));
    const uint32_t* over = OverWords();
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        const uint8_t* m = r.src + y * r.srcStride;
        int32_t x = 0;
        for (; x + 4 <= r.width; x += 4) {
            uint32_t mask;
            std::memcpy(&mask, m + x, 4);
            if (mask == 0) {
                // No coverage leaves a pixel with alpha alone and gives one of
                // alpha 0 the colour's channels (OverWeightTable[0][0] = 255,
                // OverAlphaTable[0][0] = 0).
                const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
                const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(dv, 24), zero);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                                 _mm_or_si128(_mm_and_si128(clear, rgb), _mm_andnot_si128(clear, dv)));
                continue;
            } else if (mask == 0xFFFFFFFFu && opaque) {
                // Full coverage over alpha 0 or 255 gives the colour, opaque
                // (OverWeightTable[a][255] is 255 there, not for every a).
                const __m128i a = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x)), 24);
                const __m128i ends = _mm_or_si128(_mm_cmpeq_epi32(a, zero), _mm_cmpeq_epi32(a, _mm_set1_epi32(255)));
                if (_mm_movemask_epi8(ends) == 0xFFFF) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), solid);
                    continue;
                }
            }
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i c = Coverage128(
                _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(mask)), zero), zero), colourAlpha);
            alignas(16) uint32_t index[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(index),
                            _mm_or_si128(_mm_slli_epi32(_mm_srli_epi32(dv, 24), 8), c));
            const __m128i words =
                _mm_set_epi32(int(over[index[3]]), int(over[index[2]]), int(over[index[1]]), int(over[index[0]]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), Over4(dv, colour, words));
        }
        for (; x < r.width; ++x) d[x] = MaskComposite1(d[x], color, mul, m[x]);
    }
}

}  // namespace kernels
