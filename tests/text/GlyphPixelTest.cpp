/*
 * Checks which copies of a glyph DrawGlyph composites for each effect, in what order and at which
 * pixels. A fake rasteriser supplies glyphs of known ink, and CopyRecorder sits between the
 * surface and the real raster operations, noting each copy's corner and colour before passing it
 * on. The colour then tells shadow, outline and glyph apart. The glyph cache is one shared
 * instance, so it is emptied around each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "draw/fonts/GlyphCache.h"
#include "draw/fonts/TextFont.h"
#include "draw/raster/RasterOps.h"
#include "draw/surface/DibSurface.h"
#include "draw/text/TextStyle.h"
#include "support/FakeFonts.h"

namespace {

using testing_support::FakeRasterizer;

// Records every glyph copy composited, and passes the work on to the real
// operations so the pixels are there too.
class CopyRecorder : public RasterOps {
public:
    struct Copy {
        int32_t x, y;
        uint32_t color;
    };
    // Mutable because the overrides that append to it are const.
    mutable std::vector<Copy> copies;

    int ColorMaskComposite(PixelBuffer& dst, const RECT* d, const PixelBuffer* s, const RECT* sr,
                           const DrawParams* p) const override {
        copies.push_back(Copy{d->left, d->top, p->color});
        return RasterOps32::Instance().ColorMaskComposite(dst, d, s, sr, p);
    }
    // Passed on without a record, so fills never enter the counts.
    int Fill(PixelBuffer& dst, const RECT* d, const PixelBuffer* s, const RECT* sr,
             const DrawParams* p) const override {
        return RasterOps32::Instance().Fill(dst, d, s, sr, p);
    }
};

// Three different colours, since Count has nothing else to tell the roles apart. The fixture sets
// the outline colour alone; white and black must come from the drawing's defaults.
constexpr uint32_t kWhite = 0xFFFFFFFF, kShadow = 0xFF000000, kOutline = 0xFF0000FF;

class GlyphPixelTest : public ::testing::Test {
protected:
    GlyphPixelTest() : font("Face", -8) {
        target.Create(64, 32);
        target.SetFont(&font);
        target.SetRasterOps(&recorder);
        style.Init();
        style.area = RECT{0, 0, 64, 32};
        style.advance = 8;
        style.lineHeight = 8;
        style.outlineColor = kOutline;
    }
    void SetUp() override { GlyphCache::Instance().Clear(); }
    // TearDown runs before the members are destroyed, so the cache is emptied while the font and
    // rasteriser still exist.
    void TearDown() override { GlyphCache::Instance().Clear(); }

    int Count(uint32_t color) const {
        int n = 0;
        for (const auto& c : recorder.copies) n += c.color == color;
        return n;
    }

    // Members die in reverse order: fake must outlive scoped, and recorder must outlive target, as
    // both are handed over by pointer.
    FakeRasterizer fake;
    host::ScopedFontRasterizer scoped{&fake};
    CopyRecorder recorder;
    DibSurface target{32};
    TextFont font;
    TextStyle style;
};

// The counts fit a block of offsets: an outline reaches one pixel to each side, 3 by 3, so its
// shadow takes 9 copies and the outline 8 without the centre. Bold widens the block to 4 by 3,
// hence 12 shadows. Hollow leaves out the glyph itself.
TEST_F(GlyphPixelTest, CopiesDrawnPerEffect) {
    struct Case {
        uint32_t effects;
        int shadow, outline, glyph;
    } cases[] = {{EffectShadow | EffectBold | EffectOutline, 12, 11, 2},
                 {EffectHollow, 0, 8, 0},
                 {EffectHollow | EffectShadow, 9, 8, 0},
                 {EffectShadow | EffectBold, 2, 0, 2},
                 {0, 0, 0, 1}};
    for (const Case& c : cases) {
        recorder.copies.clear();
        style.effects = c.effects;
        // Set again for each case because DrawGlyph moves the cursor; 8 leaves room for the
        // outline to the left and above.
        style.x = 8;
        style.y = 8;
        RECT dirty{0, 0, 0, 0};
        DrawGlyph(target, style, 'a', &dirty);
        EXPECT_EQ(Count(kShadow), c.shadow) << "effects " << c.effects;
        EXPECT_EQ(Count(kOutline), c.outline) << "effects " << c.effects;
        EXPECT_EQ(Count(kWhite), c.glyph) << "effects " << c.effects;
    }
}

TEST_F(GlyphPixelTest, ShadowBelowRightAndGlyphOnTop) {
    style.effects = EffectShadow;
    style.x = 8;
    style.y = 8;
    RECT dirty{0, 0, 0, 0};
    DrawGlyph(target, style, 'i', &dirty);  // one pixel of ink at the cell's top-left
    ASSERT_EQ(recorder.copies.size(), 2u);
    EXPECT_EQ(recorder.copies[0].x, 9);
    EXPECT_EQ(recorder.copies[0].y, 9);
    EXPECT_EQ(target.Buffer().Pixel32(8, 8), kWhite);
    EXPECT_EQ(target.Buffer().Pixel32(9, 9), kShadow);
    // The other two corners of the 2 by 2 square stay transparent, which pins the shadow to the
    // diagonal.
    EXPECT_EQ(target.Buffer().Pixel32(9, 8) >> 24, 0u);
    EXPECT_EQ(target.Buffer().Pixel32(8, 9) >> 24, 0u);
}

TEST_F(GlyphPixelTest, SamePixelsWithAndWithoutTheCache) {
    auto typeLine = [&](DibSurface& s) {
        // A copy of the style, so each call starts at the same cursor and both surfaces are drawn
        // over equally often.
        TextStyle st = style;
        st.effects = EffectShadow | EffectBold;
        RECT dirty{0, 0, 0, 0};
        for (uint32_t code : {0x8ABFu, uint32_t('a'), uint32_t('W'), 0x8ABFu, uint32_t('i')})
            DrawGlyph(s, st, code, &dirty);
    };
    for (int aa = 0; aa <= 1; ++aa) {
        DibSurface cached(32), plain(32);
        for (DibSurface* s : {&cached, &plain}) {
            s->Create(64, 32);
            s->SetFont(&font);
            s->SetAntialias(aa);
        }
        typeLine(cached);
        typeLine(cached);  // the second time from the kept masks
        GlyphCache::Instance().SetEnabled(false);
        typeLine(plain);
        typeLine(plain);
        // Switched back on before the assertions, which may leave the test early and would
        // otherwise leave the shared cache off for later tests.
        GlyphCache::Instance().SetEnabled(true);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(cached.Buffer().Pixel32(x, y), plain.Buffer().Pixel32(x, y)) << x << "," << y << " aa " << aa;
    }
}

TEST_F(GlyphPixelTest, NoFontLeavesTheSurfaceAlone) {
    target.SetFont(nullptr);
    RECT dirty{0, 0, 0, 0};
    DrawGlyph(target, style, 'a', &dirty);
    EXPECT_TRUE(recorder.copies.empty());
    // The cursor moves by half of style.advance for a single-byte code, 8 / 2 = 4, even with no
    // font to measure.
    EXPECT_EQ(style.x, 4) << "typing goes on";
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(target.Buffer().Pixel32(x, y), 0u);
}

}  // namespace
