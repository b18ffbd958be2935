#pragma once
// The row kernels that dominate a frame, in every form. Each walks `height`
// rows of `width` pixels; row y of the destination starts at dst + y *
// dstStride, of the source (or 8-bit mask) at src + y * srcStride. All forms
// of one kernel give the same pixels.
#include <cstddef>
#include <cstdint>

#include "draw/raster/GraphicsEnv.h"

struct Rows {
    uint8_t* dst;
    ptrdiff_t dstStride;
    const uint8_t* src;
    ptrdiff_t srcStride;
    int32_t width;
    int32_t height;
};

// Row y of a Rows description: the destination and a 32-bit or 8-bit source.
inline uint32_t* DstRow(const Rows& r, int32_t y) {
    return reinterpret_cast<uint32_t*>(r.dst + y * r.dstStride);
}
inline const uint32_t* SrcRow(const Rows& r, int32_t y) {
    return reinterpret_cast<const uint32_t*>(r.src + y * r.srcStride);
}
inline const uint8_t* SrcRow8(const Rows& r, int32_t y) {
    return r.src + y * r.srcStride;
}

// Whether two ranges of the same length share a byte (a copy within one buffer).
inline bool Overlaps(const void* a, const void* b, size_t bytes) {
    const auto pa = reinterpret_cast<uintptr_t>(a), pb = reinterpret_cast<uintptr_t>(b);
    return pa < pb + bytes && pb < pa + bytes;
}

namespace kernels {

// pixel = colour (the source is not read).
using FillFn = void (*)(const Rows&, uint32_t color);
void FillPlain(const Rows& r, uint32_t color);
void FillMmx(const Rows& r, uint32_t color);
void FillSse2(const Rows& r, uint32_t color);
void FillAvx2(const Rows& r, uint32_t color);

// 32-bit rows copied; overlapping rows of one buffer are moved safely.
using CopyFn = void (*)(const Rows&);
void CopyPlain(const Rows& r);
void CopyMmx(const Rows& r);
void CopySse2(const Rows& r);
void CopyAvx2(const Rows& r);

// BlendNormal of an opaque source with the constant weight w (1..256).
using BlendFn = void (*)(const Rows&, uint32_t w);
void BlendNormalPlain(const Rows& r, uint32_t w);
void BlendNormalMmx(const Rows& r, uint32_t w);
void BlendNormalSse2(const Rows& r, uint32_t w);
void BlendNormalAvx2(const Rows& r, uint32_t w);

// BlendNormal with v = MulTable[opacity][source alpha] per pixel.
using BlendAlphaFn = void (*)(const Rows&, uint32_t opacity);
void BlendAlphaNormalPlain(const Rows& r, uint32_t opacity);
void BlendAlphaNormalMmx(const Rows& r, uint32_t opacity);
void BlendAlphaNormalSse2(const Rows& r, uint32_t opacity);
void BlendAlphaNormalAvx2(const Rows& r, uint32_t opacity);

// The colour through an 8-bit mask over a destination with alpha.
using MaskCompositeFn = void (*)(const Rows&, uint32_t color);
void ColorMaskCompositePlain(const Rows& r, uint32_t color);
void ColorMaskCompositeMmx(const Rows& r, uint32_t color);
void ColorMaskCompositeSse2(const Rows& r, uint32_t color);
void ColorMaskCompositeAvx2(const Rows& r, uint32_t color);

// The form of a hot kernel for a kernel form.
template <class Fn>
Fn Pick(KernelForm form, Fn plain, Fn mmx, Fn sse2, Fn avx2) {
    switch (form) {
        case KernelForm::Avx2:
            return avx2;
        case KernelForm::Sse2:
            return sse2;
        case KernelForm::Mmx:
            return mmx;
        default:
            return plain;
    }
}

}  // namespace kernels
