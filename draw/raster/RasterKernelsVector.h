#pragma once
// What the SSE2 and AVX2 forms of the hot kernels share: the compositing
// table they gather from, the plain step of their row tails, and the
// string-store fill of long runs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "draw/raster/PixelMath.h"
#include "draw/raster/RasterKernels.h"

namespace kernels {

// In the SSE2 fill, long runs go to the string-store instruction, which
// fast-string processors carry out with stores wider than 16 bytes; short ones
// to the vector loop. Rows that lie back to back (|stride| = 4 x width) are
// filled as one run.
constexpr int32_t kStringStoreRun = 1024;  // pixels

inline void StringFill(uint32_t* d, size_t n, uint32_t color) {
    asm volatile("rep stosl" : "+D"(d), "+c"(n) : "a"(color) : "memory");
}

// The lowest address of the rectangle when its rows are back to back.
inline uint32_t* ContiguousStart(const Rows& r) {
    const ptrdiff_t rowBytes = static_cast<ptrdiff_t>(r.width) * 4;
    if (r.height <= 1 || (r.dstStride != rowBytes && r.dstStride != -rowBytes)) return nullptr;
    return DstRow(r, r.dstStride > 0 ? 0 : r.height - 1);
}

// OverWeightTable[a][c] | OverAlphaTable[a][c] << 8, one word per pair, for
// the gathers of the compositing kernels; built from the tables on first use.
inline const uint32_t* OverWords() {
    static const std::vector<uint32_t> words = [] {
        std::vector<uint32_t> w(65536);
        for (int a = 0; a < 256; ++a)
            for (int c = 0; c < 256; ++c)
                w[static_cast<size_t>(a) * 256 + c] = OverWeightTable[a][c] | (uint32_t{OverAlphaTable[a][c]} << 8);
        return w;
    }();
    return words.data();
}

// One pixel of ColorMaskComposite, for the row tails.
inline uint32_t MaskComposite1(uint32_t d, uint32_t color, const uint8_t* mul, uint8_t m) {
    const uint32_t c = mul[m], a = pixel::A(d);
    const uint32_t mixed = pixel::Mix(d, color, MixWeight(OverWeightTable[a][c]));
    return (mixed & 0x00FFFFFF) | (static_cast<uint32_t>(OverAlphaTable[a][c]) << 24);
}

}  // namespace kernels
