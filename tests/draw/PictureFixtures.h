#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "draw/surface/BitmapInfo.h"

// Pictures made by the tests themselves: PNG through libpng's writer, TIFF
// through libtiff's writer or byte by byte (for the damaged ones), and DIBs.
namespace fixtures {

struct PngPicture {
    uint32_t width = 1;
    uint32_t height = 1;
    int colorType = 0;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlace = false;
    std::vector<std::vector<uint8_t>> rows;  // packed rows as libpng takes them, top first
    std::vector<RGBQUAD> palette;            // red, green, blue used (rgbReserved ignored)
    std::vector<uint8_t> trnsAlpha;          // palette alpha; for grey and RGB the colour below
    bool trns = false;
    uint16_t trnsGrey = 0;
    uint16_t trnsRed = 0, trnsGreen = 0, trnsBlue = 0;
};
std::string MakePng(const PngPicture& pic);

// A TIFF written by libtiff: 8 bits per sample, `samples` per pixel, rows top
// first (samples interleaved), optionally a colour map of 256 entries per channel.
struct TiffPicture {
    uint32_t width = 1;
    uint32_t height = 1;
    uint16_t samples = 3;
    uint16_t photometric = 2;
    uint16_t bitsPerSample = 8;
    uint16_t compression = 1;
    uint32_t rowsPerStrip = 0;  // 0 = one strip
    std::vector<uint8_t> pixels;
    std::vector<uint16_t> red, green, blue;  // colour map
    bool tiled = false;
    bool separatePlanes = false;
};
std::string MakeTiff(const TiffPicture& pic);

// A little-endian TIFF assembled byte by byte: header, the pixel bytes at
// offset 8, then one directory with the given tags (SHORT or LONG values).
struct RawTag {
    uint16_t tag;
    uint16_t type;  // 3 SHORT, 4 LONG
    std::vector<uint32_t> values;
};
std::string MakeRawTiff(const std::vector<uint8_t>& pixels, std::vector<RawTag> tags);
// The standard tags of an uncompressed chunky picture whose single strip holds
// `pixels` at offset 8; `rowsPerStrip` 0 leaves the tag out.
std::vector<RawTag> RawTiffTags(uint32_t width, uint32_t height, uint16_t samples, uint16_t photometric,
                                uint32_t rowsPerStrip, uint32_t stripBytes);

// A DIB in one block: header, colour table (or masks), then the rows. Rows are
// given top first and stored bottom-up for a positive height.
struct TestDib {
    std::vector<uint8_t> block;
    BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(block.data()); }
    size_t Size() const { return block.size(); }
};
TestDib MakeDib(int bits, int32_t width, int32_t height, const std::vector<std::vector<uint8_t>>& rowsTopFirst,
                const std::vector<uint32_t>& table = {}, uint32_t compression = BI_RGB);

}  // namespace fixtures
