/*
 * Checks the rectangle arithmetic that keeps blits inside their surfaces. The clipping functions
 * change the destination and source rectangles in place and return whether anything is left to
 * draw, so a cut on one side must move the other side by the matching amount. Plain and mirrored
 * blits, stretched blits with fixed-point steps and the free function ClipBlitRects are covered by
 * tables of cases. A further test runs through many sizes, offsets and clips to show that a
 * stretch does not read outside its bounds.
 */
#include <gtest/gtest.h>

#include "draw/raster/PixelBuffer.h"
#include "draw/raster/RasterOps.h"

namespace {

// RECT has no equality operator of its own, so the four edges are compared one by one.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Show(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// A 10 x 8 destination with a clip and an origin, a 6 x 5 source.
TEST(Clip, BlitTable) {
    // The input dst is given before the origin is added, dstOut after it. A src with its edges
    // swapped asks for a mirrored blit, and srcOut comes back with the edges in ascending order.
    struct Case {
        const char* what;
        RECT clip;
        POINT origin;
        RECT dst, src;
        bool visible;
        RECT dstOut, srcOut;
    };
    // When mirrored, a cut on one side of the destination takes pixels from the opposite side of
    // the source. In "mirrored x, clipped left" the destination pixels 0 and 1 show source columns
    // 3 and 2; cutting them leaves columns 0 and 1, so srcOut runs from 0 to 2. Without mirroring,
    // "source past bounds" loses columns 6 and 7 of the source and so the last two destination
    // pixels.
    const Case cases[] = {
        {"inside", {0, 0, 10, 8}, {0, 0}, {1, 1, 4, 3}, {0, 0, 3, 2}, true, {1, 1, 4, 3}, {0, 0, 3, 2}},
        {"origin moves", {0, 0, 10, 8}, {2, 1}, {1, 1, 4, 3}, {0, 0, 3, 2}, true, {3, 2, 6, 4}, {0, 0, 3, 2}},
        {"left of clip", {2, 0, 10, 8}, {0, 0}, {0, 0, 4, 2}, {0, 0, 4, 2}, true, {2, 0, 4, 2}, {2, 0, 4, 2}},
        {"source past bounds", {0, 0, 10, 8}, {0, 0}, {0, 0, 4, 2}, {4, 0, 8, 2}, true, {0, 0, 2, 2}, {4, 0, 6, 2}},
        {"source before bounds", {0, 0, 10, 8}, {0, 0}, {0, 0, 4, 2}, {-1, -1, 3, 1}, true, {1, 1, 4, 2}, {0, 0, 3, 1}},
        {"mirrored x, clipped left",
         {2, 0, 10, 8},
         {0, 0},
         {0, 0, 4, 1},
         {4, 0, 0, 1},
         true,
         {2, 0, 4, 1},
         {0, 0, 2, 1}},
        {"mirrored x, source past bounds",
         {0, 0, 10, 8},
         {0, 0},
         {0, 0, 4, 1},
         {8, 0, 4, 1},
         true,
         {2, 0, 4, 1},
         {4, 0, 6, 1}},
        {"mirrored y, clipped bottom",
         {0, 0, 10, 3},
         {0, 0},
         {0, 1, 2, 4},
         {0, 3, 2, 0},
         true,
         {0, 1, 2, 3},
         {0, 1, 2, 3}},
        {"outside clip", {0, 0, 5, 5}, {0, 0}, {6, 0, 8, 2}, {0, 0, 2, 2}, false, {}, {}},
        {"below clip", {0, 0, 10, 4}, {0, 0}, {0, 5, 2, 7}, {0, 0, 2, 2}, false, {}, {}},
    };
    for (const Case& c : cases) {
        // A new image for each case, so that no clip or origin carries over.
        PixelImage image(10, 8, 32);
        PixelBuffer& b = image.Buffer();
        b.SetClip(&c.clip);
        b.originX = c.origin.x;
        b.originY = c.origin.y;
        RECT dst = c.dst, src = c.src;
        const RECT bounds{0, 0, 6, 5};
        const bool visible = b.ClipBlit(&dst, &src, &bounds);
        ASSERT_EQ(visible, c.visible) << c.what;
        // A blit that is not visible has no expected rectangles, so its outputs are not compared.
        if (!visible) continue;
        EXPECT_TRUE(Same(dst, c.dstOut)) << c.what << " dst " << Show(dst);
        EXPECT_TRUE(Same(src, c.srcOut)) << c.what << " src " << Show(src);
    }
}

TEST(Clip, RectAndSetClip) {
    PixelImage image(10, 8, 32);
    PixelBuffer& b = image.Buffer();
    // Larger than the image on each side; SetClip must cut it down to the image, because drawing
    // relies on the clip to stay within the pixels.
    const RECT big{-5, -5, 50, 50};
    b.SetClip(&big);
    EXPECT_TRUE(Same(b.clip, RECT{0, 0, 10, 8}));
    const RECT small{2, 2, 5, 5};
    b.SetClip(&small);
    // Starts at x 6, to the right of the clip, which ends before 5, so nothing is left.
    RECT outside{6, 0, 9, 2};
    EXPECT_FALSE(b.ClipRect(&outside));
    RECT partly{3, 3, 9, 4};
    EXPECT_TRUE(b.ClipRect(&partly));
    EXPECT_TRUE(Same(partly, RECT{3, 3, 5, 4}));
}

TEST(Clip, StretchSteps) {
    PixelImage image(20, 20, 32);
    PixelBuffer& b = image.Buffer();
    // 2 source pixels over 4 destination pixels: step 0.5.
    RECT dst{0, 0, 4, 4}, src{0, 0, 2, 2};
    const RECT bounds{0, 0, 2, 2};
    StretchStep step;
    ASSERT_TRUE(b.ClipStretchBlit(&dst, &src, &bounds, &step));
    // Steps have 32 fraction bits, so 2 / 4 = 0.5 is 0x80000000.
    EXPECT_EQ(step.xStep, 0x80000000ull);
    EXPECT_EQ(step.yStep, 0x80000000ull);
    EXPECT_EQ(step.xFraction, 0u);
    // Clipped on the left by 3 destination pixels: source starts 1.5 in.
    const RECT clip{3, 0, 20, 20};
    b.SetClip(&clip);
    // Set anew because the first call may have changed both rectangles. Three skipped pixels of
    // half a source pixel each make 1.5: the whole part goes to src.left and the half to
    // xFraction.
    dst = {0, 0, 4, 4}, src = {0, 0, 2, 2};
    ASSERT_TRUE(b.ClipStretchBlit(&dst, &src, &bounds, &step));
    EXPECT_EQ(dst.left, 3);
    EXPECT_EQ(src.left, 1);
    EXPECT_EQ(step.xFraction, 0x80000000u);
}

// Whatever the clipping, the last sample of every axis stays inside the bounds.
TEST(Clip, StretchNeverSamplesOutside) {
    PixelImage image(64, 64, 32);
    PixelBuffer& b = image.Buffer();
    for (int sw = 1; sw < 13; ++sw) {
        for (int dw = 1; dw < 30; dw += 3) {
            // The offsets put the source before, across and beyond the five columns of the bounds,
            // so both ends get cut.
            for (int off = -7; off < 8; off += 3) {
                for (int clipLeft = 0; clipLeft < 8; clipLeft += 3) {
                    const RECT clip{clipLeft, 0, 64, 64};
                    b.SetClip(&clip);
                    RECT dst{0, 0, dw, 1}, src{off, 0, off + sw, 1};
                    const RECT bounds{0, 0, 5, 1};
                    StretchStep step;
                    // Nothing is visible for this combination, so there is no sample to check.
                    if (!b.ClipStretchBlit(&dst, &src, &bounds, &step)) continue;
                    // Works out the source column of the last destination pixel: the start
                    // fraction plus one step for each pixel after the first, with the fraction
                    // bits shifted out. The cast makes the product 64 bits wide; in 32 bits the
                    // whole part of the step would be lost.
                    const uint64_t last =
                        src.left +
                        ((step.xFraction + static_cast<uint64_t>(dst.right - dst.left - 1) * step.xStep) >> 32);
                    ASSERT_GE(src.left, 0);
                    ASSERT_LT(last, 5u) << sw << " " << dw << " " << off << " " << clipLeft;
                }
            }
        }
    }
}

TEST(Clip, BlitRects) {
    struct Case {
        const char* what;
        RECT dst, src;
        bool hasDstClip;
        RECT dstClip;
        bool hasSrcClip;
        RECT srcClip;
        bool visible;
        RECT dstOut, srcOut;
    };
    // Without clips both rectangles shrink to the size they share: heights 6 and 3 become 3. A
    // destination clip that cuts 1 from the left and 2 from the top moves the source from 10,10 to
    // 11,12. The source clip works the other way: its left edge at 12 drops two columns, so the
    // destination starts at 2.
    const Case cases[] = {
        {"same height", {0, 0, 4, 6}, {0, 0, 4, 3}, false, {}, false, {}, true, {0, 0, 4, 3}, {0, 0, 4, 3}},
        {"destination clip",
         {0, 0, 4, 4},
         {10, 10, 14, 14},
         true,
         {1, 2, 3, 3},
         false,
         {},
         true,
         {1, 2, 3, 3},
         {11, 12, 13, 13}},
        {"source clip",
         {0, 0, 4, 4},
         {10, 10, 14, 14},
         false,
         {},
         true,
         {12, 0, 20, 11},
         true,
         {2, 0, 4, 1},
         {12, 10, 14, 11}},
        {"below its clip", {0, 10, 4, 12}, {0, 0, 4, 2}, true, {0, 0, 10, 8}, false, {}, false, {}, {}},
    };
    for (const Case& c : cases) {
        RECT dst = c.dst, src = c.src;
        // Either clip may be null, which means that side has no clip.
        const bool visible =
            ClipBlitRects(&dst, &src, c.hasDstClip ? &c.dstClip : nullptr, c.hasSrcClip ? &c.srcClip : nullptr);
        ASSERT_EQ(visible, c.visible) << c.what;
        if (!visible) continue;
        EXPECT_TRUE(Same(dst, c.dstOut)) << c.what << " " << Show(dst);
        EXPECT_TRUE(Same(src, c.srcOut)) << c.what << " " << Show(src);
    }
}

TEST(Clip, StretchTest) {
    const RECT d{0, 0, 4, 1};
    // Swapped edges still span 4 pixels, so a mirrored blit of equal size is not a stretch; a
    // width of 5 against 4 is.
    const RECT mirrored{4, 0, 0, 1};
    const RECT wider{0, 0, 5, 1};
    EXPECT_FALSE(IsStretched(&d, &mirrored));
    EXPECT_TRUE(IsStretched(&d, &wider));
}

}  // namespace
