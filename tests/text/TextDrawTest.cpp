/*
 * Checks how text is measured, turned into 8-bit coverage and composited, using a fake rasterizer
 * whose glyph shapes are known in advance. The DownsampleCoverage tests work on plain byte arrays;
 * the rest go through TextFont and DibSurface. Drawing leaves its coverage in the shared work
 * surface of GraphicsEnv, so a test must read that buffer before the next text overwrites it. The
 * glyph cache is shared as well, and both fixtures clear it before a test body runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw/fonts/GlyphCache.h"
#include "draw/fonts/TextFont.h"
#include "draw/fonts/TextRender.h"
#include "draw/raster/GraphicsEnv.h"
#include "draw/surface/DibSurface.h"
#include "support/FakeFonts.h"

namespace {

using testing_support::FakeRasterizer;

// Clearing the cache first makes render counts start from nothing. TearDown clears it again while
// fake is still alive, as members are destroyed after it.
class TextDrawTest : public ::testing::Test {
protected:
    void SetUp() override { GlyphCache::Instance().Clear(); }
    void TearDown() override { GlyphCache::Instance().Clear(); }

    // The top-left w x h of the work surface as rows of bytes.
    static std::vector<std::vector<int>> Work(int w, int h) {
        PixelBuffer& b = GraphicsEnv::Instance()->workSurface->Buffer();
        std::vector<std::vector<int>> rows(h, std::vector<int>(w));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) rows[y][x] = b.Pixel8(x, y);
        return rows;
    }

    FakeRasterizer fake;
    host::ScopedFontRasterizer scoped{&fake};
};

// Sixteen sub-pixels are summed into s, and the output byte is s | ((s >> 3) & 7), which lifts the
// top value from 240 to 246. For 8 covered sub-pixels s is 120, 120 >> 3 is 15, its low three bits
// are 7, and 120 | 7 is 127.
TEST(DownsampleCoverageTest, SumsOfSixteenSubPixels) {
    struct Case {
        int covered;  // sub-pixels of value 15
        int expected;
    } cases[] = {{0, 0}, {1, 15}, {8, 127}, {15, 229}, {16, 246}};
    for (const Case& c : cases) {
        uint8_t pixels[4 * 8] = {};
        for (int i = 0; i < c.covered; ++i) pixels[(i / 4) * 8 + (i % 4)] = 15;
        DownsampleCoverage(pixels, 8, 1, 1);
        EXPECT_EQ(pixels[0], c.expected) << c.covered << " sub-pixels";
    }
}

TEST(DownsampleCoverageTest, InPlaceOverSeveralRowsAndColumns) {
    // 3 x 2 output pixels from 12 x 8; output pixel (i, k) gets i + 3k + 1 covered sub-pixels.
    const int w = 3, h = 2, stride = 16;
    std::vector<uint8_t> pixels(stride * 4 * h, 0);
    for (int k = 0; k < h; ++k)
        for (int i = 0; i < w; ++i)
            for (int n = 0; n < i + 3 * k + 1; ++n) pixels[(4 * k + n / 4) * stride + 4 * i + n % 4] = 15;
    // The result replaces its own input: output row 1 goes to memory row 1, which held sub-pixels
    // of output row 0, so a block must be summed before its bytes are overwritten.
    DownsampleCoverage(pixels.data(), stride, w, h);
    for (int k = 0; k < h; ++k)
        for (int i = 0; i < w; ++i) {
            // For i = 2, k = 1 six sub-pixels are covered: s is 90, (90 >> 3) & 7 is 3, and the
            // byte is 91.
            const int s = 15 * (i + 3 * k + 1);
            EXPECT_EQ(pixels[k * stride + i], (s | ((s >> 3) & 7))) << i << "," << k;
        }
}

TEST(DownsampleCoverageTest, NegativeStrideForBottomUpMemory) {
    const int stride = 4;
    std::vector<uint8_t> pixels(stride * 4, 15);
    uint8_t* top = pixels.data() + 3 * stride;  // the top row is the last in memory
    DownsampleCoverage(top, -stride, 1, 1);
    EXPECT_EQ(*top, 246);
}

TEST_F(TextDrawTest, FontNameIsCutAtThirtyOneBytes) {
    TextFont font("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", -16);
    EXPECT_EQ(std::strlen(font.description.faceName), 31u);
    EXPECT_EQ(font.description.height, -16);
    EXPECT_EQ(font.description.charSet, 1);
    // A double-byte character that would be halved at byte 31 is left out whole.
    std::string name(30, 'a');
    name += "漢";
    TextFont cut(name.c_str(), -16);
    EXPECT_EQ(std::strlen(cut.description.faceName), 30u);
}

// Handle(0) opens the face at em 16 and Handle(1) at 64, both on first use. Setting changed makes
// the next Handle call drop both and reopen just the one asked for, so large goes back to null.
// DeleteHandles returns 1 when it had something to release.
TEST_F(TextDrawTest, HandlesAreMadeOnceAndLargeIsFourTimes) {
    TextFont font("Face", -16);
    host::FontFace* normal = font.Handle(0);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(font.Handle(0), normal);
    ASSERT_NE(font.Handle(1), nullptr);
    EXPECT_EQ(font.Handle(1)->EmHeight(), 64);
    ASSERT_EQ(fake.opened.size(), 2u);
    EXPECT_EQ(fake.opened[0].second, 16);
    EXPECT_EQ(fake.opened[1].second, 64);
    font.changed = 1;
    font.Handle(0);
    EXPECT_EQ(font.changed, 0);
    EXPECT_EQ(fake.opened.size(), 3u);
    EXPECT_EQ(font.large, nullptr);
    EXPECT_EQ(font.DeleteHandles(), 1);
    EXPECT_EQ(font.DeleteHandles(), 0);
}

// At em 16 the fake's narrow cells are 8 wide and its double-byte cells 16, so a kanji and an 'a'
// measure 24. The box stays in output pixels with antialiasing on.
TEST_F(TextDrawTest, MeasureText) {
    TextFont font("Face", -16);
    DibSurface text(32);
    text.Create(400, 64);
    RECT box{};
    EXPECT_EQ(text.MeasureText("ab", &box), 0) << "no font";
    text.SetFont(&font);
    struct Case {
        const char* text;
        int antialias;
        RECT box;
    } cases[] =
        {
            {"ab", 0, {0, 0, 16, 16}},    {"ab", 1, {0, 0, 16, 16}}, {"漢字", 0, {0, 0, 32, 16}},
            {"漢a", 1, {0, 0, 24, 16}},   {"ｱｲ", 0, {0, 0, 16, 16}}, {"", 0, {0, 0, 0, 16}},
            {"a\x82", 0, {0, 0, 16, 16}},  // a lone lead byte counts as one narrow character
        };
    for (const Case& c : cases) {
        text.SetAntialias(c.antialias);
        ASSERT_EQ(text.MeasureText(c.text, &box), 1) << c.text;
        EXPECT_EQ(box.left, c.box.left) << c.text;
        EXPECT_EQ(box.top, c.box.top) << c.text;
        EXPECT_EQ(box.right, c.box.right) << c.text << " aa " << c.antialias;
        EXPECT_EQ(box.bottom, c.box.bottom) << c.text;
    }
    fake.fail = true;
    // A second font is needed: the first already holds its opened faces and would not ask the
    // failing rasterizer.
    TextFont broken("Face", -16);
    text.SetFont(&broken);
    EXPECT_EQ(text.MeasureText("ab", &box), 0) << "no face";
}

// A missing font returns 0, while having nothing to draw counts as success and returns 1.
TEST_F(TextDrawTest, NoFontOrEmptyText) {
    DibSurface text(32);
    text.Create(400, 64);
    EXPECT_EQ(text.DrawTextColor(0, 0, nullptr, "a", 0xFFFFFFFF), 0);
    TextFont font("Face", -16);
    text.SetFont(&font);
    EXPECT_EQ(text.DrawTextColor(0, 0, nullptr, "", 0xFFFFFFFF), 1);
    const RECT away{100, 100, 120, 120};
    EXPECT_EQ(text.DrawTextColor(0, 0, &away, "a", 0xFFFFFFFF), 1) << "clipped away";
}

TEST_F(TextDrawTest, MonochromeCoverageIsZeroOr255) {
    TextFont font("Face", -8);
    DibSurface text(32);
    text.Create(400, 64);
    text.SetFont(&font);
    // At em 8 the narrow cells are 4 wide, so 'W' owns x = 8 to 11 and its overhang reaches back
    // to x = 6.
    text.DrawText(0, 0, nullptr, "i.W", nullptr);
    const auto work = Work(12, 8);
    // 'i': one pixel, '.': nothing, 'W': its cell and 2 pixels into the one before, cut at the box.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool ink = (x == 0 && y == 0) || x >= 6;
            EXPECT_EQ(work[y][x], ink ? 255 : 0) << x << "," << y;
        }
}

TEST_F(TextDrawTest, AntialiasedCoverageAndStaleWorkPixels) {
    TextFont font("Face", -4);
    DibSurface text(32);
    text.Create(400, 64);
    text.SetFont(&font);
    text.SetAntialias(1);
    // Leave rubbish in the work surface: none of it may reach the next text.
    PixelBuffer* work = GraphicsEnv::Instance()->WorkSurface(64, 64);
    for (int y = 0; y < work->height; ++y) std::memset(work->Row(y), 0xFF, work->width);
    text.DrawText(0, 0, nullptr, "漢.i", nullptr);
    // 4x em 16: '漢' fills its 16 x 16 cell (4 x 4 output pixels of 246), '.' is
    // empty (2 x 4), 'i' is one sub-pixel (coverage 15 at its top-left).
    const auto out = Work(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            int expected = x < 4 ? 246 : 0;
            if (x == 6 && y == 0) expected = 15;
            EXPECT_EQ(out[y][x], expected) << x << "," << y;
        }
}

// The first drawing renders 'a' and 'b' once and the second reuses them. With the cache off all
// four characters are rendered, taking the count from 2 to 6.
TEST_F(TextDrawTest, GlyphCacheRendersEachGlyphOnce) {
    TextFont font("Face", -8);
    DibSurface text(32);
    text.Create(400, 64);
    text.SetFont(&font);
    text.DrawText(0, 0, nullptr, "abab", nullptr);
    EXPECT_EQ(fake.renders, 2);
    const auto cached = Work(16, 8);
    text.DrawText(0, 0, nullptr, "abab", nullptr);
    EXPECT_EQ(fake.renders, 2);
    GlyphCache::Instance().SetEnabled(false);
    text.DrawText(0, 0, nullptr, "abab", nullptr);
    EXPECT_EQ(fake.renders, 6);
    GlyphCache::Instance().SetEnabled(true);
    EXPECT_EQ(Work(16, 8), cached) << "the same pixels with and without the cache";
}

// Face name, height and character match in both drawings, so the rasterizer must be part of what
// identifies a cached glyph. font2 is needed because font already keeps a handle from fake.
TEST_F(TextDrawTest, CacheTellsRasterisersApart) {
    TextFont font("Face", -8);
    DibSurface text(32);
    text.Create(400, 64);
    text.SetFont(&font);
    text.DrawText(0, 0, nullptr, "a", nullptr);
    FakeRasterizer other;
    host::ScopedFontRasterizer swap(&other);
    TextFont font2("Face", -8);
    text.SetFont(&font2);
    text.DrawText(0, 0, nullptr, "a", nullptr);
    EXPECT_EQ(other.renders, 1);
}

}  // namespace

namespace {

// Member order matters: the fake is installed before font and surface exist, and surface, which
// points at font, is destroyed before it.
class SurfaceTextTest : public ::testing::Test {
protected:
    SurfaceTextTest() : font("Face", -8) {
        surface.Create(32, 16);
        surface.Fill(nullptr, 0xFF000000);
        surface.SetFont(&font);
        GlyphCache::Instance().Clear();
    }
    testing_support::FakeRasterizer fake;
    host::ScopedFontRasterizer scoped{&fake};
    TextFont font;
    DibSurface surface{32};
};

TEST_F(SurfaceTextTest, MaskIsDrawnWithTheCallersBlockAtTheOriginAndClip) {
    DrawParams block;
    block.flags = DrawColor | DrawSourceAlpha;
    block.color = 0xFFFFFFFF;
    surface.SetOrigin(2, 1);
    const RECT clip{0, 0, 6, 16};  // cuts the 8-pixel box of "ab" at 6
    ASSERT_EQ(surface.DrawText(0, 0, &clip, "ab", &block), 1);
    const PixelBuffer& b = surface.Buffer();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            // The clip cuts the 8 x 8 box to 6 x 8 and the origin then moves it to x = 2 to 7, y =
            // 1 to 8. A clip in surface coordinates would end the ink at x = 5.
            const bool ink = x >= 2 && x < 8 && y >= 1 && y < 9;
            EXPECT_EQ(b.Pixel32(x, y), ink ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
        }
}

TEST_F(SurfaceTextTest, ColourCompositeKeepsTheDestinationAlpha) {
    // A new surface starts with alpha 0, so a composite that set alpha over the whole text box
    // would show at pixel (1, 0).
    DibSurface clear(32);
    clear.Create(16, 16);
    clear.SetFont(&font);
    ASSERT_EQ(clear.DrawTextColor(0, 0, nullptr, "i", 0xFF00FF00), 1);
    EXPECT_EQ(clear.Buffer().Pixel32(0, 0), 0xFF00FF00u);
    EXPECT_EQ(clear.Buffer().Pixel32(1, 0) >> 24, 0u) << "no ink: still transparent";
}

}  // namespace
