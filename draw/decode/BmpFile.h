#pragma once
#include <cstddef>
#include <cstdint>

#include "draw/surface/PackedDib.h"

// Helpers for BMP file images held in memory: a 14-byte file header ("BM",
// size, the offset of the pixels), then the info header and colour table.

// The info header of a BMP file image of `size` bytes, after checking that the
// header, its colour table and the pixel rows lie inside the image. Sets the
// header's biSizeImage to the rows' size and gives back the pixel offset and
// the row stride when asked. Null, with the reason on the debug output, for a
// damaged image.
BITMAPINFOHEADER* BmpInfoHeader(uint8_t* image, size_t size, uint32_t* pixelOffset, uint32_t* stride);

// A bitmap made from a BMP file image: its own packed DIB (header, colour table,
// rows), the row stride and the address of its pixels. Empty when the image is
// damaged.
struct DibSection {
    PackedDib bitmap;
    uint32_t stride = 0;
    uint8_t* pixels = nullptr;
};
DibSection CreateDibSectionFromBmp(uint8_t* image, size_t size);

// The bitmap of a BMP file image as a packed DIB; `dibSection` selects the
// section copy above, otherwise the same pixels are copied straight away.
PackedDib CreateBitmapFromBmp(uint8_t* image, size_t size, bool dibSection);
