// The MMX forms of the hot kernels, two pixels (or one in 16-bit lanes) at a
// time through the lanes of PixelMath.
#include <cstring>

#include "draw/raster/PixelMath.h"
#include "draw/raster/RasterKernels.h"

using namespace pixel;

namespace kernels {

void FillMmx(const Rows& r, uint32_t color) {
    const __m64 pair = _mm_set1_pi32(static_cast<int>(color));
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        int32_t n = r.width;
        // One pixel is enough to reach the 8-byte boundary because pixels are 4 bytes wide, and
        // the n > 0 test keeps an empty row untouched. A 45-pixel row that starts 4 bytes past a
        // boundary is written as 1 + 32 + 8 + 4 pixels.
        if (n > 0 && (reinterpret_cast<uintptr_t>(d) & 7)) *d++ = color, --n;
        auto* q = reinterpret_cast<__m64*>(d);
        for (; n >= 32; n -= 32, q += 16) {
            q[0] = pair, q[1] = pair, q[2] = pair, q[3] = pair, q[4] = pair, q[5] = pair, q[6] = pair;
            q[7] = pair, q[8] = pair, q[9] = pair, q[10] = pair, q[11] = pair, q[12] = pair, q[13] = pair;
            q[14] = pair, q[15] = pair;
        }
        for (; n >= 8; n -= 8, q += 4) q[0] = pair, q[1] = pair, q[2] = pair, q[3] = pair;
        d = reinterpret_cast<uint32_t*>(q);
        for (; n > 0; --n) *d++ = color;
    }
    // MMX registers share state with the x87 stack, so floating-point code that runs later needs
    // this reset.
    _mm_empty();
}

void CopyMmx(const Rows& r) {
    const size_t bytes = static_cast<size_t>(r.width) * 4;
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        const uint32_t* s = SrcRow(r, y);
        // The block loop walks upward, so on overlapping rows it could read source pixels it has
        // already overwritten; memmove copes with either direction.
        if (Overlaps(d, s, bytes)) {
            std::memmove(d, s, bytes);
            continue;
        }
        int32_t x = 0;
        for (; x + 8 <= r.width; x += 8) {
            __m64 a, b, c, e;
            std::memcpy(&a, s + x, 8), std::memcpy(&b, s + x + 2, 8);
            std::memcpy(&c, s + x + 4, 8), std::memcpy(&e, s + x + 6, 8);
            std::memcpy(d + x, &a, 8), std::memcpy(d + x + 2, &b, 8);
            std::memcpy(d + x + 4, &c, 8), std::memcpy(d + x + 6, &e, 8);
        }
        for (; x < r.width; ++x) d[x] = s[x];
    }
    _mm_empty();
}

void BlendNormalMmx(const Rows& r, uint32_t w) {
    // Puts w in the three colour lanes and 0 in the top one, so the destination keeps its alpha: w
    // = 256 gives 0x0000010001000100.
    const __m64 lanes = Lanes(static_cast<uint64_t>(w) * 0x0000000100010001ull);
    for (int32_t y = 0; y < r.height; ++y) {
        const uint32_t* s = SrcRow(r, y);
        MmxRow(DstRow(r, y), r.width, [&](__m64 d, int32_t x) { return MixLanes(d, Unpack(s[x]), lanes); });
    }
    _mm_empty();
}

// The weight varies per pixel: opacity 128 and source alpha 200 give (25600 + 127) / 255 = 100,
// which WeightLanes turns into 101 in the colour lanes.
void BlendAlphaNormalMmx(const Rows& r, uint32_t opacity) {
    const uint8_t* mul = MulTable[opacity];
    for (int32_t y = 0; y < r.height; ++y) {
        const uint32_t* s = SrcRow(r, y);
        MmxRow(DstRow(r, y), r.width,
               [&](__m64 d, int32_t x) { return MixLanes(d, Unpack(s[x]), Lanes(WeightLanes[mul[A(s[x])]])); });
    }
    _mm_empty();
}

void ColorMaskCompositeMmx(const Rows& r, uint32_t color) {
    const uint8_t* mul = MulTable[A(color)];
    const __m64 s = Unpack(color);
    const __m64 colourLanes = Lanes(0x0000FFFFFFFFFFFFull);
    for (int32_t y = 0; y < r.height; ++y) {
        const uint8_t* m = r.src + y * r.srcStride;
        MmxRow(DstRow(r, y), r.width, [&](__m64 d, int32_t x) {
            const uint32_t c = mul[m[x]];
            // The destination alpha sits in the top 16-bit lane; it is needed as a table index
            // before mixing.
            const uint32_t a = static_cast<uint32_t>(_mm_cvtsi64_si32(_mm_srli_si64(d, 48)));
            const __m64 mixed = MixLanes(d, s, Lanes(WeightLanes[OverWeightTable[a][c]]));
            // The mixed alpha lane is dropped and replaced by the table's result for this alpha
            // and coverage.
            return _mm_or_si64(_mm_and_si64(mixed, colourLanes),
                               Lanes(static_cast<uint64_t>(OverAlphaTable[a][c]) << 48));
        });
    }
    _mm_empty();
}

}  // namespace kernels
