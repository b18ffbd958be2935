/*
 * Checks a BMP file held in memory and turns it into a packed DIB. BmpInfoHeader validates the
 * headers, masks, colour table and pixel range and reports where the pixels lie;
 * CreateDibSectionFromBmp relies on those results to copy header and pixels into one block.
 * Failures give a null header or an empty section.
 */
#include "draw/decode/BmpFile.h"

#include <cstdlib>
#include <cstring>

#include "foundation/DebugOutput.h"

namespace {

constexpr size_t kFileHeaderSize = sizeof(BITMAPFILEHEADER);

// Returns null so that a check can log and leave in one statement.
BITMAPINFOHEADER* Damaged(const char* what) {
    DebugPrintf("BMP picture: %s\n", what);
    return nullptr;
}

// The three colour masks between the header and the colour table of a
// bit-field picture.
size_t MaskBytes(const BITMAPINFOHEADER& h) {
    return h.biCompression == BI_BITFIELDS ? 3 * sizeof(uint32_t) : 0;
}

}  // namespace

BITMAPINFOHEADER* BmpInfoHeader(uint8_t* image, size_t size, uint32_t* pixelOffset, uint32_t* stride) {
    if (!image || size < kFileHeaderSize + sizeof(BITMAPINFOHEADER)) return Damaged("the file is too short");
    if (image[0] != 0x42 || image[1] != 0x4D) return Damaged("the file does not start with BM");
    auto* file = reinterpret_cast<BITMAPFILEHEADER*>(image);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(image + kFileHeaderSize);
    DibLayout dib;
    if (const char* fault = ParseDibHeader(h, size - kFileHeaderSize, DibColors::Packed, dib)) return Damaged(fault);
    // The masks push the colour table 12 bytes further along, so they are added to its end.
    if (kFileHeaderSize + MaskBytes(*h) + dib.tableEnd > size) return Damaged("the colour masks lie outside the file");
    const uint64_t offset = file->bfOffBits;
    // Testing offset > size first keeps size - offset from wrapping around.
    if (offset < kFileHeaderSize + h->biSize || offset > size || dib.imageBytes > size - offset)
        return Damaged("the pixels lie outside the file");
    // This writes into the caller's image: the computed size replaces the stored one, and the copy
    // below depends on it.
    h->biSizeImage = static_cast<uint32_t>(dib.imageBytes);
    if (pixelOffset) *pixelOffset = static_cast<uint32_t>(offset);
    if (stride) *stride = static_cast<uint32_t>(dib.stride);
    return h;
}

DibSection CreateDibSectionFromBmp(uint8_t* image, size_t size) {
    DibSection section;
    uint32_t offset = 0, stride = 0;
    BITMAPINFOHEADER* h = BmpInfoHeader(image, size, &offset, &stride);
    if (!h) return section;
    // A section holds plain rows, or 16- and 32-bit ones read through masks.
    const bool masks = h->biCompression == BI_BITFIELDS && (h->biBitCount == 16 || h->biBitCount == 32);
    if (h->biCompression != BI_RGB && !masks) {
        Damaged("the rows are compressed");
        return section;
    }
    // A 40-byte header with masks and no palette gives 40 + 12 = 52 bytes. The pixels follow
    // directly, without any gap the file had.
    const size_t headerBytes = h->biSize + MaskBytes(*h) + DibPaletteBytes(h);
    const size_t total = headerBytes + h->biSizeImage;
    void* block = std::malloc(total);
    if (!block) return section;
    std::memcpy(block, h, headerBytes);
    std::memcpy(static_cast<uint8_t*>(block) + headerBytes, image + offset, h->biSizeImage);
    section.bitmap = PackedDib(block, total);
    section.stride = stride;
    section.pixels = static_cast<uint8_t*>(block) + headerBytes;
    return section;
}

PackedDib CreateBitmapFromBmp(uint8_t* image, size_t size, bool /*dibSection*/) {
    // Both kinds of bitmap are memory bitmaps here.
    return CreateDibSectionFromBmp(image, size).bitmap;
}
