/*
 * Tests how a surface's Draw treats effect requests, by comparing it with a blitter called
 * directly and by checking the return value for 8-bit surfaces. Fill gives the surfaces and the
 * reference image their contents, so equal seeds and sizes start from equal pixels.
 */
#include <gtest/gtest.h>

#include "draw/jit/JitBlitter.h"
#include "draw/surface/DibSurface.h"
#include "jit/JitTestUtil.h"

using namespace jittest;

namespace {

// Overwrites every pixel of a 32-bit buffer; the buffer must already have its size, as the picture
// is made to fit it.
void Fill(PixelBuffer& b, uint32_t seed) {
    const PixelImage p = Picture(b.width, b.height, seed);
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) b.Pixel32(x, y) = p.Buffer().Pixel32(x, y);
}

// A surface hands effect requests, mirrored by the dispatch, to its own
// blitter: the result is the blitter's with the mirrored source rectangle.
TEST(JitSurface, DrawHandsEffectsToTheSurfacesBlitter) {
    DibSurface dst(32), src(32);
    ASSERT_TRUE(dst.Create(12, 9));
    ASSERT_TRUE(src.Create(7, 5));
    Fill(dst.Buffer(), 1);
    Fill(src.Buffer(), 2);
    PixelImage want(12, 9, 32);
    Fill(want.Buffer(), 1);

    DrawParams p;
    p.flags = DrawEffect | DrawOpacity | DrawMirrorX | DrawMirrorY | DrawGrayscale | DrawSourceAlpha | 4;
    p.opacity = 210;
    const RECT d{1, 2, 11, 9}, s{0, 0, 7, 5};
    ASSERT_EQ(dst.Draw(&d, &src, &s, &p), 1);

    JitBlitter blitter;
    // This is s with both pairs of edges swapped, which is what the two mirror flags in p ask of
    // Draw.
    const RECT mirrored{7, 5, 0, 0};
    ASSERT_EQ(blitter.Blit(want.Buffer(), &d, &src.Buffer(), &mirrored, &p), 1);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 12; ++x)
            ASSERT_EQ(Hex(dst.Buffer().Pixel32(x, y)), Hex(want.Buffer().Pixel32(x, y))) << x << "," << y;
}

// A return of 0 means refused. The last call uses the same parameters with 32 bits on both sides
// and succeeds, which shows that the depth causes the refusals and not the flags.
TEST(JitSurface, EightBitSurfacesAndSourcesRefuseEffects) {
    DibSurface grey(8), colour(32), src(32), mask(8);
    ASSERT_TRUE(grey.Create(4, 4));
    ASSERT_TRUE(colour.Create(4, 4));
    ASSERT_TRUE(src.Create(4, 4));
    ASSERT_TRUE(mask.Create(4, 4));
    DrawParams p;
    p.flags = DrawEffect;
    EXPECT_EQ(grey.Draw(nullptr, &src, nullptr, &p), 0);
    EXPECT_EQ(colour.Draw(nullptr, &mask, nullptr, &p), 0);
    EXPECT_EQ(colour.Draw(nullptr, &src, nullptr, &p), 1);
}

}  // namespace
