/*
 * Checks how DIB blocks are built and measured, and how BMP file images are read when their
 * headers are sound or damaged. The file tests wrap a fixture's DIB block in a 14-byte file
 * header, alter some bytes, and see whether the readers locate the header and pixels or refuse.
 * Where a refusal must also be reported, a capturing debug sink is installed for the length of the
 * test and cleared before the calls being judged, so its lines belong to those calls. The tests
 * share no state. The header pointers they get lead into the caller's buffer, which must stay in
 * place meanwhile.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "draw/decode/BmpFile.h"
#include "draw/surface/DibView.h"
#include "draw/surface/PackedDib.h"
#include "foundation/LittleEndian.h"
#include "host/DebugSink.h"
#include "host/headless/CaptureDebugSink.h"
#include "tools/fixtures/PictureFixtures.h"

namespace {

// A BMP file image: file header, then the DIB of MakeDib.
std::vector<uint8_t> MakeBmp(const fixtures::TestDib& dib) {
    std::vector<uint8_t> file(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    const uint32_t size = static_cast<uint32_t>(14 + dib.block.size());
    // An 8-bit picture with 256 colours has its pixels at 14 + 40 + 1024 = 1078. The sum follows
    // the colour count the header claims, so tests whose block is laid out differently overwrite
    // bytes 10 to 13 afterwards.
    uint32_t offset = 14 + 40 + static_cast<uint32_t>(DibPaletteBytes(dib.block.data()));
    WriteLe32(&file[2], size);
    WriteLe32(&file[10], offset);
    file.insert(file.end(), dib.block.begin(), dib.block.end());
    return file;
}

TEST(CreatePackedDibTest, RoundsBitCountsAndFillsTheHeader) {
    struct Case {
        int32_t bits;
        uint16_t rounded;
        size_t size;  // of a 3 x 2 picture
    };
    // Sizes are header + colour table + rows, with rows padded to four bytes. At 1, 4 and 8 bits a
    // row of 3 pixels takes 4 bytes, so two rows take 8; at 24 bits 9 bytes become 12, and at 32
    // bits the row is 12 already, so both give 24. Bit counts between two depths go up to the next
    // one, and 48 comes down to 32.
    const Case cases[] = {
        {0, 1, 40 + 8 + 8},    {1, 1, 40 + 8 + 8},    {2, 4, 40 + 64 + 8}, {4, 4, 40 + 64 + 8},
        {5, 8, 40 + 1024 + 8}, {8, 8, 40 + 1024 + 8}, {16, 24, 40 + 24},   {24, 24, 40 + 24},
        {25, 32, 40 + 24},     {32, 32, 40 + 24},     {48, 32, 40 + 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        PackedDib dib = CreatePackedDib(3, 2, c.bits);
        ASSERT_TRUE(dib);
        const BITMAPINFOHEADER& h = *dib.Header();
        EXPECT_EQ(h.biBitCount, c.rounded);
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biHeight, 2);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biXPelsPerMeter, 2834);
        EXPECT_EQ(h.biYPelsPerMeter, 2834);
        EXPECT_EQ(h.biClrUsed, 0u);
        EXPECT_EQ(dib.Size(), c.size);
        EXPECT_EQ(h.biSizeImage, c.size - 40 - DibPaletteBytes(&h));
        EXPECT_EQ(dib.Bits(), dib.Data() + 40 + DibPaletteBytes(&h));
    }
    // A zero width, a negative height and a width of 16385 give an empty result, not a clamped
    // size.
    EXPECT_FALSE(CreatePackedDib(0, 2, 24));
    EXPECT_FALSE(CreatePackedDib(3, -2, 24));
    EXPECT_FALSE(CreatePackedDib(16385, 2, 24));
}

TEST(DibHelpersTest, ColorCountsAndPixelAddresses) {
    // The vector starts zeroed, so biClrUsed is 0 at first, which means the full 256 colours at 8
    // bits. With 40 + 1024 bytes the pixel address is exactly the end of the block; it is compared
    // but not read.
    std::vector<uint8_t> block(40 + 1024);
    BITMAPINFOHEADER& h = *reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    h.biSize = 40;
    h.biBitCount = 8;
    EXPECT_EQ(DibColorCount(&h), 256u);
    EXPECT_EQ(DibPaletteBytes(&h), 1024u);
    EXPECT_EQ(DibPixels(&h), block.data() + block.size());
    h.biClrUsed = 5;
    EXPECT_EQ(DibColorCount(&h), 5u);
    h.biBitCount = 24;
    h.biClrUsed = 0;
    EXPECT_EQ(DibColorCount(&h), 0u);
    // A lying count does not wrap the table size.
    h.biClrUsed = 0x40000001;
    // 0x40000001 entries of four bytes make 0x100000004; kept in 32 bits the size would come out
    // as 4 and look harmless.
    EXPECT_EQ(DibPaletteBytes(&h), 0x100000004ull);

    // The older 12-byte header has no colour count field, so 4 bits mean 16 colours, and its table
    // entries take three bytes: 16 * 3 = 48.
    BITMAPCOREHEADER core{12, 4, 4, 1, 4};
    EXPECT_EQ(DibColorCount(&core), 16u);
    EXPECT_EQ(DibPaletteBytes(&core), 48u);
}

TEST(DibHelpersTest, PackedDibBitsSkipsFileHeadersAndChecksTheSize) {
    fixtures::TestDib dib = fixtures::MakeDib(4, 2, 1, {{0x12}}, std::vector<uint32_t>(16, 0));
    std::vector<uint8_t> twice = MakeBmp(dib);
    twice.insert(twice.begin(), twice.begin(), twice.begin() + 14);  // two "BM" headers
    // Both file headers are stepped over, so the pixels come after 28 + 40 + 64 bytes.
    EXPECT_EQ(PackedDibBits(twice.data(), twice.size()), twice.data() + 28 + 40 + 64);
    EXPECT_EQ(*PackedDibBits(twice.data(), twice.size()), 0x12);
    EXPECT_EQ(PackedDibBits(dib.block.data(), dib.block.size()), dib.block.data() + 40 + 64);
    // One byte short of the 64-byte table, then one byte short of the header: either gives null
    // instead of an address past the data.
    EXPECT_EQ(PackedDibBits(dib.block.data(), 40 + 63), nullptr);
    EXPECT_EQ(PackedDibBits(dib.block.data(), 39), nullptr);
    // 16 bits and above: no table, whatever biClrUsed says.
    fixtures::TestDib deep = fixtures::MakeDib(24, 1, 1, {{1, 2, 3}}, std::vector<uint32_t>(3, 0));
    EXPECT_EQ(PackedDibBits(deep.block.data(), deep.block.size()), deep.block.data() + 40);
}

// A colour count near 2^32 once passed as a negative one and put the rows
// inside the header. Every reader of a header refuses an 8- or 4-bit picture
// with more colours than its bits can index, and counts the others right.
TEST(DibHeaderTest, ColourCountsAreBoundedByTheBitCount) {
    host::CaptureDebugSink sink;
    host::ScopedDebugSink guard(&sink);
    // Zero stands for the full table, 256 and 257 straddle the limit at 8 bits, and the large
    // values turn negative or sit at the edge when taken as signed: 0xFFFFFFF6 is -10. At 4 bits
    // 256 is already too many.
    const uint32_t counts[] = {0, 1, 256, 257, 0x7FFFFFFF, 0xFFFFFFF6, 0xFFFFFFFF};
    for (const int bits : {8, 4}) {
        const uint64_t full = uint64_t{1} << bits;
        for (const uint32_t used : counts) {
            SCOPED_TRACE(testing::Message() << bits << " bits, biClrUsed " << used);
            const uint64_t entries = used == 0 ? full : used;
            const bool sound = entries <= full;
            // The block holds the table the header claims, up to 257 entries:
            // a count just past the bits' reach is refused for itself, not for
            // running past the block.
            const size_t stored = static_cast<size_t>(std::min<uint64_t>(entries, 257));
            fixtures::TestDib dib = fixtures::MakeDib(bits, 2, 2, {}, std::vector<uint32_t>(stored, 0));
            // The claimed count is written after the block is built, so the header can claim far
            // more entries than the block stores.
            reinterpret_cast<BITMAPINFOHEADER*>(dib.block.data())->biClrUsed = used;
            const size_t rowsAt = 40 + 4 * stored;

            for (const DibColors reading : {DibColors::View, DibColors::Packed}) {
                DibLayout layout;
                // The parser returns null on success and a text naming the fault otherwise; the
                // layout is looked at only when there is no fault.
                const char* fault = ParseDibHeader(dib.block.data(), dib.block.size(), reading, layout);
                EXPECT_EQ(fault == nullptr, sound) << (fault ? fault : "");
                if (!fault) {
                    EXPECT_EQ(layout.colorCount, entries);
                    EXPECT_EQ(layout.tableEnd, rowsAt);
                }
            }
            DibView view;
            EXPECT_EQ(view.Attach(dib.Info(), dib.Size()), sound ? 1 : 0);
            if (sound) {
                EXPECT_EQ(view.Colors(), static_cast<int32_t>(entries));
                EXPECT_EQ(view.Pixels(), dib.block.data() + rowsAt);
            }
            std::vector<uint8_t> file = MakeBmp(dib);
            // MakeBmp computed the offset from the claimed count, which for a huge count is
            // meaningless. Pointing it at the real rows leaves the count as the thing to refuse.
            WriteLe32(&file[10], static_cast<uint32_t>(14 + rowsAt));
            sink.lines.clear();
            EXPECT_EQ(BmpInfoHeader(file.data(), file.size(), nullptr, nullptr) != nullptr, sound);
            // A refusal must leave a message and an accepted header must leave none.
            EXPECT_EQ(sink.lines.empty(), sound);
        }
    }
}

TEST(BmpFileTest, LocatesHeaderPixelsAndStride) {
    // Three 24-bit pixels take 9 bytes, padded to a stride of 12, so two rows make the 24 bytes of
    // biSizeImage. There is no colour table, which puts the pixels at 14 + 40 = 54.
    fixtures::TestDib dib = fixtures::MakeDib(24, 3, 2, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12}});
    std::vector<uint8_t> file = MakeBmp(dib);
    uint32_t offset = 0, stride = 0;
    BITMAPINFOHEADER* h = BmpInfoHeader(file.data(), file.size(), &offset, &stride);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(h), file.data() + 14);
    EXPECT_EQ(offset, 54u);
    EXPECT_EQ(stride, 12u);
    const uint32_t sizeImage = h->biSizeImage;  // a packed field at byte 34: read it by value
    EXPECT_EQ(sizeImage, 24u);

    DibSection section = CreateDibSectionFromBmp(file.data(), file.size());
    ASSERT_TRUE(section.bitmap);
    EXPECT_EQ(section.stride, 12u);
    EXPECT_EQ(section.pixels, section.bitmap.Bits());
    EXPECT_EQ(std::memcmp(section.pixels, file.data() + 54, 24), 0);
    EXPECT_TRUE(CreateBitmapFromBmp(file.data(), file.size(), false));
}

// Gives the damage functions access to the header inside the file image. The pointer is good only
// until the vector is resized.
BITMAPINFOHEADER* InfoOf(std::vector<uint8_t>& f) {
    return reinterpret_cast<BITMAPINFOHEADER*>(f.data() + 14);
}

TEST(BmpFileTest, DamagedFilesAreRefused) {
    host::CaptureDebugSink sink;
    host::ScopedDebugSink guard(&sink);
    const fixtures::TestDib dib = fixtures::MakeDib(8, 4, 4, {}, std::vector<uint32_t>(256, 0));
    struct Case {
        const char* name;
        void (*damage)(std::vector<uint8_t>&);
    };
    // The sound file is 14 + 40 + 1024 + 16 = 1094 bytes with its offset at 1078, or 0x436.
    // Setting byte 13 to 0x7F makes that 0x7F000436, and bytes 20 and 0 in place of 0x36 and 0x04
    // make it 20. A table of 0x40000000 entries takes 2^32 bytes, which would be zero in 32 bits.
    const Case cases[] = {
        {"too short", [](std::vector<uint8_t>& f) { f.resize(50); }},
        {"no BM", [](std::vector<uint8_t>& f) { f[0] = 'X'; }},
        {"rows cut", [](std::vector<uint8_t>& f) { f.pop_back(); }},
        {"offset past the end", [](std::vector<uint8_t>& f) { f[13] = 0x7F; }},
        {"offset inside the header",
         [](std::vector<uint8_t>& f) {
             f[10] = 20;
             f[11] = 0;
         }},
        {"table past the end", [](std::vector<uint8_t>& f) { InfoOf(f)->biClrUsed = 0x40000000; }},
        {"height too large", [](std::vector<uint8_t>& f) { InfoOf(f)->biHeight = 5000; }},
        {"width 0", [](std::vector<uint8_t>& f) { InfoOf(f)->biWidth = 0; }},
        {"header size", [](std::vector<uint8_t>& f) { InfoOf(f)->biSize = 100000; }},
        {"bit count", [](std::vector<uint8_t>& f) { InfoOf(f)->biBitCount = 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Damage changes the file in place, so a new one is made for each case and faults do not
        // add up.
        std::vector<uint8_t> file = MakeBmp(dib);
        c.damage(file);
        sink.lines.clear();
        EXPECT_EQ(BmpInfoHeader(file.data(), file.size(), nullptr, nullptr), nullptr);
        EXPECT_FALSE(CreateDibSectionFromBmp(file.data(), file.size()).bitmap);
        EXPECT_FALSE(sink.lines.empty());
    }
}

// A bit-field picture's three masks come after the header: the section keeps
// them, and a file too short to hold them is refused. Rows a section cannot
// hold (run-length coded, or masks on a depth that has none) make no section.
TEST(BmpFileTest, SectionsKeepTheMasksAndRefuseCompressedRows) {
    host::CaptureDebugSink sink;
    host::ScopedDebugSink guard(&sink);
    const std::vector<uint32_t> masks565 = {0xF800, 0x07E0, 0x001F};
    const std::vector<uint32_t> masks888 = {0xFF0000, 0x00FF00, 0x0000FF};
    constexpr uint32_t kRle8 = 1;
    struct Case {
        const char* name;
        fixtures::TestDib dib;
        size_t cut;           // bytes taken off the end of the file
        bool located;         // BmpInfoHeader finds the header
        uint32_t firstPixel;  // of the section's picture as 32 bits; 0: no section
    };
    // The first 16-bit pixel is 0xF800, all red, and becomes 0xFFFF0000 with full alpha. The
    // 32-bit pixel keeps its zero top byte. With 12 bytes cut, only 4 of the 12 mask bytes remain
    // after the header. In the last two cases the header is still located, yet no section is made.
    const Case cases[] = {
        {"16-bit masks", fixtures::MakeDib(16, 2, 1, {{0x00, 0xF8, 0xE0, 0x07}}, masks565, BI_BITFIELDS), 0, true,
         0xFFFF0000},
        {"32-bit masks", fixtures::MakeDib(32, 1, 1, {{0x30, 0x20, 0x10, 0}}, masks888, BI_BITFIELDS), 0, true,
         0x00102030},
        {"masks cut off", fixtures::MakeDib(16, 2, 1, {{0, 0, 0, 0}}, masks565, BI_BITFIELDS), 12, false, 0},
        {"masks on 24 bits", fixtures::MakeDib(24, 1, 1, {{1, 2, 3}}, masks888, BI_BITFIELDS), 0, true, 0},
        {"run-length rows", fixtures::MakeDib(8, 4, 1, {{1, 2, 0, 0}}, std::vector<uint32_t>(256, 0), kRle8), 0, true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = MakeBmp(c.dib);
        const auto& h = *reinterpret_cast<const BITMAPINFOHEADER*>(c.dib.block.data());
        const size_t rows = DibRowBytes(h.biWidth, h.biBitCount);  // one row each
        // Counting back from the end puts the offset after the masks or table, whatever their
        // size: for the 16-bit case 14 + 56 - 4 = 66, which is 14 + 40 + 12.
        WriteLe32(&file[10], static_cast<uint32_t>(14 + c.dib.Size() - rows - c.cut));
        file.resize(file.size() - c.cut);
        EXPECT_EQ(BmpInfoHeader(file.data(), file.size(), nullptr, nullptr) != nullptr, c.located);
        DibSection section = CreateDibSectionFromBmp(file.data(), file.size());
        EXPECT_EQ(static_cast<bool>(section.bitmap), c.firstPixel != 0);
        if (!section.bitmap) continue;
        DibView view;
        ASSERT_EQ(view.Attach(section.bitmap.Info(), section.bitmap.Size()), 1);
        EXPECT_EQ(section.pixels, view.Pixels());
        // Converting to 32 bits lets pictures of different depths be compared through one value,
        // and proves that the masks kept in the section are usable.
        PackedDib target = CreatePackedDib(view.Width(), view.Height(), 32);
        DibView to;
        ASSERT_EQ(to.Attach(target.Info(), target.Size()), 1);
        ASSERT_EQ(to.ConvertFrom(0, 0, view, nullptr), 1);
        EXPECT_EQ(ReadLe32(to.Row(0)), c.firstPixel);
    }
}

}  // namespace
