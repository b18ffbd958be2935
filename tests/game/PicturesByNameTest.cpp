/*
 * Checks how pictures are found by name in an archive, decoded into surfaces and composed on the
 * BackSurface. The tests build flat-coloured pictures in memory, encode them as gdt, tif, png or
 * bmp, hand them to UseScriptArchive and then compare single pixels of the result. Failures arrive
 * as ExceptionHandle and are mostly compared by their message. The composition tests share the
 * global BackSurface, which their fixture creates and deletes around each test and which they fill
 * with grey again before a new composition.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "GameWorld.h"
#include "draw/surface/DibSurface.h"
#include "foundation/ExceptionHandle.h"
#include "main/state/DataSources.h"
#include "script/GameScreen.h"
#include "script/PicturesByName.h"

using namespace game_test;

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGrey = 0xFF808080;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kClear = 0x00000000;

FlatPicture Solid(uint32_t argb, int32_t w = 4, int32_t h = 4) {
    FlatPicture p;
    p.width = w;
    p.height = h;
    p.color = argb;
    return p;
}

uint32_t Pixel(const DibSurface& s, int32_t x, int32_t y) {
    return s.Buffer().Pixel32(x, y);
}

// Folds every outcome into one string so that a table can hold it: "4x4 FFFF0000" for size and
// first pixel, "none" for a null surface, "error: " and the message for an exception.
std::string Loaded(Archive* source, const char* name, int optional, GdtHeader* header = nullptr) {
    try {
        auto surface = LoadSurfaceByName(source, name, optional, 1, header);
        if (!surface) return "none";
        char buf[32];
        std::snprintf(buf, sizeof buf, "%dx%d %08X", surface->Width(), surface->Height(), Pixel(*surface, 0, 0));
        return buf;
    } catch (const ExceptionHandle& e) {
        return std::string("error: ") + e.Message;
    }
}

class PicturesByNameTest : public GameTest {};

TEST_F(PicturesByNameTest, NamesAreLookedUpInOrderAndDamagedFilesAreRefused) {
    std::string gdt = GdtOf(Solid(kRed, 3, 2));
    // Drops the last 4 bytes, so the header is whole but the pixel rows end too early.
    std::string cutRows = gdt.substr(0, gdt.size() - 4);
    // One character more than the longest name that loads, which has 21, so the file is refused as
    // damaged.
    std::string longName = GdtOf(Solid(kRed), {}, "a name of 22 bytes....");
    std::string noSize = GdtOf(Solid(kRed));
    // The bitmap header starts after the 30 bytes of the gdt header, and its width field lies 4
    // bytes into it.
    std::memset(&noSize[30 + 4], 0, 4);  // biWidth 0
    UseScriptArchive({
        {"ALL.gdt", GdtOf(Solid(kRed))},
        {"ALL.tif", TiffOf(Solid(kGreen))},
        {"ALL.png", PngOf(Solid(kBlue))},
        {"TWO.tif", TiffOf(Solid(kGreen, 5, 3))},
        {"TWO.png", PngOf(Solid(kBlue))},
        {"PNG.png", PngOf(Solid(kBlue, 2, 7))},
        {"dir/Mixed.PNG", PngOf(Solid(kWhite))},
        {"BADTIF.tif", "not a picture"},
        {"BADTIF.png", PngOf(Solid(kBlue))},
        {"BADPNG.png", "not a picture either"},
        {"CUTPNG.png", PngOf(Solid(kBlue, 16, 16)).substr(0, 60)},
        {"SHORT.gdt", gdt.substr(0, 29)},
        {"HEADER.gdt", gdt.substr(0, 30)},
        {"LONGNAME.gdt", longName},
        {"CUT.gdt", cutRows},
        {"NOSIZE.gdt", noSize},
    });
    struct Case {
        const char* name;
        // Nonzero turns a missing picture into a null surface. It does not excuse a damaged one:
        // BADTIF, BADPNG and SHORT throw with 1 as well. BADTIF also shows that the first file
        // found decides, since the good BADTIF.png is not tried after the bad tif.
        int optional;
        std::string expected;
    };
    const Case cases[] = {
        {"ALL", 0, "4x4 FFFF0000"},  // .gdt before .tif before .png
        {"TWO", 0, "5x3 FF00FF00"},  // .tif before .png
        {"PNG", 0, "2x7 FF0000FF"},
        {"DIR\\MIXED", 0, "4x4 FFFFFFFF"},  // either separator, any case
        {"NONE", 1, "none"},
        {"NONE", 0, "error: Script Error: file not found 'NONE'."},
        {"BADTIF", 1, "error: Script Error: file not found 'BADTIF.tif'."},
        {"BADTIF", 0, "error: Script Error: file not found 'BADTIF.tif'."},
        {"BADPNG", 1, "error: Script Error: 画像ファイルが壊れています 'BADPNG.png'."},
        {"CUTPNG", 0, "error: Script Error: 画像ファイルが壊れています 'CUTPNG.png'."},
        {"SHORT", 1, "error: Script Error: 画像ファイルが壊れています 'SHORT.gdt'."},
        {"HEADER", 0, "error: Script Error: 画像ファイルが壊れています 'HEADER.gdt'."},
        {"LONGNAME", 0, "error: Script Error: 画像ファイルが壊れています 'LONGNAME.gdt'."},
        {"CUT", 0, "error: Script Error: 画像ファイルが壊れています 'CUT.gdt'."},
        {"NOSIZE", 0, "error: Script Error: 画像ファイルが壊れています 'NOSIZE.gdt'."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Loaded(ScriptSource, c.name, c.optional), c.expected) << c.name << " optional " << c.optional;
}

TEST_F(PicturesByNameTest, TheGdtHeaderGoesToTheCallerWhoAsks) {
    UseScriptArchive({
        {"HEAD.gdt", GdtOf(Solid(kRed), {1, -2, 300, -32768}, "picture name")},
        {"FULL.gdt", GdtOf(Solid(kRed), {}, "abcdefghijklmnopqrstu")},
    });
    GdtHeader header;
    // Filled with a pattern that is neither zero nor an expected value, so the checks below pass
    // only if the loader really wrote the fields and ended the name.
    std::memset(&header, 0x55, sizeof header);
    EXPECT_EQ(Loaded(ScriptSource, "HEAD", 0, &header), "4x4 FFFF0000");
    EXPECT_EQ(header.values[0], 1);
    EXPECT_EQ(header.values[1], -2);
    EXPECT_EQ(header.values[2], 300);
    EXPECT_EQ(header.values[3], -32768);
    EXPECT_STREQ(header.name, "picture name");
    EXPECT_EQ(Loaded(ScriptSource, "FULL", 0, &header), "4x4 FFFF0000");
    EXPECT_STREQ(header.name, "abcdefghijklmnopqrstu") << "21 characters fill the field";
}

TEST_F(PicturesByNameTest, PicturesKeepTheirAlpha) {
    FlatPicture p = Solid(kClear, 4, 2);
    // The right and bottom edges of the rectangle are exclusive. It covers x 1 and 2 in row 0
    // only, so (2, 1) just below it must still be transparent.
    p.areas = {{RECT{1, 0, 3, 1}, 0x80102030}};
    UseScriptArchive({{"A.png", PngOf(p)}, {"B.tif", TiffOf(p)}, {"C.gdt", GdtOf(p)}});
    for (const char* name : {"A", "B", "C"}) {
        auto s = LoadSurfaceByName(ScriptSource, name, 0, 0, nullptr);
        ASSERT_TRUE(s) << name;
        // Only the alpha byte is compared, since the colour under a fully transparent pixel does
        // not matter here.
        EXPECT_EQ(Pixel(*s, 0, 0) >> 24, 0u) << name;
        EXPECT_EQ(Pixel(*s, 1, 0), 0x80102030u) << name;
        EXPECT_EQ(Pixel(*s, 2, 1) >> 24, 0u) << name;
    }
}

TEST_F(PicturesByNameTest, ArchiveLoaderTakesPngByItsExtensionAndAnythingElseAsBmp) {
    UseScriptArchive({{"a.Png", PngOf(Solid(kBlue))}, {"b.bmp", BmpOf(Solid(kGreen, 3, 5))}, {"c.bmp", "BM junk"}});
    auto png = LoadSurfaceArchive_Qv(ScriptSource, "A.PNG", 32);
    EXPECT_EQ(Pixel(*png, 0, 0), kBlue);
    auto bmp = LoadSurfaceArchive_Qv(ScriptSource, "b.bmp", 32);
    EXPECT_EQ(bmp->Width(), 3);
    EXPECT_EQ(bmp->Height(), 5);
    // The last pixel of the 3 x 5 picture, which proves that all rows arrived. The alpha byte is
    // masked out, so the test does not depend on what a bmp gives for it.
    EXPECT_EQ(Pixel(*bmp, 2, 4) & 0xFFFFFF, kGreen & 0xFFFFFF);
    // There but not a picture: damaged; not there at all: not found.
    const std::pair<const char*, const char*> refused[] = {
        {"c.bmp", "Script Error: 画像ファイルが壊れています 'c.bmp'."},
        {"d.bmp", "File not found 'd.bmp'."},
    };
    for (const auto& [name, message] : refused) {
        try {
            LoadSurfaceArchive_Qv(ScriptSource, name, 32);
            // Reached only if no exception came. Without it a loader that accepted the file would
            // pass unnoticed.
            ADD_FAILURE() << name << " loaded";
        } catch (const ExceptionHandle& e) {
            EXPECT_STREQ(e.Message, message) << name;
        }
    }
}

// Compositions draw onto a BackSurface of their own here.
class ComposeTest : public GameTest {
protected:
    // The grey fill marks what a composition leaves untouched. The base fixture has to be set up
    // first and, in TearDown, goes last.
    void SetUp() override {
        GameTest::SetUp();
        BackSurface = new DibSurface(32);
        ASSERT_EQ(BackSurface->Create(800, 600), 1);
        BackSurface->Fill(nullptr, kGrey);
    }
    void TearDown() override {
        delete BackSurface;
        // The pointer is global, so it must not keep the address of the deleted surface for the
        // next test.
        BackSurface = nullptr;
        GameTest::TearDown();
    }
    uint32_t Back(int32_t x, int32_t y) const { return Pixel(*BackSurface, x, y); }
};

// Overlays are transparent but for a strip of their own colour, each strip
// overlapping the one before, so the order shows where they meet.
FlatPicture Strip(int32_t left, uint32_t argb) {
    // Each strip is 16 wide. With left edges 8 apart, the strips at 0 and 8 both cover x 8 to 15,
    // so a pixel there shows which was drawn later.
    FlatPicture p = Solid(kClear, 40, 4);
    p.areas = {{RECT{left, 0, left + 16, 4}, argb}};
    return p;
}

TEST_F(ComposeTest, BackgroundsDrawTheBaseAndEachNonZeroDigitsOverlayInOrder) {
    UseScriptArchive({
        {"ABC0000.png", PngOf(Solid(kWhite, 48, 4))},
        {"ABC1000.png", PngOf(Strip(0, kRed))},
        {"ABC0200.png", PngOf(Strip(8, kGreen))},
        {"ABC0030.png", PngOf(Strip(16, kBlue))},
        {"ABC0003.png", PngOf(Strip(24, 0xFF00FFFF))},
    });
    // The digits name one overlay each by their place: 1 takes ABC1000, 2 takes ABC0200 and 3
    // takes ABC0003. The third digit is 0, so ABC0030 is not drawn although it is in the archive.
    ComposeBackground("ABC1203");
    EXPECT_EQ(Back(4, 0), kRed);
    EXPECT_EQ(Back(12, 0), kGreen) << "the second overlay over the first";
    EXPECT_EQ(Back(28, 0), 0xFF00FFFFu);
    EXPECT_EQ(Back(44, 0), kWhite) << "the base under the overlays";
    EXPECT_EQ(Back(50, 0), kGrey) << "what the BackSurface held";

    BackSurface->Fill(nullptr, kGrey);
    ComposeBackground("ABC0030");
    EXPECT_EQ(Back(4, 0), kWhite) << "digits '0' draw nothing";
    EXPECT_EQ(Back(20, 0), kBlue);
    EXPECT_EQ(Back(36, 0), kWhite);

    BackSurface->Fill(nullptr, kGrey);
    ComposeBackground("ABC0000");
    for (int32_t x : {4, 12, 20, 28}) EXPECT_EQ(Back(x, 0), kWhite);
}

TEST_F(ComposeTest, AMissingLayerOrAShortCodeIsAnError) {
    // The base exists, so the first check below fails for its missing overlay alone. The codes
    // after it are refused for their length: three or eight characters where seven are needed.
    UseScriptArchive({{"ABC0000.png", PngOf(Solid(kWhite))}});
    EXPECT_THROW(ComposeBackground("ABC0100"), ExceptionHandle);
    EXPECT_THROW(ComposeBackground("ABC"), ExceptionHandle);
    EXPECT_THROW(ComposeBackground("ABC00000"), ExceptionHandle);
    EXPECT_THROW(ComposeCharacter("A01", 3), ExceptionHandle);
    EXPECT_THROW(ComposeCharacter("", 4), ExceptionHandle);
}

TEST_F(ComposeTest, CharactersStandAtTheirLettersPlaceForEachCommand) {
    // The x at which a letter's pictures stand, chr for kind 3 and chl for kind 4.
    struct Place {
        char letter;
        int32_t chr;
        int32_t chl;
    };
    const Place places[] = {{'A', 414, 17}, {'B', 0, 13},   {'C', 420, 16}, {'D', 462, 63}, {'E', 432, 33},
                            {'J', 414, 0},  {'K', 417, 29}, {'L', 401, 11}, {'Z', 0, 0}};
    DataFiles files;
    // In the digits 000100 only the middle pair is nonzero, so each code draws just the body and a
    // single picture per letter is enough.
    for (const Place& p : places) files[std::string(1, p.letter) + "000100.png"] = PngOf(Solid(kRed, 2, 2));
    UseScriptArchive(files);
    for (const Place& p : places) {
        for (int kind : {3, 4}) {
            BackSurface->Fill(nullptr, kGrey);
            const std::string code = std::string(1, p.letter) + "000100";
            ComposeCharacter(code.c_str(), kind);
            const int32_t x = kind == 3 ? p.chr : p.chl;
            EXPECT_EQ(Back(x, 0), kRed) << code << " kind " << kind;
            EXPECT_EQ(Back(x + 1, 1), kRed) << code << " kind " << kind;
            // At x 0 there is no pixel to the left to compare.
            if (x > 0) {
                EXPECT_EQ(Back(x - 1, 0), kGrey) << code << " kind " << kind;
            }
            // The picture is 2 wide, so the grey must begin again right after it.
            EXPECT_EQ(Back(x + 2, 0), kGrey) << code << " kind " << kind;
        }
    }
    BackSurface->Fill(nullptr, kGrey);
    ComposeCharacter("b000100", 3);
    EXPECT_EQ(Back(0, 0), kRed) << "the lower-case letter b is B";
    EXPECT_EQ(Back(414, 0), kGrey);
    BackSurface->Fill(nullptr, kGrey);
    ComposeCharacter("a000100", 4);
    EXPECT_EQ(Back(17, 0), kRed) << "the lower-case letter a is A";
}

TEST_F(ComposeTest, TheHPictureOnlyWhenItsCodeIsNotZeroAndEveryPartByItsCode) {
    UseScriptArchive({
        {"H120000.png", PngOf(Solid(kBlue, 4, 4))},
        {"A003400.png", PngOf(Solid(kGreen, 4, 4))},
        {"A000056.png", PngOf(Strip(2, kRed))},
    });
    // The code splits into pairs: 12 names H120000, 34 names A003400 and 56 names A000056. The
    // face strip starts 2 pixels in, so 414 still shows the green body and 417 the red face over
    // it.
    ComposeCharacter("A123456", 3);
    EXPECT_EQ(Back(0, 0), kBlue) << "H12 at x 0";
    EXPECT_EQ(Back(414, 0), kGreen) << "the body at A's place";
    EXPECT_EQ(Back(414 + 3, 0), kRed) << "the face over the body";
    BackSurface->Fill(nullptr, kGrey);
    ComposeCharacter("A003400", 3);
    EXPECT_EQ(Back(0, 0), kGrey) << "no H picture for 00";
    EXPECT_EQ(Back(414, 0), kGreen);
    EXPECT_EQ(Back(414 + 3, 0), kGreen) << "no face for 00";
    BackSurface->Fill(nullptr, kGrey);
    // Kind 4 puts A at 17. With no body below it, the transparent start of the face leaves the
    // grey at 17, and the strip shows at 20.
    ComposeCharacter("A000056", 4);
    EXPECT_EQ(Back(17, 0), kGrey) << "no body for 00";
    EXPECT_EQ(Back(17 + 3, 0), kRed);
}

}  // namespace
