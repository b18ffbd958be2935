/*
 * Checks the PNG decoder by encoding small pictures with libpng and comparing the DIB's header,
 * colour table, size and pixel bytes with values worked out by hand. The fixture records debug
 * lines and message boxes, so the damage test can tell a libpng error, which shows a box, from a
 * rejected signature, which only logs. Valid pictures are also patched, cut or given an extra
 * chunk to reach the error and warning paths. The last test reads its picture from a directory
 * archive instead of a memory block.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>

#include "draw/decode/PngDecoder.h"
#include "foundation/Archive.h"
#include "foundation/ExceptionHandle.h"
#include "host/DebugSink.h"
#include "host/MessageBoxHost.h"
#include "host/headless/CaptureDebugSink.h"
#include "host/headless/ScriptedMessageBox.h"
#include "support/TestText.h"
#include "tools/fixtures/PictureFixtures.h"

namespace {

using fixtures::MakePng;
using fixtures::PngPicture;

// Every decode runs with the debug output and message boxes captured.
class PngDecoderTest : public ::testing::Test {
protected:
    // Each guard points at the recorder declared before it, so the recorder must be constructed
    // first and destroyed last; keep this member order.
    host::CaptureDebugSink sink;
    host::ScopedDebugSink sinkGuard{&sink};
    host::ScriptedMessageBox boxes;
    host::ScopedMessageBoxHost boxGuard{&boxes};

    PackedDib Decode(const std::string& data) { return DecodePng(data.data(), data.size()); }
};

// Row y (top first) of a bottom-up DIB.
const uint8_t* DibRow(const PackedDib& dib, int y) {
    const size_t rowBytes = DibRowBytes(dib.Header()->biWidth, dib.Header()->biBitCount);
    // Assumes a positive biHeight: with height 2, row 0 lies one full stride after Bits() and row
    // 1 at Bits() itself.
    return dib.Bits() + (dib.Header()->biHeight - 1 - y) * rowBytes;
}

// The four RGBQUAD bytes are B, G, R, reserved, so on a little-endian machine the value reads
// 0x00RRGGBB, and comparing it also checks that the reserved byte is zero.
uint32_t TableEntry(const PackedDib& dib, int i) {
    uint32_t v;
    std::memcpy(&v, ColorTable(dib.Info()) + i, 4);
    return v;
}

TEST_F(PngDecoderTest, TwoBitGreyBecomesEightBitsWithFourLevelRamp) {
    PngPicture pic;
    pic.width = 5;
    pic.height = 2;
    pic.colorType = PNG_COLOR_TYPE_GRAY;
    pic.bitDepth = 2;
    // Pixels 0 1 2 3 0 / 3 2 1 0 3, packed four to a byte, most significant first.
    pic.rows = {{0x1B, 0x00}, {0xE4, 0xC0}};
    PackedDib dib = Decode(MakePng(pic));
    ASSERT_TRUE(dib);
    const BITMAPINFOHEADER& h = *dib.Header();
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biHeight, 2);
    EXPECT_EQ(h.biClrUsed, 4u);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(TableEntry(dib, 0), 0x000000u);
    // Level v of the ramp is v * 255 / 3, so level 1 is 85, or 0x55.
    EXPECT_EQ(TableEntry(dib, 1), 0x555555u);
    EXPECT_EQ(TableEntry(dib, 2), 0xAAAAAAu);
    EXPECT_EQ(TableEntry(dib, 3), 0xFFFFFFu);
    // Header, four table entries of 4 bytes, and two rows of 5 bytes padded to 8.
    EXPECT_EQ(dib.Size(), 40u + 16 + 8 * 2);
    EXPECT_EQ(std::vector<uint8_t>(DibRow(dib, 0), DibRow(dib, 0) + 5), (std::vector<uint8_t>{0, 1, 2, 3, 0}));
    EXPECT_EQ(std::vector<uint8_t>(DibRow(dib, 1), DibRow(dib, 1) + 5), (std::vector<uint8_t>{3, 2, 1, 0, 3}));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PngDecoderTest, OneBitNinePixelsWideKeepsBitsInFourByteRows) {
    PngPicture pic;
    pic.width = 9;
    pic.height = 2;
    pic.colorType = PNG_COLOR_TYPE_GRAY;
    pic.bitDepth = 1;
    // Nine pixels take two bytes, the ninth being the top bit of the second. The DIB pads each row
    // to 4 bytes.
    pic.rows = {{0xA5, 0x80}, {0x0F, 0x00}};
    PackedDib dib = Decode(MakePng(pic));
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib.Header()->biBitCount, 1);
    EXPECT_EQ(dib.Header()->biClrUsed, 2u);
    EXPECT_EQ(TableEntry(dib, 0), 0u);
    EXPECT_EQ(TableEntry(dib, 1), 0xFFFFFFu);
    EXPECT_EQ(dib.Size(), 40u + 8 + 4 * 2);
    EXPECT_EQ(DibRow(dib, 0)[0], 0xA5);
    EXPECT_EQ(DibRow(dib, 0)[1], 0x80);
    EXPECT_EQ(DibRow(dib, 1)[0], 0x0F);
}

TEST_F(PngDecoderTest, PaletteWithoutTransparencyKeepsIndicesAndColours) {
    PngPicture pic;
    pic.width = 3;
    pic.height = 1;
    pic.colorType = PNG_COLOR_TYPE_PALETTE;
    pic.bitDepth = 8;
    pic.palette = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};  // red, green, blue as RGBQUAD B,G,R
    pic.rows = {{2, 0, 1}};
    PackedDib dib = Decode(MakePng(pic));
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib.Header()->biBitCount, 8);
    // The count is that of the PNG's palette, not the 256 an 8-bit index could address.
    EXPECT_EQ(dib.Header()->biClrUsed, 3u);
    EXPECT_EQ(TableEntry(dib, 0), 0xFF0000u);  // red in B, G, R, 0 order
    EXPECT_EQ(TableEntry(dib, 2), 0x0000FFu);
    EXPECT_EQ(DibRow(dib, 0)[0], 2);
    EXPECT_EQ(DibRow(dib, 0)[2], 1);
}

TEST_F(PngDecoderTest, FourBitPaletteStaysFourBits) {
    PngPicture pic;
    pic.width = 3;
    pic.height = 1;
    pic.colorType = PNG_COLOR_TYPE_PALETTE;
    pic.bitDepth = 4;
    pic.palette = std::vector<RGBQUAD>(16, RGBQUAD{1, 2, 3, 0});
    // Pixels 5, 10 and 15, high nibble first; the last nibble is filler. DIB rows use the same
    // nibble order, so the bytes pass unchanged.
    pic.rows = {{0x5A, 0xF0}};
    PackedDib dib = Decode(MakePng(pic));
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib.Header()->biBitCount, 4);
    EXPECT_EQ(dib.Header()->biClrUsed, 16u);
    EXPECT_EQ(DibRow(dib, 0)[0], 0x5A);
    EXPECT_EQ(DibRow(dib, 0)[1], 0xF0);
}

TEST_F(PngDecoderTest, PaletteWithTransparencyBecomesBgra) {
    PngPicture pic;
    pic.width = 2;
    pic.height = 1;
    pic.colorType = PNG_COLOR_TYPE_PALETTE;
    pic.bitDepth = 8;
    pic.palette = {{0x30, 0x20, 0x10, 0}, {0x60, 0x50, 0x40, 0}};
    pic.trns = true;
    pic.trnsAlpha = {0x80};  // entry 1 stays opaque
    pic.rows = {{0, 1}};
    PackedDib dib = Decode(MakePng(pic));
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib.Header()->biBitCount, 32);
    // The indices are replaced by the colours themselves, which leaves no colour table.
    EXPECT_EQ(dib.Header()->biClrUsed, 0u);
    const uint8_t* row = DibRow(dib, 0);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 8),
              (std::vector<uint8_t>{0x30, 0x20, 0x10, 0x80, 0x60, 0x50, 0x40, 0xFF}));
}

TEST_F(PngDecoderTest, SixteenBitRgbBecomesTwentyFourBitsWithPaddedRows) {
    PngPicture pic;
    pic.width = 3;
    pic.height = 2;
    pic.colorType = PNG_COLOR_TYPE_RGB;
    pic.bitDepth = 16;
    // Each channel big-endian 16 bits: the high byte survives.
    pic.rows = {{0x11, 0xFF, 0x22, 0xFF, 0x33, 0xFF, 0x44, 0, 0x55, 0, 0x66, 0, 0x77, 0, 0x88, 0, 0x99, 0},
                {0xAA, 0, 0xBB, 0, 0xCC, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0}};
    PackedDib dib = Decode(MakePng(pic));
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib.Header()->biBitCount, 24);
    // Three pixels of 3 bytes make 9, padded to 12.
    EXPECT_EQ(dib.Size(), 40u + 12 * 2);
    const uint8_t* row = DibRow(dib, 0);
    // The first red sample is 0x11FF. Scaling it with rounding would give 0x12, so the expected
    // 0x11 shows that the low byte is simply dropped.
    EXPECT_EQ(std::vector<uint8_t>(row, row + 9),
              (std::vector<uint8_t>{0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0x99, 0x88, 0x77}));
    EXPECT_EQ(DibRow(dib, 1)[0], 0xCC);
}

TEST_F(PngDecoderTest, AlphaKindsBecomeBgra) {
    struct Case {
        const char* name;
        int colorType;
        std::vector<uint8_t> row;
        bool trns;
        std::vector<uint8_t> expected;  // B, G, R, A of the two pixels
    };
    const Case cases[] = {
        {"rgba", PNG_COLOR_TYPE_RGBA, {1, 2, 3, 4, 5, 6, 7, 8}, false, {3, 2, 1, 4, 7, 6, 5, 8}},
        {"grey+alpha", PNG_COLOR_TYPE_GRAY_ALPHA, {9, 10, 11, 12}, false, {9, 9, 9, 10, 11, 11, 11, 12}},
        {"grey+tRNS", PNG_COLOR_TYPE_GRAY, {7, 8}, true, {7, 7, 7, 0, 8, 8, 8, 255}},
        {"rgb+tRNS", PNG_COLOR_TYPE_RGB, {7, 0, 0, 1, 2, 3}, true, {0, 0, 7, 0, 3, 2, 1, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngPicture pic;
        pic.width = 2;
        pic.height = 1;
        pic.colorType = c.colorType;
        pic.rows = {c.row};
        pic.trns = c.trns;
        // Only the cases with trns set write these. The pixel equal to the key gets alpha 0 and
        // the other one 255; for RGB the key is 7, 0, 0, as green and blue keep their defaults.
        pic.trnsGrey = 7;
        pic.trnsRed = 7;
        PackedDib dib = Decode(MakePng(pic));
        ASSERT_TRUE(dib);
        EXPECT_EQ(dib.Header()->biBitCount, 32);
        const uint8_t* row = DibRow(dib, 0);
        EXPECT_EQ(std::vector<uint8_t>(row, row + 8), c.expected);
    }
}

TEST_F(PngDecoderTest, InterlacedPictureDecodesLikePlainOne) {
    PngPicture pic;
    // Nine pixels a side put data in all seven Adam7 passes and run past one 8 x 8 block. Each
    // pixel has its own value, at most 8 * 16 + 8 = 136, so a misplaced one shows up.
    pic.width = 9;
    pic.height = 9;
    pic.colorType = PNG_COLOR_TYPE_GRAY;
    for (uint32_t y = 0; y < 9; ++y) {
        std::vector<uint8_t> r;
        for (uint32_t x = 0; x < 9; ++x) r.push_back(static_cast<uint8_t>(y * 16 + x));
        pic.rows.push_back(r);
    }
    PackedDib plain = Decode(MakePng(pic));
    pic.interlace = true;
    PackedDib interlaced = Decode(MakePng(pic));
    ASSERT_TRUE(plain);
    ASSERT_TRUE(interlaced);
    ASSERT_EQ(plain.Size(), interlaced.Size());
    EXPECT_EQ(std::memcmp(plain.Data(), interlaced.Data(), plain.Size()), 0);
    EXPECT_EQ(DibRow(plain, 8)[3], 8 * 16 + 3);
}

// A valid picture with its IHDR fields rewritten (and the chunk's CRC fixed).
std::string WithHeader(std::string png, uint32_t width, uint32_t height, uint8_t depth) {
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>(v >> (24 - 8 * i));
    };
    // The 8-byte signature, 4-byte length and 4-byte type put the IHDR data at 16: width, height,
    // then depth at 24.
    put32(16, width);
    put32(20, height);
    png[24] = static_cast<char>(depth);
    // The CRC covers the type and the 13 data bytes, 17 in all from offset 12. Left stale, it
    // would fail first and the changed fields would not be examined.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17));
    put32(29, crc);
    return png;
}

PngPicture SmallRgb() {
    PngPicture pic;
    pic.width = 4;
    pic.height = 4;
    pic.colorType = PNG_COLOR_TYPE_RGB;
    pic.rows.assign(4, std::vector<uint8_t>(12, 0x5A));
    return pic;
}

TEST_F(PngDecoderTest, DamagedPicturesGiveNothingAndSayWhy) {
    const std::string good = MakePng(SmallRgb());
    struct Case {
        const char* name;
        std::string data;
        bool libpngError;  // libpng raised an error (box), rather than the signature check
    };
    std::string badCrc = good;
    badCrc[40] ^= 0x55;  // inside the IDAT data
    // 33 bytes are the signature plus the 25-byte IHDR chunk. The last 12 are the empty IEND
    // chunk, so cutting 20 also takes the IDAT's CRC and the last 4 bytes of its data. The lying
    // height promises 400 rows over data for 4.
    const Case cases[] = {
        {"empty", "", false},
        {"not a PNG", "GIF89a and more bytes", false},
        {"signature only", good.substr(0, 8), true},
        {"header cut", good.substr(0, 20), true},
        {"no image data", good.substr(0, 33), true},
        {"data cut", good.substr(0, good.size() - 20), true},
        {"no end chunk", good.substr(0, good.size() - 12), true},
        {"zero width", WithHeader(good, 0, 4, 8), true},
        {"huge width", WithHeader(good, 20000, 4, 8), true},
        {"huge height", WithHeader(good, 4, 0x7FFFFFFF, 8), true},
        {"bad depth", WithHeader(good, 4, 4, 3), true},
        {"lying height", WithHeader(good, 4, 400, 8), true},
        {"bad CRC", badCrc, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorders last for the whole test, so they are emptied to make the counts those of
        // one case.
        sink.lines.clear();
        boxes.shown.clear();
        EXPECT_FALSE(Decode(c.data));
        EXPECT_FALSE(sink.lines.empty());
        if (c.libpngError) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].caption, "libpng error");
            EXPECT_NE(boxes.shown[0].text.find("\n\nOnMemory:\n"), std::string::npos);
            EXPECT_EQ(boxes.shown[0].flags, host::mb::IconStop);
        } else {
            EXPECT_TRUE(boxes.shown.empty());
        }
    }
}

TEST_F(PngDecoderTest, EveryTruncationFailsCleanly) {
    const std::string good = MakePng(SmallRgb());
    // Shows that the uncut picture decodes, so the failures below come from the cut alone. The
    // cuts range from 0 bytes, where data() may be null, to one byte short of the end.
    ASSERT_TRUE(Decode(good));
    for (size_t n = 0; n < good.size(); ++n) {
        // A copy of exactly n bytes, so that a read past the end is caught.
        std::vector<char> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(DecodePng(cut.data(), cut.size())) << n;
    }
}

TEST_F(PngDecoderTest, WarningsGoToTheDebugOutputOnly) {
    std::string png = MakePng(SmallRgb());
    // An ancillary chunk with a bad CRC is a warning: the picture still decodes.
    std::string chunk("\0\0\0\x04tEXtab\0c", 12);
    chunk += std::string("\xDE\xAD\xBE\xEF", 4);
    // Offset 33 is right behind IHDR. The chunk starts with a 4-byte length, the type and 4 data
    // bytes, 12 in all; that size is spelled out above because the literal contains zero bytes.
    png.insert(33, chunk);
    PackedDib dib = Decode(png);
    EXPECT_TRUE(dib);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_NE(sink.All().find("libpng warning"), std::string::npos);
}

TEST_F(PngDecoderTest, EntryOfAnArchiveIsLoadedAndDecoded) {
    testing_support::TempDir dir;
    testing_support::WriteFile(dir.File("pic.png"), MakePng(SmallRgb()));
    Archive* archive = OpenDirectoryArchive(dir.path().c_str());
    ASSERT_NE(archive, nullptr);
    // The file was stored as pic.png, so the lookup must ignore case.
    PackedDib dib = DecodePngEntry(archive, "PIC.PNG");
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib.Header()->biWidth, 4);
    // A missing entry throws, whereas damaged data given to DecodePng yields an empty DIB.
    EXPECT_THROW(DecodePngEntry(archive, "missing.png"), ExceptionHandle);
    CloseArchive(archive);
}

}  // namespace
