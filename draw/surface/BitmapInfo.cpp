#include "draw/surface/BitmapInfo.h"

#include <cstring>

#include "foundation/LittleEndian.h"

uint32_t DibColorCount(const void* header) {
    if (ReadLe32(header) < sizeof(BITMAPINFOHEADER)) {
        const auto* core = static_cast<const BITMAPCOREHEADER*>(header);
        return core->bcBitCount <= 8 ? 1u << core->bcBitCount : 0;
    }
    const auto* h = static_cast<const BITMAPINFOHEADER*>(header);
    if (h->biClrUsed != 0) return h->biClrUsed;
    switch (h->biBitCount) {
        case 1:
            return 2;
        case 4:
            return 16;
        case 8:
            return 256;
        default:
            return 0;
    }
}

uint64_t DibPaletteBytes(const void* header) {
    const uint64_t entries = DibColorCount(header);
    return ReadLe32(header) < sizeof(BITMAPINFOHEADER) ? entries * 3 : entries * 4;
}

const uint8_t* DibPixels(const void* header) {
    return static_cast<const uint8_t*>(header) + ReadLe32(header) + DibPaletteBytes(header);
}

const uint8_t* PackedDibBits(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size >= 14 && p[0] == 0x42 && p[1] == 0x4D) {
        p += 14;
        size -= 14;
    }
    if (size < sizeof(BITMAPINFOHEADER)) return nullptr;
    BITMAPINFOHEADER h;
    std::memcpy(&h, p, sizeof h);
    // The table of the 40-byte header: none above 8 bits, else biClrUsed or the full count.
    uint64_t entries = 0;
    if (h.biBitCount <= 8) {
        entries = h.biClrUsed;
        if (entries == 0) entries = h.biBitCount == 1 ? 2 : h.biBitCount == 4 ? 16 : h.biBitCount == 8 ? 256 : 0;
    }
    const uint64_t offset = sizeof(BITMAPINFOHEADER) + entries * 4;
    if (offset > size) return nullptr;
    return p + offset;
}
