/*
 * Builds an empty picture in one heap block, the header first and the zeroed colour table and rows
 * after it, and hands the block's ownership to the returned PackedDib.
 */
#include "draw/surface/PackedDib.h"

#include <cstring>

PackedDib CreatePackedDib(int32_t width, int32_t height, int32_t bitCount) {
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return {};
    // A count between two steps takes the higher one, so 16 becomes 24; zero and negative counts
    // give 1.
    const uint16_t bits = bitCount <= 1 ? 1 : bitCount <= 4 ? 4 : bitCount <= 8 ? 8 : bitCount <= 24 ? 24 : 32;
    const size_t rowBytes = DibRowBytes(width, bits);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<uint32_t>(rowBytes * static_cast<size_t>(height));
    h.biXPelsPerMeter = 2834;  // 72 dots per inch
    h.biYPelsPerMeter = 2834;
    const size_t size = sizeof h + DibPaletteBytes(&h) + rowBytes * static_cast<size_t>(height);
    void* block = std::calloc(1, size);
    if (!block) return {};
    std::memcpy(block, &h, sizeof h);
    return PackedDib(block, size);
}
