/*
 * Fills a block of 16-bit pixels with one value, packing copies of it into a wider word and
 * finishing each row with single pixels. The wide writes go through memcpy because a row need only
 * be aligned for 16 bits.
 */
#include "render16/FillPixels16.h"

#include <mmintrin.h>

#include <cstring>

#include "render16/KernelForms.h"

void FillPixels16(uint16_t* dst, int32_t width, int32_t pitch, uint32_t value, int32_t height) {
    const uint16_t one = static_cast<uint16_t>(value);
    const uint32_t two = TwoPixels::Lanes(one);
    for (int32_t y = 0; y < height; ++y) {
        if (y > 0) dst = NextRow(dst, pitch);
        int32_t x = 0;
        for (; x + 2 <= width; x += 2) std::memcpy(dst + x, &two, 4);
        if (x < width) dst[x] = one;
    }
}

void FillPixels16Mmx(uint16_t* dst, int32_t width, int32_t pitch, uint32_t value, int32_t height) {
    const uint16_t one = static_cast<uint16_t>(value);
    const __m64 four = Lanes16(one);
    for (int32_t y = 0; y < height; ++y) {
        if (y > 0) dst = NextRow(dst, pitch);
        int32_t x = 0;
        // Width 7 takes one write of four pixels, then three single ones.
        for (; x + 4 <= width; x += 4) std::memcpy(dst + x, &four, 8);
        for (; x < width; ++x) dst[x] = one;
    }
}
