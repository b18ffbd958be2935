// The AVX2 forms of the hot kernels, eight pixels at a time. They run only
// where the processor reports AVX2 (GraphicsEnv chooses); the functions carry
// a target attribute so that the rest of the program is built for the
// baseline. Each computes exactly what the MMX form computes, and row tails
// use the plain arithmetic, which gives the same pixels.
#include <immintrin.h>

#include <cstring>

#include "draw/raster/PixelMath.h"
#include "draw/raster/RasterKernels.h"
#include "draw/raster/RasterKernelsVector.h"

using namespace pixel;

#define AVX2_FN __attribute__((target("avx2")))
// The helpers are forced inline into the AVX2_FN entry points, so vectors stay in registers
// between them. A caller must carry the same target attribute, because the compiler rejects
// inlining AVX2 code into a function built for the baseline.
#define AVX2_INLINE static inline __attribute__((target("avx2"), always_inline))

namespace kernels {

// Works on bytes widened to 16-bit lanes, with w from 0 to 256. The shift leaves the quotient
// modulo 256 and the byte-wise add wraps it back, so negative differences need no sign handling.
// For d = 200, s = 100, w = 128 the product is -12800, whose shifted low word is 206, and 200 +
// 206 wraps to 150. A 16-bit add would leave 406, which the later pack would saturate to 255.
AVX2_INLINE __m256i Mix256(__m256i d, __m256i s, __m256i w) {
    const __m256i q = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(s, d), w), 8);
    return _mm256_add_epi8(d, q);
}

// Vector form of MixWeight(MulTable[opacity][alpha]), with one value in the low word of each
// 32-bit lane. The sum is at most 65025 + 127, so it fits 16 unsigned bits, and multiplying by
// 32897 and shifting right by 23 in total divides by 255 exactly. Subtracting the comparison mask,
// which is -1 where v > 0, adds one to nonzero values only. Alpha 128 at opacity 128 gives 16511 /
// 255 = 64, hence weight 65.
AVX2_INLINE __m256i AlphaWeights256(__m256i alpha, __m256i opacity) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(alpha, opacity), _mm256_set1_epi32(127));
    const __m256i v = _mm256_srli_epi16(_mm256_mulhi_epu16(t, _mm256_set1_epi32(32897)), 7);
    return _mm256_sub_epi16(v, _mm256_cmpgt_epi16(v, _mm256_setzero_si256()));
}

// The BlendAlpha step for eight pixels, as BlendAlpha4 of the SSE2 form:
// alphas of only 0 and 255 at opacity 255 are a select, and there the weight
// is the alpha itself.
template <bool Opaque>
AVX2_INLINE __m256i BlendAlpha8(__m256i d, __m256i s, __m256i opacity) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha = _mm256_srli_epi32(s, 24);
    const __m256i clear = _mm256_cmpeq_epi32(alpha, zero);
    if constexpr (Opaque) {
        const __m256i solid = _mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255));
        if (static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(clear, solid))) == 0xFFFFFFFFu) {
            // Clearing the top byte of the mask keeps the destination alpha even where the source
            // colour is taken, matching the zero alpha weight of the general path.
            const __m256i take = _mm256_andnot_si256(_mm256_set1_epi32(static_cast<int>(0xFF000000u)), solid);
            return _mm256_or_si256(_mm256_and_si256(take, s), _mm256_andnot_si256(take, d));
        }
    } else if (static_cast<uint32_t>(_mm256_movemask_epi8(clear)) == 0xFFFFFFFFu) {
        return d;
    }
    // At opacity 255 the table value (255 * a + 127) / 255 is a itself, so the division is skipped
    // and only the step from v to v + 1 remains. Alpha 255 becomes weight 256, which reproduces
    // the source colour exactly.
    const __m256i w =
        Opaque ? _mm256_sub_epi16(alpha, _mm256_cmpgt_epi16(alpha, zero)) : AlphaWeights256(alpha, opacity);
    // Each pixel's 16-bit weight into its three colour lanes, the alpha lane 0,
    // within each 128-bit half like the byte unpacks below: pixels 0 and 1 of
    // the half for the low lanes, 2 and 3 for the high ones.
    const __m256i spreadLo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, -1, -1, 4, 5, 4, 5, 4, 5, -1, -1, 0, 1, 0, 1, 0, 1, -1,
                                              -1, 4, 5, 4, 5, 4, 5, -1, -1);
    // Adding 8 turns the -1 entries into 7, which no longer means "write zero" but selects the top
    // byte of pixel 1's weight. That byte is zero because a weight is at most 256, so the alpha
    // lane still comes out 0. Weights that used the upper 16 bits would break this.
    const __m256i spreadHi = _mm256_add_epi8(spreadLo, _mm256_set1_epi8(8));
    const __m256i wlo = _mm256_shuffle_epi8(w, spreadLo), whi = _mm256_shuffle_epi8(w, spreadHi);
    const __m256i lo = Mix256(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(s, zero), wlo);
    const __m256i hi = Mix256(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(s, zero), whi);
    // Unpack and pack both work within 128-bit halves, so the pixels return to their original
    // order without a permute.
    return _mm256_packus_epi16(lo, hi);
}

// The same rounded division by 255 as in AlphaWeights256, but without the added one, because the
// result is a table index and not a mix weight.
AVX2_INLINE __m256i Coverage256(__m256i m, __m256i colourAlpha) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(m, colourAlpha), _mm256_set1_epi32(127));
    return _mm256_srli_epi16(_mm256_mulhi_epu16(t, _mm256_set1_epi32(32897)), 7);
}

// Each entry of words carries the mix value v in its low byte and the resulting alpha in the byte
// above. The weight is doubled into both halves of m, so interleaving m with w yields the lanes
// (w, w, w, 0) for each pixel. The packed alpha is then masked off and replaced by the one from
// words.
AVX2_INLINE __m256i Over8(__m256i d, __m256i colour, __m256i words) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i v = _mm256_and_si256(words, _mm256_set1_epi32(0xFF));
    const __m256i w = _mm256_sub_epi16(v, _mm256_cmpgt_epi16(v, zero));
    const __m256i m = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    const __m256i wlo = _mm256_unpacklo_epi32(m, w), whi = _mm256_unpackhi_epi32(m, w);
    const __m256i lo = Mix256(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(colour, zero), wlo);
    const __m256i hi = Mix256(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(colour, zero), whi);
    const __m256i alpha = _mm256_slli_epi32(_mm256_srli_epi32(words, 8), 24);
    return _mm256_or_si256(_mm256_and_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(0x00FFFFFF)), alpha);
}

// 32-byte stores keep up with memset at every length, which the string store
// does not; rows that lie back to back are filled as one run.
AVX2_INLINE void FillRunAvx2(uint32_t* d, int64_t n, uint32_t color) {
    const __m256i v = _mm256_set1_epi32(static_cast<int>(color));
    while (n > 0 && (reinterpret_cast<uintptr_t>(d) & 31)) *d++ = color, --n;
    // The aligned stores fault unless d is a multiple of 32, so the single-pixel loop has to come
    // first. A run of 50 pixels starting 20 bytes past a boundary takes 3 single pixels, one block
    // of 32, one of 8 and 7 more single pixels.
    for (; n >= 32; n -= 32, d += 32) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(d), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + 8), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + 16), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + 24), v);
    }
    for (; n >= 8; n -= 8, d += 8) _mm256_store_si256(reinterpret_cast<__m256i*>(d), v);
    for (; n > 0; --n) *d++ = color;
}

AVX2_FN void FillAvx2(const Rows& r, uint32_t color) {
    if (uint32_t* start = ContiguousStart(r)) {
        // The width is widened before multiplying, since the pixel count of a whole buffer can
        // exceed 32 bits.
        FillRunAvx2(start, int64_t{r.width} * r.height, color);
    } else {
        for (int32_t y = 0; y < r.height; ++y) FillRunAvx2(DstRow(r, y), r.width, color);
    }
    // Clears the upper register halves so that SSE code run afterwards pays no transition penalty.
    // It must follow the last use of a 256-bit value, as in the other entry points.
    _mm256_zeroupper();
}

AVX2_FN void CopyAvx2(const Rows& r) {
    const size_t bytes = static_cast<size_t>(r.width) * 4;
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        const uint32_t* s = SrcRow(r, y);
        // The test covers one pair of rows, and memmove handles a sideways shift within it. Rows
        // run from y = 0 upwards, so when a destination row is also a later source row, the caller
        // has to start from the other end with negated strides.
        if (Overlaps(d, s, bytes)) {
            std::memmove(d, s, bytes);
            continue;
        }
        int32_t x = 0;
        for (; x + 32 <= r.width; x += 32) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x + 8));
            const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x + 16));
            const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x + 24));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), a);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x + 8), b);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x + 16), c);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x + 24), e);
        }
        for (; x + 8 <= r.width; x += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x)));
        for (; x < r.width; ++x) d[x] = s[x];
    }
    _mm256_zeroupper();
}

AVX2_FN void BlendNormalAvx2(const Rows& r, uint32_t w) {
    const __m256i zero = _mm256_setzero_si256();
    const short v = static_cast<short>(w);
    // The arguments run from the highest lane to the lowest, so each 0 falls on an alpha lane and
    // the destination alpha survives. The weight is used as given, and 256 copies the source
    // colour.
    const __m256i lanes = _mm256_set_epi16(0, v, v, v, 0, v, v, v, 0, v, v, v, 0, v, v, v);
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        const uint32_t* s = SrcRow(r, y);
        int32_t x = 0;
        for (; x + 8 <= r.width; x += 8) {
            const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
            const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
            const __m256i lo = Mix256(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(sv, zero), lanes);
            const __m256i hi = Mix256(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(sv, zero), lanes);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_packus_epi16(lo, hi));
        }
        for (; x < r.width; ++x) d[x] = Mix(d[x], s[x], w);
    }
    _mm256_zeroupper();
}

template <bool Opaque>
AVX2_INLINE void BlendAlphaRowsAvx2(const Rows& r, uint32_t opacity) {
    const __m256i o = _mm256_set1_epi32(static_cast<int>(opacity));
    // Only the row tail reads this table row; opacity must be within 0..255 to select it.
    const uint8_t* mul = MulTable[opacity];
    const int32_t width = r.width;
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        const uint32_t* s = SrcRow(r, y);
        int32_t x = 0;
        for (; x + 8 <= width; x += 8) {
            const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
            const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), BlendAlpha8<Opaque>(dv, sv, o));
        }
        for (; x < width; ++x) d[x] = Mix(d[x], s[x], MixWeight(mul[A(s[x])]));
    }
}

// The choice is made once per call, so the loops carry no opacity test.
AVX2_FN void BlendAlphaNormalAvx2(const Rows& r, uint32_t opacity) {
    if (opacity == 255)
        BlendAlphaRowsAvx2<true>(r, opacity);
    else
        BlendAlphaRowsAvx2<false>(r, opacity);
    _mm256_zeroupper();
}

AVX2_FN void ColorMaskCompositeAvx2(const Rows& r, uint32_t color) {
    const uint8_t* mul = MulTable[A(color)];
    const bool opaque = A(color) == 255;
    const __m256i solid = _mm256_set1_epi32(static_cast<int>(color | 0xFF000000u));
    const __m256i rgb = _mm256_set1_epi32(static_cast<int>(color & 0x00FFFFFFu));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i colour = _mm256_set1_epi32(static_cast<int>(color));
    const __m256i colourAlpha = _mm256_set1_epi32(static_cast<int>(A(color)));
    const uint32_t* over = OverWords();
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        const uint8_t* m = r.src + y * r.srcStride;
        int32_t x = 0;
        for (; x + 8 <= r.width; x += 8) {
            uint64_t mask;
            std::memcpy(&mask, m + x, 8);
            if (mask == 0) {
                const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
                const __m256i clear = _mm256_cmpeq_epi32(_mm256_srli_epi32(dv, 24), zero);
                // With zero coverage a destination pixel of alpha 0 takes the colour but stays at
                // alpha 0, and other pixels are unchanged. OverWeightTable and OverAlphaTable hold
                // the same results for source alpha 0.
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x),
                                    _mm256_or_si256(_mm256_and_si256(clear, rgb), _mm256_andnot_si256(clear, dv)));
                continue;
            } else if (mask == ~0ull && opaque) {
                const __m256i a = _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x)), 24);
                const __m256i ends =
                    _mm256_or_si256(_mm256_cmpeq_epi32(a, zero), _mm256_cmpeq_epi32(a, _mm256_set1_epi32(255)));
                // Full coverage by an opaque colour is stored directly only if all eight
                // destination alphas are 0 or 255. One value in between sends the whole group
                // through the table.
                if (static_cast<uint32_t>(_mm256_movemask_epi8(ends)) == 0xFFFFFFFFu) {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), solid);
                    continue;
                }
            }
            const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
            const __m256i c =
                Coverage256(_mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(mask))), colourAlpha);
            // The index is destination alpha * 256 + coverage, at most 65535. Alpha 128 with
            // coverage 64 reads entry 32832.
            const __m256i index = _mm256_or_si256(_mm256_slli_epi32(_mm256_srli_epi32(dv, 24), 8), c);
            // Eight scalar loads beat a gather here.
            alignas(32) uint32_t at[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
            const __m256i words =
                _mm256_set_epi32(int(over[at[7]]), int(over[at[6]]), int(over[at[5]]), int(over[at[4]]),
                                 int(over[at[3]]), int(over[at[2]]), int(over[at[1]]), int(over[at[0]]));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), Over8(dv, colour, words));
        }
        for (; x < r.width; ++x) d[x] = MaskComposite1(d[x], color, mul, m[x]);
    }
    _mm256_zeroupper();
}

}  // namespace kernels
