/*
 * Checks how pictures are parsed, converted and loaded into device surfaces, and how lost surfaces
 * are filled again. MakeDib and MakeBmp build small pictures in memory; ParseDib and ParseBmpFile
 * turn them into a SurfaceDib view, which the RowLoad functions copy to a DeviceSurface. The later
 * tests go through surface_restore, where the kind of a SurfaceRecord selects a file, an archive
 * entry or a memory block as the source. A view points into the block it was parsed from, so that
 * block must outlive it. The tests delete the surfaces made for their records themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "draw/surface/DibSurface.h"
#include "draw/surface/DibView.h"
#include "foundation/Archive.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/LittleEndian.h"
#include "host/MessageBoxHost.h"
#include "host/headless/ScriptedMessageBox.h"
#include "platform/SurfaceTable.h"
#include "support/TestText.h"

namespace {

// A packed DIB: header, colour table, bottom-up rows padded to 4 bytes.
std::vector<uint8_t> MakeDib(int w, int h, int bpp, const std::vector<uint8_t>& rowsBottomUp, int colours = 0) {
    // Rounds a row up to whole 32-bit units. Three pixels of 8 bits are 24 bits, (24 + 31) / 32 is
    // 1, so the stride is 4 bytes; two pixels of 24 bits give 79 / 32 = 2 units, or 8 bytes.
    int stride = ((w * bpp + 31) / 32) * 4;
    std::vector<uint8_t> v(40 + static_cast<size_t>(colours) * 4 + static_cast<size_t>(stride) * h, 0);
    // Fills the BITMAPINFOHEADER by byte offset: its size, the width, the height, one plane at 12,
    // the bit count at 14 and the number of colours at 32. The positive height marks the rows as
    // bottom-up.
    WriteLe32(&v[0], 40);
    WriteLe32(&v[4], static_cast<uint32_t>(w));
    WriteLe32(&v[8], static_cast<uint32_t>(h));
    v[12] = 1;
    v[14] = static_cast<uint8_t>(bpp);
    WriteLe32(&v[32], static_cast<uint32_t>(colours));
    for (int i = 0; i < colours; ++i) {
        // The three channels of an entry differ by one, so a swapped channel shows in the tests.
        // The casts wrap above 255: entry 255 has green 0 and red 1.
        v[40 + 4 * i] = static_cast<uint8_t>(i);          // blue
        v[40 + 4 * i + 1] = static_cast<uint8_t>(i + 1);  // green
        v[40 + 4 * i + 2] = static_cast<uint8_t>(i + 2);  // red
    }
    // Missing row bytes stay zero and surplus ones are cut off, so a test may pass no rows when
    // the pixels do not matter.
    if (!rowsBottomUp.empty())
        std::memcpy(v.data() + 40 + colours * 4, rowsBottomUp.data(),
                    std::min(rowsBottomUp.size(), v.size() - 40 - colours * 4));
    return v;
}

// Puts the 14-byte file header in front of a packed DIB. The colour count must be the one the DIB
// was built with, because it sets the offset of the pixels at byte 10: with 4 colours that is 14 +
// 40 + 16 = 70.
std::vector<uint8_t> MakeBmp(const std::vector<uint8_t>& dib, int colours) {
    std::vector<uint8_t> v(14 + dib.size(), 0);
    v[0] = 'B';
    v[1] = 'M';
    WriteLe32(&v[2], static_cast<uint32_t>(14 + dib.size()));
    WriteLe32(&v[10], static_cast<uint32_t>(14 + 40 + colours * 4));
    std::copy(dib.begin(), dib.end(), v.begin() + 14);
    return v;
}

}  // namespace

// The drawing library's DibView and the table's own picture layout live in one
// program: each keeps its own constructor, and a picture loads the same both ways.
TEST(SurfaceTable, LoadsLikeTheSoftwareSurfaceBesideIt) {
    const DibView detached;
    EXPECT_FALSE(detached.Attached());
    EXPECT_EQ(detached.TopRow(), nullptr);
    EXPECT_EQ(detached.Stride(), 0);
    const SurfaceDib empty;
    EXPECT_EQ(empty.bits, nullptr);
    EXPECT_EQ(empty.colours, nullptr);
    EXPECT_EQ(empty.colourCount, 0);

    // Each row is two pixels of three bytes and two bytes of padding.
    auto dib = MakeDib(2, 2, 24, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0});
    DibSurface soft(32);
    ASSERT_EQ(soft.CreateFromDib(reinterpret_cast<const BITMAPINFO*>(dib.data()), dib.size()), 1);
    SurfaceDib view;
    ASSERT_TRUE(ParseDib(dib.data(), dib.size(), nullptr, view));
    host::DeviceSurface device(2, 2, 32);
    ASSERT_EQ(RowLoad24To32(&device, view), 0);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            uint32_t a, b;
            std::memcpy(&a, soft.View().Row(y) + 4 * x, 4);
            std::memcpy(&b, device.Pixels() + y * device.Pitch() + 4 * x, 4);
            // The top byte of the software surface is masked out, as the two sides need to agree
            // on colour alone. The device side is compared whole, so its top byte must be 0.
            EXPECT_EQ(a & 0x00FFFFFFu, b) << x << "," << y;
        }
    }
}

TEST(SurfaceTable, TwentyFourBitsBecomeThirtyTwo) {
    auto dib = MakeDib(1, 2, 24, {0x10, 0x20, 0x30, 0, 0xA, 0xB, 0xC, 0});
    SurfaceDib view;
    ASSERT_TRUE(ParseDib(dib.data(), dib.size(), nullptr, view));
    host::DeviceSurface s(1, 2, 32);
    ASSERT_EQ(RowLoad24To32(&s, view), 0);
    uint32_t top, bottom;
    std::memcpy(&top, s.Pixels(), 4);
    std::memcpy(&bottom, s.Pixels() + s.Pitch(), 4);
    // The bytes A, B, C are blue, green and red, and read as a little-endian number they give
    // 0x000C0B0A.
    EXPECT_EQ(top, 0x000C0B0Au) << "the last DIB row is the top line";
    EXPECT_EQ(bottom, 0x00302010u);
}

TEST(SurfaceTable, EightBitRowsUseAPaddedStride) {
    // The 0xEE bytes are padding. With an unpadded stride of 3 the top line would start on one of
    // them instead of on 4.
    auto dib = MakeDib(3, 2, 8, {1, 2, 3, 0xEE, 4, 5, 6, 0xEE}, 256);
    SurfaceDib view;
    ASSERT_TRUE(ParseDib(dib.data(), dib.size(), nullptr, view));
    EXPECT_EQ(view.stride, 4);
    host::DeviceSurface s(3, 2, 8);
    ASSERT_EQ(RowLoad8To8(&s, view), 0);
    EXPECT_EQ(s.Pixels()[0], 4);
    EXPECT_EQ(s.Pixels()[2], 6);
    EXPECT_EQ(s.Pixels()[s.Pitch()], 1);
}

TEST(SurfaceTable, PaletteFillFlagsTheSystemEntries) {
    auto dib = MakeDib(1, 1, 8, {0, 0, 0, 0}, 256);
    SurfaceDib view;
    ASSERT_TRUE(ParseDib(dib.data(), dib.size(), nullptr, view));
    PaletteEntry pal[256] = {};
    FillPaletteFromDib(view, pal, 0, 256);
    // The checks stand on both sides of each edge: 9 and 246 carry the flag, 10 and 245 do not.
    // Entry 20 was built with blue 20 and red 22, so it also shows that the channels are not
    // swapped.
    EXPECT_EQ(pal[9].flags, 0x40);
    EXPECT_EQ(pal[10].flags, 0);
    EXPECT_EQ(pal[245].flags, 0);
    EXPECT_EQ(pal[246].flags, 0x40);
    EXPECT_EQ(pal[255].flags, 0x40);
    EXPECT_EQ(pal[20].red, 22);
    EXPECT_EQ(pal[20].blue, 20);
}

TEST(SurfaceTable, DamagedPicturesAreRefused) {
    auto dib = MakeDib(4, 4, 24, {});
    SurfaceDib view;
    // A row of 4 pixels takes 12 bytes, so the picture needs 40 + 4 * 12 = 88 bytes, and 87 must
    // be refused.
    EXPECT_FALSE(ParseDib(dib.data(), dib.size() - 1, nullptr, view)) << "rows cut short";
    auto bad = dib;
    WriteLe32(&bad[4], 0);
    EXPECT_FALSE(ParseDib(bad.data(), bad.size(), nullptr, view)) << "no width";
    bad = dib;
    bad[14] = 7;
    EXPECT_FALSE(ParseDib(bad.data(), bad.size(), nullptr, view)) << "no such depth";
    // Shorter than the 40-byte header, so the size has to be checked before any field is read.
    EXPECT_FALSE(ParseDib(dib.data(), 20, nullptr, view));
    auto bmp = MakeBmp(dib, 0);
    EXPECT_TRUE(ParseBmpFile(bmp.data(), bmp.size(), view));
    bmp[0] = 'X';
    EXPECT_FALSE(ParseBmpFile(bmp.data(), bmp.size(), view));
}

// biClrUsed is an unsigned count: one near 2^32 once passed as a negative
// number, and the rows of a picture that claimed 0xFFFFFFFF colours started
// at byte 36, inside the header. No more colours than the bits can index.
TEST(SurfaceTable, ColourCountsAreBoundedByTheBitCount) {
    const uint32_t counts[] = {0, 1, 256, 257, 0x7FFFFFFF, 0xFFFFFFF6, 0xFFFFFFFF};
    for (const int bpp : {8, 4}) {
        const int full = 1 << bpp;
        for (const uint32_t used : counts) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, biClrUsed " << used);
            // Zero stands for a full table and is accepted. At 8 bits 256 passes and 257 fails; at
            // 4 bits the limit is 16, so 256 fails too.
            const bool sound = used <= static_cast<uint32_t>(full);
            // The block holds the table the header claims, up to 257 entries:
            // a count just past the bits' reach is refused for itself, not
            // for running past the block.
            const int entries = used == 0 ? full : static_cast<int>(std::min<uint32_t>(used, 257));
            auto dib = MakeDib(2, 2, bpp, {}, entries);
            // Written after MakeDib, because the claimed count may be far larger than the table
            // that was really built.
            WriteLe32(&dib[32], used);
            SurfaceDib view;
            EXPECT_EQ(ParseDib(dib.data(), dib.size(), nullptr, view), sound);
            auto bmp = MakeBmp(dib, entries);
            SurfaceDib file;
            EXPECT_EQ(ParseBmpFile(bmp.data(), bmp.size(), file), sound);
            if (sound) {
                EXPECT_EQ(view.colourCount, entries);
                // The view points into the caller's block right behind the colour table; the
                // pixels are not copied.
                EXPECT_EQ(view.bits, dib.data() + 40 + 4 * entries);
                EXPECT_EQ(file.colourCount, entries);
            }
        }
    }
}

TEST(SurfaceTable, RestoreFillsLostSurfacesAgain) {
    // The table is shared by the whole program, so the test starts from an empty one and leaves it
    // empty.
    ClearSurfaceTable();
    RestoreLostSurfaces();  // nothing to do on a cleared table

    auto dib = MakeDib(2, 1, 24, {1, 2, 3, 4, 5, 6, 0, 0});
    SurfaceRecord& r = SurfaceTable[5];
    // Kind 3 takes the picture from a DIB in memory, given by pointer and size. The block is read
    // again at each restore, so it must live as long as the record is used.
    r.kind = 3;
    r.source = dib.data();
    r.sourceSize = dib.size();
    // The record has no surface yet, so the call creates one, fills it and returns it.
    host::DeviceSurface* s = surface_restore(r);
    ASSERT_NE(s, nullptr);
    uint32_t px;
    std::memcpy(&px, s->Pixels() + 4, 4);
    EXPECT_EQ(px, 0x00060504u);

    // Stands in for the loss of the surface memory. The restore must both revive the surface and
    // copy the picture into it again.
    s->MarkLost();
    RestoreLostSurfaces();
    EXPECT_FALSE(s->IsLost());
    EXPECT_EQ(s->restores, 1);
    std::memcpy(&px, s->Pixels() + 4, 4);
    EXPECT_EQ(px, 0x00060504u) << "the picture was loaded again";
    // Deleted by the test, after which the table is cleared so that record 5 does not keep the old
    // pointer for a later restore.
    delete s;
    ClearSurfaceTable();
}

TEST(SurfaceTable, FileRecordsReadBmpAndOtherDepthsConvert) {
    testing_support::TempDir dir;
    auto dib = MakeDib(2, 1, 8, {1, 2, 0, 0}, 4);
    auto bmp = MakeBmp(dib, 4);
    testing_support::WriteFile(dir.File("pic.bmp"), std::string(bmp.begin(), bmp.end()));
    SurfaceRecord r;
    // Kind 1 reads a BMP file by its path. The record already has a surface, which is filled with
    // its depth kept, and the palette range from first over count entries is filled along with it.
    r.kind = 1;
    r.name = dir.File("pic.bmp");
    r.surface = new host::DeviceSurface(2, 1, 32);  // an 8-bit picture on a 32-bit surface
    PaletteEntry pal[256] = {};
    r.palette = pal;
    r.first = 0;
    r.count = 4;
    surface_restore(r);
    uint32_t px;
    std::memcpy(&px, r.surface->Pixels(), 4);
    EXPECT_EQ(px, 0x00030201u) << "colour 1 is blue 1, green 2, red 3";
    EXPECT_EQ(pal[2].green, 3);
    delete r.surface;

    SurfaceRecord missing;
    missing.kind = 1;
    missing.name = dir.File("none.bmp");
    EXPECT_THROW(surface_restore(missing), ExceptionHandle);
    // Entries of a data source: a missing one and one that is no PNG.
    testing_support::WriteFile(dir.File("bad.png"), "not a picture");
    Archive* source = OpenDirectoryArchive(dir.path().c_str());
    host::ScriptedMessageBox boxes;
    host::ScopedMessageBoxHost scopedBoxes(&boxes);
    for (const char* name : {"none.png", "bad.png"}) {
        SurfaceRecord entry;
        // Kind 2 looks the name up in the archive given as source, which therefore has to stay
        // open until the last restore.
        entry.kind = 2;
        entry.source = source;
        entry.name = name;
        // Caught by hand because the message is checked too: it must contain the entry's name. A
        // failed load must also leave the record without a surface.
        try {
            surface_restore(entry);
            ADD_FAILURE() << name;
        } catch (const ExceptionHandle& e) {
            EXPECT_NE(std::string(e.Message).find(name), std::string::npos) << e.Message;
        }
        EXPECT_EQ(entry.surface, nullptr);
    }
    SurfaceRecord bmpEntry;
    bmpEntry.kind = 2;
    bmpEntry.source = source;
    bmpEntry.name = "PIC.BMP";
    ASSERT_NE(surface_restore(bmpEntry), nullptr) << "entry names ignore ASCII case";
    // No surface was given, so the new one takes the depth of the picture, 8 bits.
    EXPECT_EQ(bmpEntry.surface->Bpp(), 8);
    delete bmpEntry.surface;
    CloseArchive(source);
}
