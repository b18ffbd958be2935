/*
 * Turns the plain picture structs of the tests into encoded bytes. PNG data goes from libpng
 * through a write callback into a string, while libtiff writes to a temporary file that is read
 * back. The raw TIFF builder bypasses libtiff, so its tags may contradict the pixels. DIBs are
 * assembled in one zeroed block. The functions share no state, and the libpng and libtiff ones
 * need pixel buffers as large as the declared sizes.
 */
#include "PictureFixtures.h"

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "foundation/LittleEndian.h"
#include "support/TestText.h"

namespace fixtures {

namespace {

void AppendPng(png_structp png, png_bytep data, size_t n) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), n);
}

// Nothing is buffered here, but given no flush function libpng would use its stdio one, and the io
// pointer is a string.
void FlushPng(png_structp) {}

}  // namespace

std::string MakePng(const PngPicture& pic) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the fixture");
    }
    png_set_write_fn(png, &out, AppendPng, FlushPng);
    png_set_IHDR(png, info, pic.width, pic.height, pic.bitDepth, pic.colorType,
                 pic.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (const RGBQUAD& q : pic.palette) palette.push_back(png_color{q.rgbRed, q.rgbGreen, q.rgbBlue});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_color_16 trnsColor{};
    trnsColor.gray = pic.trnsGrey;
    trnsColor.red = pic.trnsRed;
    trnsColor.green = pic.trnsGreen;
    trnsColor.blue = pic.trnsBlue;
    // A palette picture uses the alpha list, and entries beyond its end stay opaque; grey and RGB
    // use the single colour. This must precede png_write_info, which writes the chunk.
    if (pic.trns)
        png_set_tRNS(png, info, pic.trnsAlpha.empty() ? nullptr : pic.trnsAlpha.data(),
                     static_cast<int>(pic.trnsAlpha.size()), &trnsColor);
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    // libpng reads pic.height row pointers, so pic.rows needs at least that many. The cast is
    // there because the API takes non-const rows.
    for (const auto& r : pic.rows) rows.push_back(const_cast<png_bytep>(r.data()));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string MakeTiff(const TiffPicture& pic) {
    testing_support::TempDir dir;
    const std::string path = dir.File("fixture.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) throw std::runtime_error("libtiff could not write the fixture");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, pic.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, pic.height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, pic.samples);
    // The colour map's length follows from this depth, so it has to be set before
    // TIFFTAG_COLORMAP: 8 bits mean 256 entries in each of the three lists.
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, pic.bitsPerSample);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, pic.photometric);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, pic.compression);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, pic.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    if (pic.samples == 4) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (!pic.red.empty()) TIFFSetField(tif, TIFFTAG_COLORMAP, pic.red.data(), pic.green.data(), pic.blue.data());
    const size_t rowBytes = static_cast<size_t>(pic.width) * pic.samples * pic.bitsPerSample / 8;
    // One zeroed tile is written and pic.pixels is not used. TIFF wants tile sides in multiples of
    // 16.
    if (pic.tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
        std::vector<uint8_t> tile(TIFFTileSize(tif), 0);
        TIFFWriteEncodedTile(tif, 0, tile.data(), static_cast<tmsize_t>(tile.size()));
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, pic.rowsPerStrip ? pic.rowsPerStrip : pic.height);
        std::vector<uint8_t> row(rowBytes);
        for (uint32_t y = 0; y < pic.height; ++y) {
            // The copy gives libtiff a writable buffer. pic.pixels must hold height * rowBytes
            // bytes: 3 RGB pixels of 8 bits make 9 bytes, without padding.
            std::memcpy(row.data(), pic.pixels.data() + y * rowBytes, rowBytes);
            TIFFWriteScanline(tif, row.data(), y, 0);
        }
    }
    // Closing writes the directory, so the file is complete only after this and must not be read
    // earlier.
    TIFFClose(tif);
    return testing_support::ReadFile(path);
}

std::string MakeRawTiff(const std::vector<uint8_t>& pixels, std::vector<RawTag> tags) {
    std::string s(8, '\0');
    s[0] = 'I';
    s[1] = 'I';
    WriteLe16(s.data() + 2, 42);
    s.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());
    // The directory has to start at an even offset: 5 pixel bytes end at 13, so one zero moves it
    // to 14.
    if (s.size() % 2) s.push_back('\0');
    const size_t ifd = s.size();
    WriteLe32(s.data() + 4, static_cast<uint32_t>(ifd));
    // TIFF wants entries in ascending tag order, and RawTiffTags appends 278 behind 284.
    std::sort(tags.begin(), tags.end(), [](const RawTag& a, const RawTag& b) { return a.tag < b.tag; });
    // Two bytes of count, 12 per entry and a zero 4-byte link that ends the directory chain; 9
    // tags take 114 bytes.
    s.resize(ifd + 2 + tags.size() * 12 + 4, '\0');
    WriteLe16(s.data() + ifd, static_cast<uint16_t>(tags.size()));
    for (size_t i = 0; i < tags.size(); ++i) {
        const RawTag& t = tags[i];
        const size_t e = ifd + 2 + i * 12;
        const size_t unit = t.type == 3 ? 2 : 4;
        WriteLe16(s.data() + e, static_cast<uint16_t>(t.tag));
        WriteLe16(s.data() + e + 2, static_cast<uint16_t>(t.type));
        WriteLe32(s.data() + e + 4, static_cast<uint32_t>(t.values.size()));
        auto write = [&](size_t at) {
            for (size_t k = 0; k < t.values.size(); ++k) {
                if (unit == 2)
                    WriteLe16(s.data() + at + 2 * k, static_cast<uint16_t>(t.values[k]));
                else
                    WriteLe32(s.data() + at + 4 * k, t.values[k]);
            }
        };
        // Up to 4 bytes of values sit in the entry itself. Three SHORTs need 6, so they go behind
        // the directory and the entry holds their offset. The lambda calls s.data() anew because
        // the resize may move the string.
        if (t.values.size() * unit <= 4) {
            write(e + 8);
        } else {
            const size_t at = s.size();
            s.resize(at + t.values.size() * unit, '\0');
            WriteLe32(s.data() + e + 8, static_cast<uint32_t>(at));
            write(at);
        }
    }
    return s;
}

std::vector<RawTag> RawTiffTags(uint32_t width, uint32_t height, uint16_t samples, uint16_t photometric,
                                uint32_t rowsPerStrip, uint32_t stripBytes) {
    std::vector<RawTag> tags = {
        {256, 4, {width}},   {257, 4, {height}},      {258, 3, std::vector<uint32_t>(samples, 8)},
        {259, 3, {1}},       {262, 3, {photometric}}, {273, 4, {8}},
        {277, 3, {samples}}, {279, 4, {stripBytes}},  {284, 3, {1}},
    };
    if (rowsPerStrip) tags.push_back({278, 4, {rowsPerStrip}});
    return tags;
}

// Rows or bytes that rowsTopFirst lacks stay zero, and surplus ones are dropped. For BI_BITFIELDS
// the table must start with the three masks, which are stored but not counted as colours.
TestDib MakeDib(int bits, int32_t width, int32_t height, const std::vector<std::vector<uint8_t>>& rowsTopFirst,
                const std::vector<uint32_t>& table, uint32_t compression) {
    TestDib dib;
    const size_t rowBytes = DibRowBytes(width, bits);
    const int32_t rows = height < 0 ? -height : height;
    dib.block.assign(sizeof(BITMAPINFOHEADER) + 4 * table.size() + rowBytes * rows, 0);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<uint16_t>(bits);
    h.biCompression = compression;
    // Masks are no colour-table entries for biClrUsed.
    h.biClrUsed =
        compression == BI_BITFIELDS ? static_cast<uint32_t>(table.size() - 3) : static_cast<uint32_t>(table.size());
    std::memcpy(dib.block.data(), &h, sizeof h);
    if (!table.empty()) std::memcpy(dib.block.data() + sizeof h, table.data(), 4 * table.size());
    uint8_t* pixels = dib.block.data() + sizeof h + 4 * table.size();
    for (int32_t y = 0; y < rows && y < static_cast<int32_t>(rowsTopFirst.size()); ++y) {
        // With height 2, row 0 is stored at index 1 and row 1 at index 0; a negative height keeps
        // the given order.
        const int32_t stored = height < 0 ? y : rows - 1 - y;
        std::memcpy(pixels + stored * rowBytes, rowsTopFirst[y].data(), std::min(rowBytes, rowsTopFirst[y].size()));
    }
    return dib;
}

}  // namespace fixtures
