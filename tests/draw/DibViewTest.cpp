/*
 * Checks how a DibView reads a bitmap block (header, colour table or masks, then rows) and how one
 * picture is converted into another. The tests build blocks with MakeDib, attach views to them and
 * compare strides, addresses or pixel bytes with values worked out by hand. A view points into the
 * memory it was attached to, so the TestDib or pixel buffer has to stay alive and unmoved while
 * the view is read. Rows are mostly compared top first through Row(), so the stored direction
 * matters just where a test looks at the raw block.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "draw/surface/DibView.h"
#include "tools/fixtures/PictureFixtures.h"

namespace {

using fixtures::MakeDib;
using fixtures::TestDib;
using Rows = std::vector<std::vector<uint8_t>>;

// The bytes of a view's rows, top first, each cut to `bytes`.
Rows ReadRows(const DibView& v, size_t bytes) {
    // Row() takes care of the stride's sign, so bottom-up and top-down pictures read alike.
    // `bytes` must not exceed the length of a stored row, or the copy runs on into its neighbour.
    Rows out;
    for (int32_t y = 0; y < v.Height(); ++y) out.emplace_back(v.Row(y), v.Row(y) + bytes);
    return out;
}

// Rows are padded to a multiple of four bytes, and a positive height means bottom-up storage, seen
// as a negative stride. Three 24-bit pixels take 9 bytes, so the stride is -12; nine 1-bit pixels
// take 2 bytes, so it is -4; five 8-bit pixels at height -3 give +8.
TEST(DibViewTest, RowSizesAndDirection) {
    struct Case {
        int bits;
        int32_t width, height;
        int32_t stride;
    };
    const Case cases[] = {
        {24, 3, 2, -12}, {1, 9, 2, -4}, {4, 3, 1, -4}, {8, 5, -3, 8}, {16, 3, 1, -8}, {32, 2, -2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.width << " x " << c.height);
        // Indexed formats get a full table, 2 entries at 1 bit and 256 at 8 bits, and deeper ones
        // get none. The pixel address expected below is computed from this size.
        const std::vector<uint32_t> table(c.bits <= 8 ? 1u << c.bits : 0, 0);
        TestDib dib = MakeDib(c.bits, c.width, c.height, {}, table);
        DibView v;
        ASSERT_EQ(v.Attach(dib.Info(), dib.Size()), 1);
        EXPECT_EQ(v.Stride(), c.stride);
        EXPECT_EQ(v.Height(), std::abs(c.height));
        // The 40-byte header and four bytes per table entry come before the pixels: at 4 bits they
        // start at 40 + 4 * 16 = 104.
        EXPECT_EQ(v.Pixels(), dib.block.data() + 40 + 4 * table.size());
        // Bottom-up: the top row is the last one stored.
        const uint8_t* expectedTop = c.height > 0 ? v.Pixels() + (c.height - 1) * -c.stride : v.Pixels();
        // For the 24-bit 3 x 2 picture the top row starts (2 - 1) * 12 = 12 bytes into the pixels.
        // With a single row both directions give the same address.
        EXPECT_EQ(v.TopRow(), expectedTop);
    }
}

TEST(DibViewTest, ColorCountAndHeaderCheck) {
    // Just a header, with no table behind it, although it is passed on as a BITMAPINFO. Both
    // functions under test therefore have to answer from the header fields alone.
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    auto count = [&](uint16_t bits, uint32_t used, uint32_t compression) {
        h.biBitCount = bits;
        h.biClrUsed = used;
        h.biCompression = compression;
        return DibView::ColorCount(reinterpret_cast<BITMAPINFO*>(&h));
    };
    // A used count of 0 stands for the full table, 2 to the power of the bit count; any other
    // count is taken as it is, as the 7 below shows.
    EXPECT_EQ(count(1, 0, BI_RGB), 2u);
    EXPECT_EQ(count(4, 0, BI_RGB), 16u);
    EXPECT_EQ(count(8, 0, BI_RGB), 256u);
    EXPECT_EQ(count(8, 7, BI_RGB), 7u);
    // With bit fields the three channel masks count as entries too, so 32 bits with 2 colours used
    // gives 3 + 2 = 5.
    EXPECT_EQ(count(16, 0, BI_BITFIELDS), 3u);
    EXPECT_EQ(count(32, 2, BI_BITFIELDS), 5u);
    // At 24 bits the used count is ignored and no entry is expected.
    EXPECT_EQ(count(24, 9, BI_RGB), 0u);

    // Width and height in `h` are still zero here, and yet some headers must pass: this check does
    // not cover the dimensions. Refusing a zero size is left to Attach, which the next test
    // exercises.
    auto valid = [&](uint32_t size, uint16_t bits, uint32_t compression) {
        h.biSize = size;
        h.biBitCount = bits;
        h.biCompression = compression;
        return DibView::IsValidHeader(reinterpret_cast<BITMAPINFO*>(&h));
    };
    EXPECT_TRUE(valid(40, 24, BI_RGB));
    EXPECT_TRUE(valid(124, 16, BI_BITFIELDS));
    EXPECT_FALSE(valid(12, 24, BI_RGB));
    EXPECT_FALSE(valid(40, 2, BI_RGB));
    EXPECT_FALSE(valid(40, 8, 1));  // run-length coded
}

// The pointer leads into the block's own storage, so fetch it again after the block has been
// replaced or resized instead of keeping it.
BITMAPINFOHEADER* HeaderOf(TestDib& d) {
    return reinterpret_cast<BITMAPINFOHEADER*>(d.block.data());
}

TEST(DibViewTest, AttachRefusesHeadersThatLie) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*damage)(TestDib&);
        size_t cut;  // bytes taken away from the end
    };
    // Several values are picked for the arithmetic they provoke. A table of 0x40000000 entries of
    // four bytes is 2^32 bytes, which is 0 in 32-bit arithmetic and would seem to fit. INT32_MIN
    // has no positive counterpart, so a top-down height cannot simply be negated, and a width of
    // 0x7FFFFFFF overflows once multiplied by the bit count. The 200 colours need 800 bytes, far
    // more than the 16 entries and four short rows in the block.
    const Case cases[] = {
        {"rows cut off", [](TestDib&) {}, 1},
        {"header larger than block", [](TestDib& d) { HeaderOf(d)->biSize = 4000; }, 0},
        {"huge colour table", [](TestDib& d) { HeaderOf(d)->biClrUsed = 0x40000000; }, 0},
        {"colour table past block", [](TestDib& d) { HeaderOf(d)->biClrUsed = 200; }, 0},
        {"too many rows", [](TestDib& d) { HeaderOf(d)->biHeight = 300; }, 0},
        {"top-down too many rows", [](TestDib& d) { HeaderOf(d)->biHeight = -300; }, 0},
        {"zero width", [](TestDib& d) { HeaderOf(d)->biWidth = 0; }, 0},
        {"negative width", [](TestDib& d) { HeaderOf(d)->biWidth = -4; }, 0},
        {"zero height", [](TestDib& d) { HeaderOf(d)->biHeight = 0; }, 0},
        {"huge width", [](TestDib& d) { HeaderOf(d)->biWidth = 0x7FFFFFFF; }, 0},
        {"height INT_MIN", [](TestDib& d) { HeaderOf(d)->biHeight = INT32_MIN; }, 0},
        {"bit count 2", [](TestDib& d) { HeaderOf(d)->biBitCount = 2; }, 0},
        {"bit fields without masks", [](TestDib& d) { HeaderOf(d)->biCompression = BI_BITFIELDS; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDib dib = MakeDib(8, 4, 4, {}, std::vector<uint32_t>(16, 0));
        c.damage(dib);
        // The name is compared as a std::string because == on two char pointers would compare
        // addresses. This case needs a 16-bit picture, so the 8-bit one damaged above is thrown
        // away and a new one is built.
        if (c.name == std::string("bit fields without masks")) {
            // A 16-bit picture whose block ends right after the header.
            dib = MakeDib(16, 2, 1, {});
            // With the block cut to 40 bytes, the 12 bytes for the three masks would already lie
            // past its end.
            dib.block.resize(40);
            HeaderOf(dib)->biCompression = BI_BITFIELDS;
        }
        DibView v;
        // The cut lowers the size passed in, not the block itself, so the refusal has to come from
        // checking that number and not from the memory behind it.
        EXPECT_EQ(v.Attach(dib.Info(), dib.Size() - c.cut), 0);
        EXPECT_FALSE(v.Attached());
    }
}

// One conversion: a source of some format, converted into a zeroed
// destination at (dstX, 0), compared byte by byte.
struct ConvertCase {
    const char* name;
    int srcBits;
    int32_t srcWidth;
    Rows src;  // top first
    // Colour table entries as 0xRRGGBB, or the red, green and blue masks when srcCompression is
    // BI_BITFIELDS.
    std::vector<uint32_t> srcTable;
    int dstBits;
    int32_t dstWidth;
    int32_t dstX;
    // What ConvertFrom must return: 1 when done, also when clipping leaves nothing to copy, and 0
    // when the conversion is refused. A refused case also has to leave the destination bytes as
    // they were.
    int result;
    Rows expected;  // top first, the bytes compared of each row
    uint32_t srcCompression = BI_RGB;
    // Put into the destination's pixel bytes beforehand, so that a case can show which bits
    // survive. Three 1-bit pixels 010 written over 0xFF give 01011111, or 0x5F.
    uint8_t dstFill = 0;
};

TEST(DibViewTest, ConversionTable) {
    // Entry 1 has three different bytes, so a swapped channel order would show: 0x123456 must
    // arrive as 0x56, 0x34, 0x12, blue first.
    const std::vector<uint32_t> pal2 = {0x000000, 0x123456};
    const std::vector<uint32_t> pal16 = [] {
        std::vector<uint32_t> t(16);
        // Each entry is a grey whose channels repeat its index: entry 2 is 0x222222.
        for (uint32_t i = 0; i < 16; ++i) t[i] = i * 0x111111;
        return t;
    }();
    // Red, green and blue each have an entry of their own. Index 2 is pure red, which becomes
    // 0x7C00 in 5-5-5 and is stored as 0x00, 0x7C.
    const std::vector<uint32_t> pal4 = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
    const std::vector<uint32_t> masks565 = {0xF800, 0x07E0, 0x001F};
    // Red and blue are usable but green has no bits, and that alone must make the conversion fail.
    const std::vector<uint32_t> zeroMask = {0xF800, 0, 0x001F};
    // In 1->4 the bits 1001 of 0x90 become one nibble each, 0x10 and 0x01. Packed destinations
    // refuse an x inside a byte. The 9-bit red mask 0xFF80 has one bit more than a byte holds, so
    // a shift of 8 - 9 would be negative; its full value must still give 0xFF. For luma, red
    // weighs 0x4C857F / 2^24, about 0.299, so 255 becomes 76. The last case returns 1 although
    // 24->4 is otherwise refused: clipping to nothing comes before the format check.
    const ConvertCase cases[] = {
        // 1 bit
        {"1->1", 1, 9, {{0xA5, 0x80}}, pal2, 1, 16, 0, 1, {{0xA5, 0x80}}},
        {"1->1 unaligned x refused", 1, 9, {{0xA5, 0x80}}, pal2, 1, 16, 3, 0, {{0, 0}}},
        {"1->1 keeps outside bits", 1, 3, {{0x40}}, pal2, 1, 8, 0, 1, {{0x5F}}, BI_RGB, 0xFF},
        {"1->4", 1, 4, {{0x90}}, pal2, 4, 4, 0, 1, {{0x10, 0x01}}},
        {"1->4 odd x refused", 1, 4, {{0x90}}, pal2, 4, 6, 1, 0, {{0, 0, 0}}},
        {"1->8", 1, 3, {{0xA0}}, pal2, 8, 3, 0, 1, {{1, 0, 1}}},
        {"1->24", 1, 2, {{0x40}}, pal2, 24, 2, 0, 1, {{0, 0, 0, 0x56, 0x34, 0x12}}},
        {"1->32", 1, 2, {{0x40}}, pal2, 32, 2, 0, 1, {{0, 0, 0, 0xFF, 0x56, 0x34, 0x12, 0xFF}}},
        {"1->16", 1, 1, {{0x80}}, {0, 0xFFFFFF}, 16, 1, 0, 1, {{0xFF, 0x7F}}},
        // 4 bits
        {"4->4", 4, 3, {{0x12, 0x30}}, pal16, 4, 4, 0, 1, {{0x12, 0x30}}},
        {"4->4 odd x refused", 4, 2, {{0x12}}, pal16, 4, 4, 1, 0, {{0, 0}}},
        {"4->8", 4, 3, {{0x1F, 0x70}}, pal16, 8, 3, 0, 1, {{1, 15, 7}}},
        {"4->24", 4, 1, {{0x20}}, pal16, 24, 1, 0, 1, {{0x22, 0x22, 0x22}}},
        {"4->1 none", 4, 2, {{0x11}}, pal16, 1, 8, 0, 0, {{0}}},
        // 8 bits
        {"8->8", 8, 3, {{9, 8, 7}}, pal4, 8, 5, 2, 1, {{0, 0, 9, 8, 7}}},
        {"8->32", 8, 2, {{1, 3}}, pal4, 32, 2, 0, 1, {{0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}},
        {"8 index past table is black", 8, 2, {{2, 200}}, {0x010203}, 32, 2, 0, 1, {{0, 0, 0, 0xFF, 0, 0, 0, 0xFF}}},
        {"8->4 none", 8, 2, {{1, 2}}, pal4, 4, 2, 0, 0, {{0}}},
        {"8->16", 8, 1, {{2}}, pal4, 16, 1, 0, 1, {{0x00, 0x7C}}},
        // 16 bits
        {"555 white->32", 16, 1, {{0xFF, 0x7F}}, {}, 32, 1, 0, 1, {{0xFF, 0xFF, 0xFF, 0xFF}}},
        {"555 (1,1,1)->32", 16, 1, {{0x21, 0x04}}, {}, 32, 1, 0, 1, {{8, 8, 8, 0xFF}}},
        {"555->24", 16, 1, {{0x1F, 0x00}}, {}, 24, 1, 0, 1, {{0xFF, 0, 0}}},
        {"555->8 luma", 16, 1, {{0xFF, 0x7F}}, {}, 8, 1, 0, 1, {{0xFF}}},
        {"555->555 row copy", 16, 2, {{0x34, 0x12, 0x78, 0x56}}, {}, 16, 2, 0, 1, {{0x34, 0x12, 0x78, 0x56}}},
        {"565->32", 16, 1, {{0x00, 0xF8}}, masks565, 32, 1, 0, 1, {{0, 0, 0xFF, 0xFF}}, BI_BITFIELDS},
        {"565 green->555", 16, 1, {{0xE0, 0x07}}, masks565, 16, 1, 0, 1, {{0xE0, 0x03}}, BI_BITFIELDS},
        {"9-bit channel: no negative shift",
         16,
         1,
         {{0x80, 0xFF}},
         {0xFF80, 0x0070, 0x000F},
         32,
         1,
         0,
         1,
         {{0, 0, 0xFF, 0xFF}},
         BI_BITFIELDS},
        {"zero mask refused", 16, 1, {{0x00, 0xF8}}, zeroMask, 32, 1, 0, 0, {{0, 0, 0, 0}}, BI_BITFIELDS},
        {"16->4 none", 16, 1, {{0, 0}}, {}, 4, 2, 0, 0, {{0}}},
        // 24 bits
        {"24->24", 24, 2, {{1, 2, 3, 4, 5, 6}}, {}, 24, 2, 0, 1, {{1, 2, 3, 4, 5, 6}}},
        {"24->32", 24, 2, {{1, 2, 3, 4, 5, 6}}, {}, 32, 2, 0, 1, {{1, 2, 3, 0xFF, 4, 5, 6, 0xFF}}},
        {"24->8 luma of grey", 24, 2, {{77, 77, 77, 255, 255, 255}}, {}, 8, 2, 0, 1, {{77, 255}}},
        {"24->8 luma", 24, 1, {{0, 0, 255}}, {}, 8, 1, 0, 1, {{(0x4C857Fu * 255) >> 24}}},
        {"24->16", 24, 1, {{0xFF, 0x00, 0xFF}}, {}, 16, 1, 0, 1, {{0x1F, 0x7C}}},
        {"24->4 none", 24, 1, {{1, 2, 3}}, {}, 4, 2, 0, 0, {{0}}},
        {"24->1 none", 24, 1, {{1, 2, 3}}, {}, 1, 8, 0, 0, {{0}}},
        // 32 bits
        {"32->32 keeps alpha", 32, 1, {{1, 2, 3, 4}}, {}, 32, 1, 0, 1, {{1, 2, 3, 4}}},
        {"32->24 drops alpha", 32, 1, {{1, 2, 3, 4}}, {}, 24, 1, 0, 1, {{1, 2, 3}}},
        {"32->8 grey keeps value", 32, 2, {{9, 9, 9, 0, 200, 200, 200, 7}}, {}, 8, 2, 0, 1, {{9, 200}}},
        {"32->16", 32, 1, {{0, 0xFF, 0, 0}}, {}, 16, 1, 0, 1, {{0xE0, 0x03}}},
        // clipping
        {"cut at the right edge", 24, 3, {{1, 2, 3, 4, 5, 6, 7, 8, 9}}, {}, 24, 2, 1, 1, {{0, 0, 0, 1, 2, 3}}},
        {"outside: nothing to do", 24, 1, {{1, 2, 3}}, {}, 4, 2, 5, 1, {{0}}},
    };
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The row count is passed as a positive height, so source and destination are both stored
        // bottom-up while the tables above list their rows top first.
        TestDib src =
            MakeDib(c.srcBits, c.srcWidth, static_cast<int32_t>(c.src.size()), c.src, c.srcTable, c.srcCompression);
        const std::vector<uint32_t> dstTable(c.dstBits <= 8 ? 1u << c.dstBits : 0, 0);
        TestDib dst = MakeDib(c.dstBits, c.dstWidth, static_cast<int32_t>(c.expected.size()), {}, dstTable);
        // Fills just the pixel bytes. Overwriting the 40 header bytes or the table would spoil the
        // header Attach is about to check.
        std::memset(dst.block.data() + 40 + 4 * dstTable.size(), c.dstFill,
                    dst.block.size() - 40 - 4 * dstTable.size());
        DibView sv, dv;
        ASSERT_EQ(sv.Attach(src.Info(), src.Size()), 1);
        ASSERT_EQ(dv.Attach(dst.Info(), dst.Size()), 1);
        EXPECT_EQ(dv.ConvertFrom(c.dstX, 0, sv, nullptr), c.result);
        // As many bytes are compared as the first expected row lists, so row padding is left out.
        // Refused cases run through here too, which proves that nothing was written.
        EXPECT_EQ(ReadRows(dv, c.expected[0].size()), c.expected);
    }
}

TEST(DibViewTest, BottomUpIntoTopDownTurnsThePictureRightWayUp) {
    // Two pixels per row are padded to four bytes, so the source stores 5 6 0 0, 3 4 0 0, 1 2 0 0
    // after its header and 256 table entries (40 + 1024 bytes).
    TestDib src = MakeDib(8, 2, 3, {{1, 2}, {3, 4}, {5, 6}}, std::vector<uint32_t>(256, 0));
    // Stored bottom row first.
    EXPECT_EQ(src.block[40 + 1024], 5);
    TestDib dst = MakeDib(8, 2, -3, {}, std::vector<uint32_t>(256, 0));
    DibView sv, dv;
    ASSERT_TRUE(sv.Attach(src.Info(), src.Size()));
    ASSERT_TRUE(dv.Attach(dst.Info(), dst.Size()));
    ASSERT_EQ(dv.ConvertFrom(0, 0, sv, nullptr), 1);
    // Reads the raw block instead of going through Row(), which would give the same answer for
    // either direction. The 12 bytes are three rows of four, padding included.
    const uint8_t* stored = dst.block.data() + 40 + 1024;
    EXPECT_EQ(std::vector<uint8_t>(stored, stored + 12), (std::vector<uint8_t>{1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0, 0}));
}

TEST(DibViewTest, SourceRectanglePartlyOutsideIsCutWithTheDestination) {
    // The rectangle below spans three columns and four rows. Cut to the 3 x 3 source it keeps
    // columns 0 and 1 and rows 1 and 2, that is the pixels 4, 5, 7 and 8.
    TestDib src = MakeDib(8, 3, 3, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, std::vector<uint32_t>(256, 0));
    TestDib dst = MakeDib(8, 4, 4, {}, std::vector<uint32_t>(256, 0));
    DibView sv, dv;
    ASSERT_TRUE(sv.Attach(src.Info(), src.Size()));
    ASSERT_TRUE(dv.Attach(dst.Info(), dst.Size()));
    const RECT r{-1, 1, 2, 5};  // one column left of the source, two rows below it
    ASSERT_EQ(dv.ConvertFrom(0, 0, sv, &r), 1);
    // Source (0, 1) lands at destination (1, 0): the cut moves both.
    EXPECT_EQ(ReadRows(dv, 4), (Rows{{0, 4, 5, 0}, {0, 7, 8, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}));
}

TEST(DibViewTest, SeparatePixelsAreCheckedAgainstTheirSize) {
    TestDib header = MakeDib(32, 4, 4, {});
    // Leaves nothing but the header, so the pixels can come from the separate buffer alone.
    header.block.resize(40);
    std::vector<uint8_t> pixels(4 * 4 * 4);
    DibView v;
    // Four rows of four 4-byte pixels need 64 bytes; 63 must be refused and exactly 64 accepted.
    EXPECT_EQ(v.Attach(header.Info(), 40, pixels.data(), pixels.size() - 1), 0);
    EXPECT_EQ(v.Attach(header.Info(), 40, pixels.data(), pixels.size()), 1);
    // The view hands back the caller's own address: the pixels are borrowed, and the vector has to
    // outlive their use.
    EXPECT_EQ(v.Pixels(), pixels.data());
}

}  // namespace

// Every 16-bit value, flag bit included, read as 5-5-5: each channel widened
// to 8 bits with its top bits repeated, alpha opaque.
TEST(DibViewTest, Every555ValueInto32Bits) {
    // Lays the 65536 values out as a 256 x 256 picture: the high byte selects the row, the low
    // byte the column, and the low byte is stored first. Value 0x1234 sits in row 0x12 at bytes
    // 0x68 and 0x69, as 0x34, 0x12.
    Rows rows(256, std::vector<uint8_t>(512));
    for (uint32_t v = 0; v < 65536; ++v) {
        rows[v >> 8][2 * (v & 0xFF)] = static_cast<uint8_t>(v);
        rows[v >> 8][2 * (v & 0xFF) + 1] = static_cast<uint8_t>(v >> 8);
    }
    // 5-5-5 is what 16 bits mean without masks, so spelling out the same masks must give identical
    // pixels.
    for (uint32_t compression : {BI_RGB, BI_BITFIELDS}) {
        SCOPED_TRACE(compression);
        const std::vector<uint32_t> masks =
            compression == BI_BITFIELDS ? std::vector<uint32_t>{0x7C00, 0x03E0, 0x001F} : std::vector<uint32_t>{};
        TestDib src = MakeDib(16, 256, 256, rows, masks, compression);
        TestDib dst = MakeDib(32, 256, -256, {}, {});
        DibView sv, dv;
        ASSERT_EQ(sv.Attach(src.Info(), src.Size()), 1);
        ASSERT_EQ(dv.Attach(dst.Info(), dst.Size()), 1);
        ASSERT_EQ(dv.ConvertFrom(0, 0, sv, nullptr), 1);
        // Repeating the top three bits below the five makes the ends of the range meet: 0x1F
        // becomes 0xF8 | 0x07 = 0xFF, and 0x10 becomes 0x84. A bare shift would stop at 0xF8.
        auto widen = [](uint32_t c) { return (c << 3) | (c >> 2); };
        int wrong = 0;
        // Stops after five wrong values, since a broken conversion could otherwise report
        // thousands.
        for (uint32_t v = 0; v < 65536 && wrong < 5; ++v) {
            const uint8_t* p = dv.Row(static_cast<int32_t>(v >> 8)) + 4 * (v & 0xFF);
            // Bit 15 appears in none of the channels, so 0x8001 must give the same pixel as
            // 0x0001: 8, 0, 0, 0xFF.
            const uint8_t want[4] = {static_cast<uint8_t>(widen(v & 0x1F)),
                                     static_cast<uint8_t>(widen((v >> 5) & 0x1F)),
                                     static_cast<uint8_t>(widen((v >> 10) & 0x1F)), 0xFF};
            if (std::memcmp(p, want, 4) != 0) {
                ADD_FAILURE() << "value " << v;
                ++wrong;
            }
        }
    }
}
