// The 16-bit surface: layout in both row orders, the context's use count,
// references and the dirty rectangle.
#include <gtest/gtest.h>

#include <climits>

#include "Surface16TestUtil.h"

namespace {

TEST(Surface16, TheBackBufferLayout) {
    Surface16 s;
    ASSERT_EQ(s.Init(800, 600, 16), 1);
    EXPECT_EQ(s.Width(), 800);
    EXPECT_EQ(s.Height(), 600);
    // A bottom-up surface has a negative pitch: 800 pixels of 2 bytes make 1600, and the next row
    // down lies that far back in memory.
    EXPECT_EQ(s.Pitch(), -1600);
    EXPECT_TRUE(RectEqual(s.bounds, RECT{0, 0, 800, 600}));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(s.PixelAddress(0, 0)), s.Bits() + 599 * 1600) << "the last row in memory";
    // The bottom row comes first in memory, so pixel 5 of it is 5 * 2 = 10 bytes from the start.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(s.PixelAddress(5, 599)), s.Bits() + 10);
    const BITMAPINFOHEADER* h = s.Header();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->biSize, 40u);
    EXPECT_EQ(h->biWidth, 800);
    // A positive height in a DIB header means bottom-up rows.
    EXPECT_EQ(h->biHeight, 600);
    EXPECT_EQ(h->biPlanes, 1);
    EXPECT_EQ(h->biBitCount, 16);
    EXPECT_EQ(h->biCompression, BI_RGB);
    EXPECT_EQ(h->biSizeImage + h->biClrUsed + h->biClrImportant, 0u);
    EXPECT_EQ(h->biXPelsPerMeter | h->biYPelsPerMeter, 0);
}

TEST(Surface16, TopDownRowsOfAnOddWidthArePadded) {
    DibSection16 s;
    ASSERT_EQ(s.Create(3, -2, 16), 1);
    // Three pixels take 6 bytes, and DIB rows are padded to a multiple of 4, hence 8. Pixel (2, 1)
    // is then at 8 + 4 = 12.
    EXPECT_EQ(s.Pitch(), 8);
    EXPECT_EQ(s.Height(), 2);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(s.PixelAddress(2, 1)), s.Bits() + 12);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(s.PixelAddress(0, 0)), s.Bits());
}

TEST(Surface16, ANewSurfaceHasEmptyRectanglesAndOneReference) {
    Surface16 s;
    EXPECT_EQ(s.refCount, 1);
    EXPECT_TRUE(RectEqual(s.dirty, RECT{0, 0, 0, 0}));
    EXPECT_TRUE(RectEqual(s.clip, RECT{0, 0, 0, 0}));
    EXPECT_TRUE(RectEqual(s.bounds, RECT{0, 0, 0, 0}));
    // The OR is 0 only if all three values are.
    EXPECT_EQ(s.Width() | s.Height() | s.Pitch(), 0);
    EXPECT_EQ(s.PixelAddress(0, 0), nullptr);
    EXPECT_EQ(s.GetDC(), nullptr);
    EXPECT_EQ(s.ReleaseDC(), 0);
}

TEST(Surface16, TheDirtyRectangleGrowsInsideTheBounds) {
    struct Case {
        const char* name;
        RECT before;
        bool whole;  // null instead of a rectangle
        RECT add, after;
    };
    // The union may cover area that neither rectangle had. The empty rectangle has no width but a
    // height of 50; taking its corners into the union would wrongly pull the left and top edges to
    // 0. In the last case right minus left doesn't fit in 32 bits, so the cut to the bounds can't
    // rely on widths.
    const Case cases[] = {
        {"cut to the bounds", {0, 0, 0, 0}, false, {790, 590, 900, 700}, {790, 590, 800, 600}},
        {"the union", {10, 10, 20, 20}, false, {30, 5, 40, 12}, {10, 5, 40, 20}},
        {"an empty rectangle takes no part", {10, 10, 20, 20}, false, {0, 0, 0, 50}, {10, 10, 20, 20}},
        {"a rectangle outside adds nothing", {0, 0, 0, 0}, false, {900, 900, 950, 950}, {0, 0, 0, 0}},
        {"null marks everything", {10, 10, 20, 20}, true, {}, {0, 0, 800, 600}},
        {"at the limits of 32 bits", {0, 0, 0, 0}, false, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        Surface16 s;
        ASSERT_EQ(s.Init(800, 600, 16), 1);
        // Set after Init, so that the case's starting rectangle is what AddDirtyRect meets.
        s.dirty = c.before;
        s.AddDirtyRect(c.whole ? nullptr : &c.add);
        EXPECT_TRUE(RectEqual(s.dirty, c.after)) << c.name << ": " << RectText(s.dirty);
    }
}

TEST(Surface16, TheContextIsCountedAndShowsThePixels) {
    Surface16 s;
    ASSERT_EQ(s.Init(7, 5, 16), 1);
    DibView* first = s.GetDC();
    ASSERT_NE(first, nullptr);
    // A second request gives the same view and only raises the count, so each GetDC needs its own
    // ReleaseDC.
    EXPECT_EQ(s.GetDC(), first);
    EXPECT_EQ(s.DcUses(), 2);
    EXPECT_EQ(first->Width(), 7);
    EXPECT_EQ(first->Height(), 5);
    EXPECT_EQ(first->BitCount(), 16);
    EXPECT_EQ(first->TopRow(), reinterpret_cast<uint8_t*>(s.PixelAddress(0, 0)));
    EXPECT_EQ(first->Stride(), s.Pitch());
    EXPECT_EQ(s.ReleaseDC(), 1);
    EXPECT_TRUE(first->Attached()) << "still open after the first release";
    EXPECT_EQ(s.ReleaseDC(), 0);
    EXPECT_FALSE(first->Attached());
    // An extra release must leave the count at 0 rather than take it below.
    EXPECT_EQ(s.ReleaseDC(), 0) << "nothing open";
}

TEST(Surface16, ASecondCreateReplacesThePixelsAndKeepsTheContextOpen) {
    Surface16 s;
    ASSERT_EQ(s.Init(4, 4, 16), 1);
    DibView* dc = s.GetDC();
    ASSERT_NE(dc, nullptr);
    // Called while the context is in use: the count stays at 1 and the pointer already handed out
    // now shows the new pixels. The negative height makes the new surface top-down, so its top row
    // is the start of its memory.
    ASSERT_EQ(s.Init(10, -3, 16), 1);
    EXPECT_TRUE(RectEqual(s.bounds, RECT{0, 0, 10, 3}));
    EXPECT_EQ(s.Pitch(), 20);
    EXPECT_EQ(s.DcUses(), 1);
    EXPECT_EQ(dc->Width(), 10);
    EXPECT_EQ(dc->TopRow(), s.Bits());
    // A failed one leaves nothing to draw into or through.
    EXPECT_EQ(s.Init(0, 3, 16), 0);
    EXPECT_EQ(s.DcUses(), 0);
    EXPECT_FALSE(dc->Attached());
    EXPECT_EQ(s.Bits(), nullptr);
}

// Counts its own deletion.
struct CountedSurface : Surface16 {
    explicit CountedSurface(int* deleted) : deleted_(deleted) {}
    // Release deletes the object from within the base class, so this count depends on the base's
    // virtual destructor. The counter must outlive the surface.
    ~CountedSurface() override { ++*deleted_; }
    int* deleted_;
};

TEST(Surface16, TheLastReleaseDeletes) {
    int deleted = 0;
    // The surface has to come from new, because the last Release deletes it. It starts with one
    // reference, so AddRef gives 2.
    auto* s = new CountedSurface(&deleted);
    EXPECT_EQ(s->AddRef(), 2);
    EXPECT_EQ(s->Release(), 1);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(s->Release(), 0);
    EXPECT_EQ(deleted, 1);

    auto* zero = new CountedSurface(&deleted);
    zero->refCount = 0;
    EXPECT_EQ(zero->Release(), 0);
    EXPECT_EQ(deleted, 1) << "a count of 0 does nothing";
    // Release left this one alone, so the test must delete it itself.
    delete zero;
}

}  // namespace
