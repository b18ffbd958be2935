/*
 * Checks the layout side of DrawGlyph: the copies an effect needs, how the cursor advances, wraps
 * and scrolls, what a callback can take over, and the dirty rectangle handed back. A call draws
 * one character at style.x and style.y and moves them on, so repeated calls type a line, and tests
 * that need a certain position set it first. Cursor results are read from the style, scrolled rows
 * from the buffer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "draw/fonts/GlyphCache.h"
#include "draw/fonts/TextFont.h"
#include "draw/surface/DibSurface.h"
#include "draw/text/TextStyle.h"
#include "support/FakeFonts.h"

namespace {

using testing_support::FakeRasterizer;

// A double-byte code takes the full advance, 16 here, where a single-byte one takes 8.
constexpr uint32_t kKan = 0x8ABF;  // 漢

class GlyphTest : public ::testing::Test {
protected:
    // The area holds 40 full-width cells of 16 across and 4 lines of 16 down; the positions in the
    // tests rest on this and on the advance and line height that Init leaves.
    GlyphTest() : font("Face", -16) {
        target.Create(640, 64);
        target.SetFont(&font);
        target.SetAntialias(1);
        style.Init();
        style.area = RECT{0, 0, 640, 64};
    }
    // A mask kept from an earlier test could leave the render count at 0 where one render is
    // expected.
    void SetUp() override { GlyphCache::Instance().Clear(); }

    FakeRasterizer fake;
    host::ScopedFontRasterizer scoped{&fake};
    DibSurface target{32};
    TextFont font;
    TextStyle style;
    RECT dirty{0, 0, 0, 0};
};

TEST(GlyphCopiesTest, CopiesPerEffect) {
    // The effects are sums of bits: 1 bold, 2 shadow, 4 outline, 8 hollow, so 10 is hollow with
    // shadow. The longest list here is for 7, with 12 + 11 + 2 = 25 copies, and kMaxGlyphCopies
    // must hold it.
    struct Case {
        uint32_t effects;
        int shadow, outline, glyph;
    } cases[] = {
        {0, 0, 0, 1},  {1, 0, 0, 2}, {2, 1, 0, 1},   {3, 2, 0, 2}, {4, 0, 8, 1},
        {5, 0, 11, 2}, {6, 9, 8, 1}, {7, 12, 11, 2}, {8, 0, 8, 0}, {10, 9, 8, 0},
    };
    for (const Case& c : cases) {
        GlyphCopy copies[kMaxGlyphCopies];
        const int n = GlyphCopies(c.effects, copies);
        // Roles index this array, so they must stay within 0 to 2, and the order check below needs
        // Shadow < Outline < Glyph.
        int counts[3] = {0, 0, 0};
        for (int i = 0; i < n; ++i) ++counts[copies[i].role];
        EXPECT_EQ(counts[GlyphCopy::Shadow], c.shadow) << "effects " << c.effects;
        EXPECT_EQ(counts[GlyphCopy::Outline], c.outline) << "effects " << c.effects;
        EXPECT_EQ(counts[GlyphCopy::Glyph], c.glyph) << "effects " << c.effects;
        // Shadows first, then the outline, the glyph last.
        for (int i = 1; i < n; ++i) EXPECT_LE(copies[i - 1].role, copies[i].role);
    }
    GlyphCopy copies[kMaxGlyphCopies];
    ASSERT_EQ(GlyphCopies(EffectShadow | EffectBold, copies), 4);
    // The shadow lies one pixel right and down; bold repeats it one further right, at 2, 1.
    EXPECT_EQ(copies[0].dx, 1);
    EXPECT_EQ(copies[0].dy, 1);
    EXPECT_EQ(copies[1].dx, 2);
    EXPECT_EQ(copies[1].dy, 1);
}

TEST_F(GlyphTest, FortyDoubleByteCharactersFillALine) {
    for (int i = 0; i < 40; ++i) DrawGlyph(target, style, kKan, &dirty);
    // A full line leaves the cursor at 40 * 16 = 640 on the same line; the wrap waits for the next
    // character.
    EXPECT_EQ(style.x, 640);
    EXPECT_EQ(style.y, 0);
    DrawGlyph(target, style, kKan, &dirty);
    EXPECT_EQ(style.x, 16);
    EXPECT_EQ(style.y, 16);
    style.x = 0;
    style.y = 0;
    for (int i = 0; i < 80; ++i) DrawGlyph(target, style, 'a', &dirty);
    EXPECT_EQ(style.y, 0);
    DrawGlyph(target, style, 'a', &dirty);
    EXPECT_EQ(style.y, 16);
}

TEST_F(GlyphTest, WrapUsesTheRealAdvance) {
    // A character wraps when x plus its width passes 640: at 640 - 8 an 'a' ends exactly at 640
    // and stays, at 640 - 7 it would end at 641 and wraps. With advance 32 an 'a' is 16 wide, so
    // 620 + 16 = 636 fits and 628 + 16 = 644 does not.
    struct Case {
        int32_t advance, x;
        uint32_t code;
        bool wraps;
    } cases[] = {
        {16, 640 - 12, kKan, true}, {16, 640 - 12, 'a', false}, {16, 640 - 8, 'a', false},
        {16, 640 - 7, 'a', true},   {32, 640 - 20, kKan, true},  // 16 would fit: the glyph is 32 wide
        {32, 640 - 20, 'a', false}, {32, 640 - 12, 'a', true},
    };
    for (const Case& c : cases) {
        style.advance = c.advance;
        style.x = c.x;
        style.y = 0;
        DrawGlyph(target, style, c.code, &dirty);
        EXPECT_EQ(style.y != 0, c.wraps) << "advance " << c.advance << " x " << c.x << " code " << c.code;
    }
}

TEST_F(GlyphTest, NewLineNeverDrawsOrWraps) {
    // No character fits at 639, so a newline that also wrapped would end at y 32 instead of 16.
    style.x = 639;
    DrawGlyph(target, style, 10, &dirty);
    EXPECT_EQ(style.x, 0);
    EXPECT_EQ(style.y, 16);
    EXPECT_EQ(dirty.right, 0) << "nothing drawn";
    // On the last line a newline moves the cursor below the area; the next character scrolls first.
    style.y = 48;
    DrawGlyph(target, style, 10, &dirty);
    EXPECT_EQ(style.y, 64);
    DrawGlyph(target, style, 'a', &dirty);
    EXPECT_EQ(style.y, 48);
    EXPECT_EQ(style.x, 8);
}

TEST_F(GlyphTest, ScrollMovesTheAreaUpAndClearsTheLastLine) {
    PixelBuffer& b = target.Buffer();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 640; ++x) b.Pixel32(x, y) = 0xFF000000u | static_cast<uint32_t>(y);
    style.area = RECT{0, 0, 640, 64};
    style.y = 64;
    // A character without ink, so the cleared line can be checked for zeros.
    DrawGlyph(target, style, '.', &dirty);
    EXPECT_EQ(style.y, 48);
    EXPECT_EQ(b.Pixel32(5, 0), 0xFF000010u) << "row 16 moved to row 0";
    EXPECT_EQ(b.Pixel32(5, 47), 0xFF00003Fu);
    for (int y = 48; y < 64; ++y) EXPECT_EQ(b.Pixel32(100, y), 0u) << "row " << y;
    // The scroll changes the whole area, so the dirty rectangle covers it and not just the
    // character's cell.
    EXPECT_EQ(dirty.left, 0);
    EXPECT_EQ(dirty.top, 0);
    EXPECT_EQ(dirty.right, 640);
    EXPECT_EQ(dirty.bottom, 64);
}

TEST_F(GlyphTest, ScrollRepeatsUntilTheCursorIsInside) {
    // Three scrolls of one line each: 96, 80, 64, then 48, the last line that fits.
    style.y = 64 + 2 * 16;
    DrawGlyph(target, style, 'a', &dirty);
    EXPECT_EQ(style.y, 48);
}

TEST_F(GlyphTest, ScrollOnlyInsideTheArea) {
    PixelBuffer& b = target.Buffer();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 640; ++x) b.Pixel32(x, y) = static_cast<uint32_t>(y + 1);
    // Two lines high, rows 10 to 41. After the scroll rows 26 to 41 are cleared, while row 45 lies
    // below the area and keeps 45 + 1. Values start at 1 so that an untouched row cannot pass for
    // a cleared one.
    style.area = RECT{100, 10, 300, 42};
    style.y = 32;
    DrawGlyph(target, style, '.', &dirty);
    EXPECT_EQ(b.Pixel32(150, 10), 27u) << "row 26 moved to row 10";
    EXPECT_EQ(b.Pixel32(50, 10), 11u) << "outside the area";
    EXPECT_EQ(b.Pixel32(150, 30), 0u);
    EXPECT_EQ(b.Pixel32(150, 45), 46u);
}

TEST_F(GlyphTest, ScrollCallbackKeepsThePixels) {
    PixelBuffer& b = target.Buffer();
    b.Pixel32(0, 20) = 7;
    b.Pixel32(100, 60) = 9;
    // Returning 1 for GlyphScroll suppresses the move of the pixels, but not the clearing of rows
    // 48 to 63 or the cursor's step back.
    style.callback = [](TextStyle*, DibSurface*, GlyphEvent e, uint32_t) { return e == GlyphScroll ? 1 : 0; };
    style.y = 64;
    DrawGlyph(target, style, '.', &dirty);
    EXPECT_EQ(b.Pixel32(0, 20), 7u) << "not moved";
    EXPECT_EQ(b.Pixel32(100, 60), 0u) << "the last line is still cleared";
    EXPECT_EQ(style.y, 48);
}

TEST_F(GlyphTest, CallbackConsumesTheCharacter) {
    // Static because the lambda captures nothing and so cannot reach a local; cleared since it
    // outlives one run of the test.
    static std::vector<int> events;
    events.clear();
    style.callback = [](TextStyle*, DibSurface*, GlyphEvent e, uint32_t code) {
        events.push_back(e);
        return code == 'x' ? 1 : 0;
    };
    DrawGlyph(target, style, 'x', &dirty);
    EXPECT_EQ(style.x, 0);
    DrawGlyph(target, style, 'a', &dirty);
    EXPECT_EQ(style.x, 8);
    // The consumed 'x' gives GlyphBefore alone and leaves the cursor; 'a' goes on to GlyphDrawn.
    EXPECT_EQ(events, (std::vector<int>{GlyphBefore, GlyphBefore, GlyphDrawn}));
}

TEST_F(GlyphTest, DirtyRectangle) {
    // Each expected rectangle is the 16 by 16 cell widened by the reach of its copies. Bold with
    // shadow reaches 2 right and 1 down: 32 + 2 = 34 and 32 + 1 = 33. With outline too it is 3 and
    // 2, giving 19 and 18 from the origin, and the -1 on the left and top is cut to 0.
    struct Case {
        uint32_t effects;
        int32_t x, y;
        uint32_t code;
        RECT expected;
    } cases[] = {
        {0, 0, 0, 'a', {0, 0, 16, 16}},  // the full advance also for a single-byte character
        {EffectBold | EffectShadow, 16, 16, kKan, {16, 16, 34, 33}},
        {EffectOutline, 32, 16, kKan, {31, 15, 49, 33}},
        {EffectHollow, 32, 16, kKan, {31, 15, 49, 33}},
        {EffectOutline | EffectShadow | EffectBold, 0, 0, kKan, {0, 0, 19, 18}},  // cut to the surface
        {EffectShadow, 624, 48, kKan, {624, 48, 640, 64}},
    };
    for (const Case& c : cases) {
        style.effects = c.effects;
        style.x = c.x;
        style.y = c.y;
        RECT d{0, 0, 0, 0};
        DrawGlyph(target, style, c.code, &d);
        EXPECT_EQ(d.left, c.expected.left) << "effects " << c.effects;
        EXPECT_EQ(d.top, c.expected.top) << "effects " << c.effects;
        EXPECT_EQ(d.right, c.expected.right) << "effects " << c.effects;
        EXPECT_EQ(d.bottom, c.expected.bottom) << "effects " << c.effects;
    }
}

TEST_F(GlyphTest, RepeatedCopiesRasteriseOnce) {
    style.effects = EffectOutline | EffectShadow | EffectBold;
    DrawGlyph(target, style, kKan, &dirty);
    // The copies differ in offset and colour only, so one mask serves them all.
    EXPECT_EQ(fake.renders, 1) << "25 copies, one glyph";
}

}  // namespace
