// The plain forms of the hot kernels: the reference that every other form
// matches pixel for pixel, and the form that runs without MMX.
#include <cstring>

#include "draw/raster/PixelMath.h"
#include "draw/raster/RasterKernels.h"

using namespace pixel;

namespace kernels {

void FillPlain(const Rows& r, uint32_t color) {
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        for (int32_t x = 0; x < r.width; ++x) d[x] = color;
    }
}

// memmove keeps a row correct when source and destination overlap. The width must not be negative,
// since the byte count is unsigned.
void CopyPlain(const Rows& r) {
    const size_t bytes = static_cast<size_t>(r.width) * 4;
    for (int32_t y = 0; y < r.height; ++y) std::memmove(DstRow(r, y), SrcRow(r, y), bytes);
}

void BlendNormalPlain(const Rows& r, uint32_t w) {
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        const uint32_t* s = SrcRow(r, y);
        for (int32_t x = 0; x < r.width; ++x) d[x] = Mix(d[x], s[x], w);
    }
}

// The opacity picks a row of MulTable, so it must be 0..255. At opacity 255 a source alpha of 255
// gives weight 256, which takes the source colour whole; alpha 0 gives weight 0 and leaves the
// pixel as it was.
void BlendAlphaNormalPlain(const Rows& r, uint32_t opacity) {
    const uint8_t* mul = MulTable[opacity];
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        const uint32_t* s = SrcRow(r, y);
        for (int32_t x = 0; x < r.width; ++x) d[x] = Mix(d[x], s[x], MixWeight(mul[A(s[x])]));
    }
}

void ColorMaskCompositePlain(const Rows& r, uint32_t color) {
    const uint8_t* mul = MulTable[A(color)];
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t* d = DstRow(r, y);
        const uint8_t* m = r.src + y * r.srcStride;
        for (int32_t x = 0; x < r.width; ++x) {
            // Coverage is the mask byte scaled by the colour's own alpha. Both table indexes are
            // taken before the pixel is overwritten.
            const uint32_t c = mul[m[x]], a = A(d[x]);
            const uint32_t mixed = Mix(d[x], color, MixWeight(OverWeightTable[a][c]));
            // Mix supplies only the colour channels; the alpha comes from its own table.
            d[x] = (mixed & 0x00FFFFFF) | (static_cast<uint32_t>(OverAlphaTable[a][c]) << 24);
        }
    }
}

}  // namespace kernels
