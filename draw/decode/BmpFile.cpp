#include "draw/decode/BmpFile.h"

#include <cstdlib>
#include <cstring>

#include "foundation/DebugOutput.h"

namespace {

constexpr size_t kFileHeaderSize = sizeof(BITMAPFILEHEADER);

BITMAPINFOHEADER* Damaged(const char* what) {
    DebugPrintf("BMP picture: %s\n", what);
    return nullptr;
}

}  // namespace

BITMAPINFOHEADER* BmpInfoHeader(uint8_t* image, size_t size, uint32_t* pixelOffset, uint32_t* stride) {
    if (!image || size < kFileHeaderSize + sizeof(BITMAPINFOHEADER)) return Damaged("the file is too short");
    if (image[0] != 0x42 || image[1] != 0x4D) return Damaged("the file does not start with BM");
    auto* file = reinterpret_cast<BITMAPFILEHEADER*>(image);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(image + kFileHeaderSize);
    if (h->biSize < sizeof(BITMAPINFOHEADER) || h->biSize > size - kFileHeaderSize)
        return Damaged("the info header size is wrong");
    const uint16_t bits = h->biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Damaged("the bit count is not supported");
    if (h->biWidth <= 0 || h->biWidth > kMaxPictureSide || h->biHeight == 0 || h->biHeight < -kMaxPictureSide ||
        h->biHeight > kMaxPictureSide)
        return Damaged("the picture size is out of range");
    const uint64_t tableEnd = kFileHeaderSize + uint64_t{h->biSize} + DibPaletteBytes(h);
    const uint64_t offset = file->bfOffBits;
    const uint64_t rowBytes = DibRowBytes(h->biWidth, bits);
    const uint64_t rows = static_cast<uint64_t>(h->biHeight < 0 ? -int64_t{h->biHeight} : h->biHeight);
    if (tableEnd > size) return Damaged("the colour table is cut off");
    if (offset < kFileHeaderSize + h->biSize || offset > size || rowBytes * rows > size - offset)
        return Damaged("the pixels lie outside the file");
    h->biSizeImage = static_cast<uint32_t>(rowBytes * rows);
    if (pixelOffset) *pixelOffset = static_cast<uint32_t>(offset);
    if (stride) *stride = static_cast<uint32_t>(rowBytes);
    return h;
}

DibSection CreateDibSectionFromBmp(uint8_t* image, size_t size) {
    DibSection section;
    uint32_t offset = 0, stride = 0;
    BITMAPINFOHEADER* h = BmpInfoHeader(image, size, &offset, &stride);
    if (!h) return section;
    const size_t headerBytes = h->biSize + DibPaletteBytes(h);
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
