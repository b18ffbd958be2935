#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "draw/display/RootWindowObject.h"
#include "draw/fonts/GlyphCache.h"
#include "draw/fonts/TextFont.h"
#include "draw/fonts/TextRender.h"
#include "draw/raster/GraphicsEnv.h"
#include "draw/surface/DibSurface.h"
#include "draw/text/TextLayer.h"
#include "host/FontList.h"
#include "host/fonts/FreeTypeRasterizer.h"
#include "host/headless/HeadlessFrameSurface.h"

namespace {

// One rasteriser for the whole program: fontconfig's start-up is slow.
host::FreeTypeRasterizer& Fonts() {
    static host::FreeTypeRasterizer fonts(ORVELLA_FONT_ALIASES);
    return fonts;
}

class RealFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Fonts().Ready());
        ASSERT_TRUE(Fonts().AliasesLoaded());
        GlyphCache::Instance().Clear();
    }
    void TearDown() override { GlyphCache::Instance().Clear(); }
    host::ScopedFontRasterizer scoped{&Fonts()};
};

TEST_F(RealFontTest, AliasesReachTheIpaFonts) {
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {
        {"ＭＳ ゴシック", "IPAGothic"}, {"MS Gothic", "IPAGothic"},        {"ＭＳ 明朝", "IPAMincho"},
        {"MS Mincho", "IPAMincho"},     {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"},
    };
    for (const Case& c : cases) EXPECT_EQ(Fonts().ResolvedFamily(c.face), c.family) << c.family;
}

TEST(FreeTypeRasterizerTest, MissingAliasFileIsReported) {
    host::FreeTypeRasterizer fonts("/nonexistent/fonts.conf");
    EXPECT_TRUE(fonts.Ready());
    EXPECT_FALSE(fonts.AliasesLoaded());
    EXPECT_NE(fonts.Open("ＭＳ ゴシック", 16), nullptr) << "still a Japanese face";
}

TEST_F(RealFontTest, UnknownFacesGetAJapaneseFont) {
    const std::string family = Fonts().ResolvedFamily("NoSuchFace");
    EXPECT_EQ(family.rfind("IPA", 0), 0u) << family;
    EXPECT_EQ(Fonts().ResolvedFamily("").rfind("IPA", 0), 0u);
}

TEST_F(RealFontTest, CatalogueOfFixedPitchJapaneseFaces) {
    const std::vector<std::string> names = Fonts().Catalogue();
    auto has = [&](const char* n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    EXPECT_TRUE(has("ＭＳ ゴシック"));
    EXPECT_TRUE(has("ＭＳ 明朝"));
    EXPECT_TRUE(has("IPAGothic"));
    EXPECT_TRUE(has("IPAゴシック"));
    EXPECT_TRUE(has("IPAMincho"));
    EXPECT_FALSE(has("ＭＳ Ｐゴシック")) << "proportional";
    EXPECT_FALSE(has("IPAPGothic")) << "proportional";
    for (const std::string& n : names) EXPECT_LE(n.size(), 31u) << n;
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "no repeats";
}

// The settings offer the faces the text drawing opens, the game's default
// "ＭＳ 明朝" among them; with no rasteriser there is nothing to offer.
TEST_F(RealFontTest, SettingsFontListIsTheCatalogue) {
    const std::vector<std::string> offered = host::ListFixedPitchJapaneseFonts();
    EXPECT_EQ(offered, Fonts().Catalogue());
    EXPECT_NE(std::find(offered.begin(), offered.end(), "ＭＳ 明朝"), offered.end());
    host::ScopedFontRasterizer none(nullptr);
    EXPECT_TRUE(host::ListFixedPitchJapaneseFonts().empty());
}

TEST_F(RealFontTest, FaceMetricsKeepTheEm) {
    std::unique_ptr<host::FontFace> face = Fonts().Open("ＭＳ ゴシック", 32);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->EmHeight(), 32);
    EXPECT_EQ(face->Ascent() + face->Descent(), 32);
    EXPECT_EQ(face->Advance(U'漢'), 32);
    EXPECT_EQ(face->Advance(U'a'), 16);
    EXPECT_EQ(face->Advance(U'ｱ'), 16);
    EXPECT_EQ(Fonts().Open("ＭＳ ゴシック", 0), nullptr);
    EXPECT_EQ(Fonts().Open("ＭＳ ゴシック", 4097), nullptr);
    EXPECT_NE(Fonts().Open("ＭＳ ゴシック", 4096), nullptr);
}

TEST_F(RealFontTest, CharactersTheFaceLacksComeFromAnother) {
    // IPAGothic has no Hangul; another installed face may. Either way the
    // advance is whole and drawing does not fail.
    std::unique_ptr<host::FontFace> face = Fonts().Open("ＭＳ ゴシック", 16);
    ASSERT_NE(face, nullptr);
    host::GlyphImage g;
    face->Render(U'\uD55C', true, g);
    EXPECT_GE(g.advance, 0);
    EXPECT_TRUE(face->Render(U'漢', true, g));
    EXPECT_GT(g.width, 0);
}

// Renders one line of Japanese and checks every character cell has ink and
// that no ink lies outside the line's box.
void CheckLine(const char* faceName, int antialias) {
    const char* line = "日本語のテキストｱｲｳ";
    const int cells[] = {32, 32, 32, 32, 32, 32, 32, 32, 16, 16, 16};
    TextFont font(faceName, -32);
    DibSurface text(32);
    text.Create(400, 64);
    text.SetFont(&font);
    text.SetAntialias(antialias);
    RECT box{};
    ASSERT_EQ(text.MeasureText(line, &box), 1);
    EXPECT_EQ(box.right, 32 * 8 + 16 * 3);
    EXPECT_EQ(box.bottom, 32);
    // Render into a larger buffer with no clip beyond it, at an offset.
    const int scale = antialias ? 4 : 1;
    PixelImage image((box.right + 40) * scale, (box.bottom + 40) * scale, 8);
    PixelBuffer& b = image.Buffer();
    const RECT all = b.Bounds();
    RenderTextCoverage(b, font, antialias, 20 * scale, 20 * scale, all, line, 255);
    int x0 = 20 * scale;
    for (int cell : cells) {
        int ink = 0;
        for (int y = 20 * scale; y < (20 + 32) * scale; ++y)
            for (int x = x0; x < x0 + cell * scale; ++x) ink += b.Pixel8(x, y) != 0;
        EXPECT_GT(ink, 0) << faceName << " cell at " << x0;
        x0 += cell * scale;
    }
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const bool inside =
                x >= 20 * scale && x < (20 + box.right) * scale && y >= 20 * scale && y < (20 + box.bottom) * scale;
            if (!inside) {
                ASSERT_EQ(b.Pixel8(x, y), 0) << faceName << " ink outside at " << x << "," << y;
            }
        }
}

TEST_F(RealFontTest, OneLineInMinchoAndGothic) {
    for (int aa = 0; aa <= 1; ++aa) {
        CheckLine("ＭＳ 明朝", aa);
        CheckLine("ＭＳ ゴシック", aa);
    }
}

TEST_F(RealFontTest, AntialiasedLineThroughTheWorkSurface) {
    TextFont font("ＭＳ 明朝", -32);
    DibSurface text(32);
    text.Create(400, 64);
    text.SetFont(&font);
    text.SetAntialias(1);
    text.DrawTextColor(0, 0, nullptr, "漢字", 0xFFFFFFFF);
    PixelBuffer& work = GraphicsEnv::Instance()->workSurface->Buffer();
    int partial = 0, full = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const int v = work.Pixel8(x, y);
            partial += v > 0 && v < 246;
            full += v == 246;
            EXPECT_LE(v, 246);
        }
    EXPECT_GT(partial, 0) << "smoothed edges";
    EXPECT_GT(full, 0) << "solid strokes";
}

// One line typed through a text layer in the window view: kanji, kana, half-
// width katakana and ASCII from the IPA fonts that the alias file maps the
// game's face names to. Every character's cell of the frame has ink, and
// nothing is drawn away from the line.
TEST_F(RealFontTest, TypedLineReachesEveryCellOfTheFrame) {
    constexpr int kSize = 24, kLeft = 40, kTop = 50;
    constexpr uint32_t kBackground = 0xFF000000;
    host::HeadlessFrameSurface frame(400, 120);
    RootWindowObject root;
    ASSERT_EQ(root.View().Attach(&frame), 1);
    root.View().SetBackgroundColor(kBackground);
    auto* layer = new TextLayer(320, 40);
    root.AddChild(layer);
    layer->SetPosition(kLeft, kTop);
    layer->SetFont(kSize, 4, "ＭＳ ゴシック");
    ASSERT_EQ(Fonts().ResolvedFamily("ＭＳ ゴシック"), "IPAGothic");

    struct Cell {
        const char* text;
        int width;
    } cells[] = {{"漢", kSize},    {"字", kSize},    {"か", kSize},    {"な", kSize},    {"カ", kSize},   {"ナ", kSize},
                 {"ｶ", kSize / 2}, {"ﾀ", kSize / 2}, {"ﾅ", kSize / 2}, {"A", kSize / 2}, {"g", kSize / 2}};
    std::string line;
    int width = 0;
    for (const Cell& c : cells) {
        line += c.text;
        width += c.width;
    }
    layer->DrawString(nullptr, 0xFFFFFFFF, 0, line.c_str(), nullptr, 0);
    ASSERT_EQ(layer->style.x, width) << "the real advances";
    ASSERT_EQ(root.View().RenderFrame(nullptr, 0), 1);

    // Bright pixels: the text is white; its shadow is dark like the background.
    auto ink = [&](int x, int y) { return (frame.Pixel(x, y) & 0xFF) > 0x80; };
    int x0 = kLeft;
    for (const Cell& c : cells) {
        int count = 0;
        // The neighbour on the left may reach 2 pixels in with its bold stroke and shadow.
        for (int y = kTop; y < kTop + kSize; ++y)
            for (int x = x0 + 2; x < x0 + c.width; ++x) count += ink(x, y);
        EXPECT_GT(count, 0) << c.text << " at x " << x0;
        x0 += c.width;
    }
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 400; ++x) {
            const bool nearLine = x >= kLeft && x < kLeft + width + 3 && y >= kTop && y < kTop + kSize + 3;
            if (!nearLine) {
                ASSERT_EQ(frame.Pixel(x, y), kBackground) << "drawn at " << x << "," << y;
            }
        }
    root.Close();
}

}  // namespace
