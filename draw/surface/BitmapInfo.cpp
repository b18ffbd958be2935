/*
 * Finds the colour table and pixels of device-independent bitmaps in memory and checks their
 * headers. DibTableEntries holds the counting rule that DibColorCount and ParseDibHeader use;
 * DibPaletteBytes turns the count into bytes, and DibPixels adds those to the header size. These
 * pointer-only helpers read the header in place and know no buffer size, whereas PackedDibBits and
 * ParseDibHeader take a size and work on a copy of the header.
 */
#include "draw/surface/BitmapInfo.h"

#include <cstring>

#include "foundation/LittleEndian.h"

uint64_t DibTableEntries(const BITMAPINFOHEADER& h, DibColors reading) {
    const uint16_t bits = h.biBitCount;
    const bool indexed = bits == 1 || bits == 4 || bits == 8;
    if (reading == DibColors::Packed) {
        if (h.biClrUsed != 0) return h.biClrUsed;
        return indexed ? uint64_t{1} << bits : 0;
    }
    if (indexed) return h.biClrUsed ? h.biClrUsed : uint64_t{1} << bits;
    // For 32 bits with BI_BITFIELDS and biClrUsed 0, this reading counts 3 entries and the packed
    // one 0.
    if (bits == 16 || bits == 32) return uint64_t{h.biClrUsed} + (h.biCompression == BI_BITFIELDS ? 3 : 0);
    return 0;
}

uint32_t DibColorCount(const void* header) {
    // Both header kinds begin with their size, so it can be read before the layout is known.
    if (ReadLe32(header) < sizeof(BITMAPINFOHEADER)) {
        const auto* core = static_cast<const BITMAPCOREHEADER*>(header);
        return core->bcBitCount <= 8 ? 1u << core->bcBitCount : 0;
    }
    // Without the masks the packed count is biClrUsed at the most: 32 bits hold it.
    return static_cast<uint32_t>(DibTableEntries(*static_cast<const BITMAPINFOHEADER*>(header), DibColors::Packed));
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
    // p and size move together, so the checks below measure what remains after the skipped blocks.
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
    // In 64 bits a huge biClrUsed cannot wrap to a small offset. A 4-bit picture with biClrUsed 0
    // gives 40 + 16 * 4 = 104.
    const uint64_t offset = sizeof(BITMAPINFOHEADER) + entries * 4;
    if (offset > size) return nullptr;
    return p + offset;
}

// out is written only after the last check passes, so a refused header leaves it unchanged.
const char* ParseDibHeader(const void* data, size_t size, DibColors reading, DibLayout& out, int32_t maxSide) {
    if (!data || size < sizeof(BITMAPINFOHEADER)) return "the info header size is wrong";
    BITMAPINFOHEADER h;
    std::memcpy(&h, data, sizeof h);
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size) return "the info header size is wrong";
    const uint16_t bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return "the bit count is not supported";
    // Bounding the height below also makes the negation for layout.height free of overflow.
    if (h.biWidth <= 0 || h.biWidth > maxSide || h.biHeight == 0 || h.biHeight < -maxSide || h.biHeight > maxSide)
        return "the picture size is out of range";
    // Counted unsigned: a count near 2^32 must not pass as a negative one.
    const uint64_t colors = DibTableEntries(h, reading);
    if (bits <= 8 && colors > (uint64_t{1} << bits))
        return "the colour table has more entries than the bit count allows";
    // An 8-bit picture with a 40-byte header and 256 colours ends its table at 1064; a table
    // ending exactly at size passes.
    const uint64_t tableEnd = uint64_t{h.biSize} + 4 * colors;
    if (tableEnd > size) return "the colour table is cut off";
    DibLayout layout;
    layout.width = h.biWidth;
    layout.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    layout.topDown = h.biHeight < 0;
    layout.bitCount = bits;
    layout.compression = h.biCompression;
    layout.colorCount = colors;
    layout.tableEnd = static_cast<size_t>(tableEnd);
    layout.stride = DibRowBytes(h.biWidth, bits);
    layout.imageBytes = uint64_t{layout.stride} * static_cast<uint64_t>(layout.height);
    out = layout;
    return nullptr;
}
