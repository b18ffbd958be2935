#pragma once
#include <cstddef>
#include <cstdint>

// The device-independent bitmap layout that pictures travel in: a 40-byte
// header, a colour table, then rows padded to 4 bytes (bottom row first when
// the height is positive). The structs are fixed-width and packed to 2 bytes
// like the file format, so a header that sits at byte 14 of a BMP file image
// can be read in place.

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;

// The largest picture side the decoders and views accept.
constexpr int32_t kMaxPictureSide = 16384;

#pragma pack(push, 2)

struct RGBQUAD {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};

struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};

// The old 12-byte header of OS/2 bitmaps; only counted, never drawn.
struct BITMAPCOREHEADER {
    uint32_t bcSize;
    uint16_t bcWidth;
    uint16_t bcHeight;
    uint16_t bcPlanes;
    uint16_t bcBitCount;
};

struct BITMAPFILEHEADER {
    uint16_t bfType;
    uint32_t bfSize;
    uint16_t bfReserved1;
    uint16_t bfReserved2;
    uint32_t bfOffBits;
};

// A header followed by its colour table (or the three bit-field masks).
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

#pragma pack(pop)

static_assert(sizeof(RGBQUAD) == 4);
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPCOREHEADER) == 12);
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(offsetof(BITMAPINFOHEADER, biClrUsed) == 32);
static_assert(offsetof(BITMAPFILEHEADER, bfOffBits) == 10);

// The colour table (or masks) right after the header, whatever biSize says.
inline RGBQUAD* ColorTable(BITMAPINFO* info) {
    return reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(info) + info->bmiHeader.biSize);
}
inline const RGBQUAD* ColorTable(const BITMAPINFO* info) {
    return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + info->bmiHeader.biSize);
}

// Bytes of one row of `width` pixels of `bitCount` bits, padded to 4 bytes.
// 0 when the arguments are out of range (negative, or a row over 2^31 bytes).
inline size_t DibRowBytes(int64_t width, int64_t bitCount) {
    if (width <= 0 || bitCount <= 0 || bitCount > 32 || width > (int64_t{1} << 31)) return 0;
    const uint64_t bits = static_cast<uint64_t>(width) * static_cast<uint64_t>(bitCount);
    const uint64_t bytes = ((bits + 31) / 32) * 4;
    return bytes > (uint64_t{1} << 31) ? 0 : static_cast<size_t>(bytes);
}

// The two ways the picture code counts the entries of a colour table.
enum class DibColors {
    // The views' (DibView::ColorCount): 1, 4 and 8 bits biClrUsed, or 2, 16,
    // 256 when it is 0; 16 and 32 bits biClrUsed, plus the 3 masks of
    // BI_BITFIELDS, which take the table's first places; 24 bits none.
    View,
    // The packed DIBs' (DibColorCount): biClrUsed when non-zero, else 2, 16
    // or 256 for 1, 4 or 8 bits, and none otherwise.
    Packed,
};

// Entries of the colour table of a 40-byte (or larger) header, counted one
// of the two ways; in 64 bits, so that biClrUsed plus the masks cannot wrap.
uint64_t DibTableEntries(const BITMAPINFOHEADER& header, DibColors reading);

// Entries of the colour table: for a 40-byte (or larger) header biClrUsed when
// non-zero, else 2, 16 or 256 for 1, 4 or 8 bits and 0 otherwise; for a core
// header by its bit count alone. The header must be readable.
uint32_t DibColorCount(const void* header);
// Bytes of the colour table: entries x 4 (x 3 for a core header), in 64 bits
// so that a lying biClrUsed cannot wrap.
uint64_t DibPaletteBytes(const void* header);
// The pixels right after the header and its colour table.
const uint8_t* DibPixels(const void* header);

// The pixels of a packed DIB held in `size` bytes, skipping any leading 14-byte
// blocks that start with "BM". Null when the header or the table does not fit.
const uint8_t* PackedDibBits(const void* data, size_t size);

// What a DIB header says, once checked against the bytes that hold it.
// Offsets count from the header's first byte.
struct DibLayout {
    int32_t width = 0;
    int32_t height = 0;  // rows, always positive
    bool topDown = false;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint64_t colorCount = 0;  // entries of the colour table, counted as asked
    size_t tableEnd = 0;      // biSize + 4 x colorCount: where rows that follow the table start
    size_t stride = 0;        // bytes of one row, padded to 4
    uint64_t imageBytes = 0;  // stride x height
};

// The one reader of DIB headers: checks the BITMAPINFOHEADER (or a larger
// one) at the start of `size` bytes. Its biSize must be at least 40 and lie
// inside the bytes; the bit count 1, 4, 8, 16, 24 or 32; the width 1 to
// maxSide and the height 1 to maxSide either way (negative: top-down); a
// 1-, 4- or 8-bit picture no more colours than its bits can index; the colour
// table, counted as `reading` says, must end inside the bytes. Null when the
// header passes, with `out` filled; else what is wrong with it. The
// compression and the place of the rows are for the caller to check.
const char* ParseDibHeader(const void* data, size_t size, DibColors reading, DibLayout& out,
                           int32_t maxSide = kMaxPictureSide);
