/*
 * Feeds the TIFF decoder small pictures and checks the DIB it returns, or that it returns none.
 * Valid and unsupported layouts come from libtiff's writer, while absent tags and contradictory
 * sizes come from the byte-by-byte builder, which checks nothing. Expected colour pixels are
 * worked out by hand in B, G, R order, with rows padded to 4 bytes. A recorder takes the debug
 * output during each test, and the two tables of bad pictures clear it before each case to see
 * that the refusal was logged.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>

#include "draw/decode/TiffDecoder.h"
#include "host/DebugSink.h"
#include "host/headless/CaptureDebugSink.h"
#include "tools/fixtures/PictureFixtures.h"

namespace {

using fixtures::MakeRawTiff;
using fixtures::MakeTiff;
using fixtures::RawTag;
using fixtures::RawTiffTags;
using fixtures::TiffPicture;

class TiffDecoderTest : public ::testing::Test {
protected:
    // The guard holds a pointer to sink, so sink must be declared before it and destroyed after
    // it.
    host::CaptureDebugSink sink;
    host::ScopedDebugSink sinkGuard{&sink};

    PackedDib Decode(const std::string& data) { return DecodeTiff(data.data(), data.size()); }
};

// Copies the first n bytes of row y, counted from the top of a bottom-up DIB. Padding can be
// included, but n must not pass the stride: for 24 bits and width 3 that is 12.
std::vector<uint8_t> RowOf(const PackedDib& dib, int y, size_t n) {
    const size_t rowBytes = DibRowBytes(dib.Header()->biWidth, dib.Header()->biBitCount);
    const uint8_t* row = dib.Bits() + (dib.Header()->biHeight - 1 - y) * rowBytes;
    return std::vector<uint8_t>(row, row + n);
}

TEST_F(TiffDecoderTest, RgbOfWidthThreeHasPaddedBgrRows) {
    TiffPicture pic;
    pic.width = 3;
    pic.height = 2;
    pic.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW}) {
        SCOPED_TRACE(compression);
        pic.compression = compression;
        PackedDib dib = Decode(MakeTiff(pic));
        ASSERT_TRUE(dib);
        EXPECT_EQ(dib.Header()->biBitCount, 24);
        EXPECT_EQ(dib.Header()->biHeight, 2);
        // MakeTiff sets no resolution, so this value is the decoder's own.
        EXPECT_EQ(dib.Header()->biXPelsPerMeter, 2834);
        EXPECT_EQ(dib.Header()->biSizeImage, 24u);
        EXPECT_EQ(dib.Size(), 40u + 24);
        EXPECT_EQ(RowOf(dib, 0, 12), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0}));
        EXPECT_EQ(RowOf(dib, 1, 3), (std::vector<uint8_t>{12, 11, 10}));
    }
}

TEST_F(TiffDecoderTest, RgbaKeepsAlphaWithRedAndBlueSwapped) {
    TiffPicture pic;
    pic.width = 2;
    pic.height = 3;
    pic.samples = 4;
    pic.rowsPerStrip = 2;  // two strips, the last one short
    // Values run from 0 to 230 in steps of 10, so each byte tells its position. Row 2 starts at
    // byte 16: 160, 170, 180, 190 becomes 180, 170, 160, 190.
    for (uint8_t i = 0; i < 24; ++i) pic.pixels.push_back(static_cast<uint8_t>(10 * i));
    PackedDib dib = Decode(MakeTiff(pic));
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib.Header()->biBitCount, 32);
    EXPECT_EQ(RowOf(dib, 0, 8), (std::vector<uint8_t>{20, 10, 0, 30, 60, 50, 40, 70}));
    EXPECT_EQ(RowOf(dib, 2, 4), (std::vector<uint8_t>{180, 170, 160, 190}));
}

TEST_F(TiffDecoderTest, PaletteDepthDecidesHowEntriesAreRead) {
    TiffPicture pic;
    pic.width = 2;
    pic.height = 1;
    pic.samples = 1;
    pic.photometric = PHOTOMETRIC_PALETTE;
    pic.pixels = {0, 255};
    pic.red.assign(256, 0x12);
    pic.green.assign(256, 0x34);
    pic.blue.assign(256, 0x56);
    // The largest entry that still counts as 8-bit; one more and the whole map would be scaled.
    pic.red[255] = 0xFF;
    {
        SCOPED_TRACE("all entries below 256: taken as 8-bit values");
        PackedDib dib = Decode(MakeTiff(pic));
        ASSERT_TRUE(dib);
        EXPECT_EQ(dib.Header()->biBitCount, 8);
        const RGBQUAD* t = ColorTable(dib.Info());
        EXPECT_EQ(t[0].rgbRed, 0x12);
        EXPECT_EQ(t[0].rgbGreen, 0x34);
        EXPECT_EQ(t[0].rgbBlue, 0x56);
        EXPECT_EQ(t[255].rgbRed, 0xFF);
        EXPECT_EQ(RowOf(dib, 0, 2), (std::vector<uint8_t>{0, 255}));
    }
    {
        SCOPED_TRACE("one entry of 256 or more: all scaled from 16 bits");
        // A single large entry switches all three channels to 16-bit scaling. 0x8000 becomes 32768
        // * 255 / 65535 = 127, and 0x12 becomes 18 * 255 / 65535 = 0.
        pic.red[255] = 0xFFFF;
        pic.green[0] = 0x8000;
        PackedDib dib = Decode(MakeTiff(pic));
        ASSERT_TRUE(dib);
        const RGBQUAD* t = ColorTable(dib.Info());
        EXPECT_EQ(t[255].rgbRed, 255);
        EXPECT_EQ(t[0].rgbGreen, 0x8000 * 255 / 65535);
        EXPECT_EQ(t[0].rgbRed, 0);  // 0x12 of 65535 is almost nothing
    }
}

TEST_F(TiffDecoderTest, GreyGetsARamp) {
    TiffPicture pic;
    pic.width = 3;
    pic.height = 1;
    pic.samples = 1;
    pic.pixels = {0, 7, 200};
    for (uint16_t photometric : {PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_MINISWHITE}) {
        pic.photometric = photometric;
        PackedDib dib = Decode(MakeTiff(pic));
        ASSERT_TRUE(dib);
        EXPECT_EQ(dib.Header()->biBitCount, 8);
        const RGBQUAD* t = ColorTable(dib.Info());
        // Min-is-white reverses the ramp, 255 - 7 = 248, and leaves the pixel bytes alone, so the
        // inversion lives in the colour table only.
        const uint8_t seven = photometric == PHOTOMETRIC_MINISBLACK ? 7 : 248;
        EXPECT_EQ(t[7].rgbRed, seven);
        EXPECT_EQ(t[7].rgbBlue, seven);
        EXPECT_EQ(RowOf(dib, 0, 3), (std::vector<uint8_t>{0, 7, 200}));
    }
}

TEST_F(TiffDecoderTest, RowsPerStripMissingMeansOneStrip) {
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2 x 2 RGB
    // The 0 leaves tag 278 out, and the one strip of 12 bytes then holds both rows.
    PackedDib whole = Decode(MakeRawTiff(pixels, RawTiffTags(2, 2, 3, 2, 0, 12)));
    ASSERT_TRUE(whole);
    EXPECT_EQ(RowOf(whole, 1, 6), (std::vector<uint8_t>{9, 8, 7, 12, 11, 10}));

    // One row per strip, two strips.
    std::vector<RawTag> tags = RawTiffTags(2, 2, 3, 2, 1, 6);
    // RawTiffTags describes one strip at offset 8. With 6 bytes a row the second strip starts at
    // 14, and offsets and byte counts need one value per strip.
    for (RawTag& t : tags) {
        if (t.tag == 273) t.values = {8, 14};
        if (t.tag == 279) t.values = {6, 6};
    }
    PackedDib strips = Decode(MakeRawTiff(pixels, tags));
    ASSERT_TRUE(strips);
    EXPECT_EQ(std::memcmp(strips.Data(), whole.Data(), whole.Size()), 0);
}

TEST_F(TiffDecoderTest, LayoutsThatCannotBeShownAreRefused) {
    struct Case {
        const char* name;
        TiffPicture pic;
    };
    auto base = [] {
        TiffPicture s;
        s.width = 4;
        s.height = 2;
        // 64 bytes, enough for 4 samples of 2 bytes each, so MakeTiff stays inside the buffer for
        // the variants below. Unchanged, this is a plain 8-bit RGB picture.
        s.pixels.assign(4 * 2 * 4 * 2, 0x40);
        return s;
    };
    std::vector<Case> cases;
    {
        TiffPicture s = base();
        s.bitsPerSample = 16;
        cases.push_back({"16 bits per sample", s});
    }
    {
        TiffPicture s = base();
        s.bitsPerSample = 4;
        s.samples = 1;
        s.photometric = PHOTOMETRIC_MINISBLACK;
        cases.push_back({"4 bits per sample", s});
    }
    {
        TiffPicture s = base();
        s.samples = 2;
        s.photometric = PHOTOMETRIC_MINISBLACK;
        cases.push_back({"two samples", s});
    }
    {
        TiffPicture s = base();
        s.separatePlanes = true;
        cases.push_back({"separate planes", s});
    }
    {
        TiffPicture s = base();
        s.tiled = true;
        cases.push_back({"tiled", s});
    }
    {
        TiffPicture s = base();
        s.samples = 4;
        s.photometric = PHOTOMETRIC_SEPARATED;
        cases.push_back({"CMYK", s});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.lines.clear();
        EXPECT_FALSE(Decode(MakeTiff(c.pic)));
        EXPECT_NE(sink.All().find("DecodeTiff"), std::string::npos) << sink.All();
    }
}

TEST_F(TiffDecoderTest, DamagedFilesGiveNothing) {
    const std::vector<uint8_t> pixels(2 * 2 * 3, 0x77);
    auto tags = [](uint32_t w, uint32_t h, uint32_t rps, uint32_t bytes) {
        return RawTiffTags(w, h, 3, 2, rps, bytes);
    };
    // Changes only tags already in the list. That is why the case with rows per strip 0 starts
    // from a list holding 2: passing 0 to RawTiffTags would leave the tag out, which is a valid
    // picture.
    auto withTag = [](std::vector<RawTag> t, uint16_t tag, std::vector<uint32_t> values) {
        for (RawTag& r : t)
            if (r.tag == tag) r.values = values;
        return t;
    };
    struct Case {
        const char* name;
        std::string data;
    };
    // With 12 pixel bytes in the file, the lying height claims 2 * 3 * 2000 = 12000. 0x10000
    // squared is 2^32, which wraps to 0 in 32 bits. The lone header points to a directory at
    // offset 8, exactly its own end.
    const Case cases[] = {
        {"empty", ""},
        {"header only", std::string("II*\0\x08\0\0\0", 8)},
        {"not a TIFF", "this is no picture at all"},
        {"zero width", MakeRawTiff(pixels, tags(0, 2, 2, 12))},
        {"zero height", MakeRawTiff(pixels, tags(2, 0, 2, 12))},
        {"huge width", MakeRawTiff(pixels, tags(20000, 2, 2, 12))},
        {"huge both", MakeRawTiff(pixels, tags(0x10000, 0x10000, 1, 12))},
        {"rows per strip 0", MakeRawTiff(pixels, withTag(tags(2, 2, 2, 12), 278, {0}))},
        {"strip past the end", MakeRawTiff(pixels, withTag(tags(2, 2, 2, 12), 273, {0x7FFFFFF0}))},
        {"compressed strip damaged", MakeRawTiff(pixels, withTag(tags(2, 2, 2, 5), 259, {5}))},
        {"lying height", MakeRawTiff(pixels, tags(2, 2000, 2000, 12000))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.lines.clear();
        // An exact-size copy, so that any read past the data is caught.
        std::vector<char> copy(c.data.begin(), c.data.end());
        EXPECT_FALSE(DecodeTiff(copy.data(), copy.size()));
        EXPECT_FALSE(sink.lines.empty());
    }
}

TEST_F(TiffDecoderTest, EveryTruncationFailsCleanly) {
    TiffPicture pic;
    pic.width = 3;
    pic.height = 3;
    pic.samples = 4;
    // Three strips make the offset and byte-count arrays longer than a directory entry can hold,
    // so cuts also fall among values stored outside the entries.
    pic.rowsPerStrip = 1;
    pic.compression = COMPRESSION_LZW;
    pic.pixels.assign(3 * 3 * 4, 0x3C);
    const std::string good = MakeTiff(pic);
    // Without this check the cuts could fail merely because the whole file does.
    ASSERT_TRUE(Decode(good));
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<char> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        PackedDib dib = DecodeTiff(cut.data(), cut.size());
        // libtiff writes the directory after the pixels: any cut loses part of it.
        EXPECT_FALSE(dib) << n;
    }
}

}  // namespace
