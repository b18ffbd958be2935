// Dialog units in pixels, the preview picture, and the rules of typed text
// and sorted lists that both dialog backends share.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/Dialog.h"
#include "host/DialogUnits.h"
#include "host/FontRasterizer.h"
#include "host/TextConvert.h"

namespace {

// A face whose letters advance by a table: A-Z by upper, a-z by lower pixels.
class LetterFace : public host::FontFace {
public:
    // The two advances settle the horizontal base unit, and ascent plus descent the vertical one.
    LetterFace(int upper, int lower, int ascent, int descent)
        : upper_(upper), lower_(lower), ascent_(ascent), descent_(descent) {}
    int32_t EmHeight() const override { return ascent_ + descent_; }
    int32_t Ascent() const override { return ascent_; }
    int32_t Descent() const override { return descent_; }
    // What is not a lower-case letter advances by upper, so digits and blanks would count as
    // capitals. The base units are to be taken from the 52 letters only.
    int32_t Advance(char32_t ch) override { return ch >= U'a' && ch <= U'z' ? lower_ : upper_; }
    // Nothing here draws text; measuring needs the metrics and advances alone.
    bool Render(char32_t, bool, host::GlyphImage&) override { return false; }

private:
    int upper_, lower_, ascent_, descent_;
};

// Hands out the same face whatever is asked for, and notes each request. The face has advances 8
// and 6 and a cell of 10 + 2, which makes the base units 7 by 12.
class LetterFonts : public host::FontRasterizer {
public:
    std::vector<std::string> Catalogue() override { return {}; }
    std::unique_ptr<host::FontFace> Open(const std::string& face, int32_t height) override {
        asked.push_back(face);
        heights.push_back(height);
        return std::make_unique<LetterFace>(8, 6, 10, 2);
    }
    std::vector<std::string> asked;
    std::vector<int32_t> heights;
};

}  // namespace

// The quotient is rounded to the nearest whole number, and a half goes away from zero on both
// sides: 2 * 7 / 4 = 3.5 gives 4, -2 * 7 / 4 = -3.5 gives -4, and 5 * 3 / -2 = -7.5 gives -8. A
// divisor of 0 gives -1 instead of a division fault. That is also a possible true result, so a
// caller cannot tell the two apart by the value.
TEST(DialogUnits, MulDivRoundsHalfAwayFromZero) {
    struct Case {
        int a, b, c, result;
    } cases[] = {
        {9, 96, 72, 12}, {1, 7, 4, 2}, {3, 7, 4, 5},     {2, 7, 4, 4},      {-1, 7, 4, -2}, {-2, 7, 4, -4},
        {5, 3, -2, -8},  {0, 7, 4, 0}, {310, 7, 4, 543}, {171, 12, 8, 257}, {7, 1, 0, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(host::MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

TEST(DialogUnits, BaseUnitsComeFromTheAverageLetterAndTheCellHeight) {
    // 26 * 8 + 26 * 6 = 364; 364 / 26 = 14; (14 + 1) / 2 = 7.
    LetterFace even(8, 6, 10, 2);
    host::DialogBaseUnits u = host::BaseUnitsOfFace(even);
    EXPECT_EQ(u.x, 7);
    EXPECT_EQ(u.y, 12);
    // 26 * 7 + 26 * 6 = 338; 338 / 26 = 13; (13 + 1) / 2 = 7; a width of 15 rounds 8.
    LetterFace odd(7, 6, 11, 3);
    EXPECT_EQ(host::BaseUnitsOfFace(odd).x, 7);
    LetterFace wide(9, 6, 11, 3);
    EXPECT_EQ(host::BaseUnitsOfFace(wide).x, 8);
    // The vertical unit is the cell height as it is, 11 + 3 = 14, with no averaging or rounding.
    EXPECT_EQ(host::BaseUnitsOfFace(wide).y, 14);
}

TEST(DialogUnits, TheDialogFontIsAskedForAtNinePoints) {
    {
        // With no rasterizer there is no font to measure, so the fixed fallback units must come
        // back. The braces end this guard before the next one is installed.
        host::ScopedFontRasterizer none(nullptr);
        host::DialogBaseUnits u = host::DialogFontBaseUnits();
        EXPECT_EQ(u.x, host::kFallbackBaseUnits.x);
        EXPECT_EQ(u.y, host::kFallbackBaseUnits.y);
    }
    LetterFonts fonts;
    host::ScopedFontRasterizer guard(&fonts);
    host::DialogBaseUnits u = host::DialogFontBaseUnits();
    EXPECT_EQ(u.x, 7);
    EXPECT_EQ(u.y, 12);
    // Measuring once opens the font once, and with the face and height checked below.
    ASSERT_EQ(fonts.asked.size(), 1u);
    EXPECT_EQ(fonts.asked[0], "ＭＳ Ｐゴシック");
    // Nine points at 96 dots an inch are 9 * 96 / 72 = 12 pixels.
    EXPECT_EQ(fonts.heights[0], 12);
}

TEST(DialogUnits, RectanglesConvertPositionAndSizeEach) {
    host::DialogBaseUnits u{7, 12};
    // The system dialog's OK button: 229, 125, 50, 31.
    host::HostRect r = host::DialogRectToPixels({229, 125, 50, 31}, u);
    EXPECT_EQ(r.left, 401);    // 229 * 7 / 4 = 400.75
    EXPECT_EQ(r.top, 188);     // 125 * 12 / 8 = 187.5
    EXPECT_EQ(r.right, 489);   // + 50 * 7 / 4 = 87.5
    EXPECT_EQ(r.bottom, 235);  // + 31 * 12 / 8 = 46.5
    host::DialogDescription d;
    d.width = 310;
    d.height = 171;
    int w, h;
    // 310 * 7 / 4 = 542.5 and 171 * 12 / 8 = 256.5, and both halves go up.
    host::DialogSizeToPixels(d, u, w, h);
    EXPECT_EQ(w, 543);
    EXPECT_EQ(h, 257);
}

TEST(DialogPicture, FillFrameAndStretch) {
    host::DialogPicture p(6, 4);
    // A pixel is 0xAARRGGBB, and Rgb sets the alpha byte to FF.
    const uint32_t grey = host::DialogPicture::Rgb(0x80, 0x80, 0x80), black = 0xFF000000u;
    p.Fill(grey);
    p.Frame(black);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            // The frame is one pixel thick and lies inside the picture, over the fill, so it has
            // to be drawn after it.
            bool edge = x == 0 || y == 0 || x == 5 || y == 3;
            EXPECT_EQ(p.At(x, y), edge ? black : grey) << x << "," << y;
        }
    }
    // Rectangles are clipped to the picture.
    p.Fill({-5, -5, 2, 2}, host::DialogPicture::Rgb(1, 2, 3));
    // The right and bottom of a rectangle are exclusive: one that ends at 2, 2 covers 1, 1 but not
    // 2, 2.
    EXPECT_EQ(p.At(1, 1), 0xFF010203u);
    EXPECT_EQ(p.At(2, 2), grey);

    // A 2 x 2 source of B, G, R, A bytes over 4 x 4: each source pixel covers 2 x 2.
    const uint8_t src[] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
    host::DialogPicture s(4, 4);
    // The last argument is the step in bytes from one row to the next, 2 pixels of 4 bytes. The
    // alpha bytes of the source are 0, yet the picture's pixels come out with FF.
    s.Stretch(src, 2, 2, 8);
    EXPECT_EQ(s.At(0, 0), 0xFF030201u);
    EXPECT_EQ(s.At(3, 0), 0xFF060504u);
    EXPECT_EQ(s.At(1, 3), 0xFF090807u);
    EXPECT_EQ(s.At(3, 3), 0xFF0C0B0Au);
    // Bottom-up: the last row in memory is the top row.
    host::DialogPicture b(2, 2);
    // The pointer names the row that comes out on top, which is the last in memory, and the
    // negative step walks back from there. Passing src itself with -8 would read in front of the
    // array.
    b.Stretch(src + 8, 2, 2, -8);
    EXPECT_EQ(b.At(0, 0), 0xFF090807u);
    EXPECT_EQ(b.At(0, 1), 0xFF030201u);
    // Shrinking takes the pixel each position falls on.
    host::DialogPicture one(1, 1);
    one.Stretch(src, 2, 2, 8);
    EXPECT_EQ(one.At(0, 0), 0xFF030201u);
}

// The first argument is the number of bytes the edit holds already, and the limit counts CP932
// bytes too. With 6 held and a limit of 8, "abc" has room for "ab". With 9 held, more than the
// limit, the room must come out as none and not wrap round to a huge unsigned number. Digit
// filtering drops single characters and goes on, so "1a2b3" gives "123".
TEST(DialogText, TypingStopsAtTheLimitOnACharacterBoundary) {
    struct Case {
        const char* typed;
        size_t there;
        int limit;
        bool digits;
        const char* accepted;
    } cases[] = {
        {"abcdefghij", 0, 8, false, "abcdefgh"},
        {"山田太郎花子", 0, 8, false, "山田太郎"},  // four full-width characters
        {"a山田太郎", 0, 8, false, "a山田太"},      // the fifth would be cut in half
        {"ｱｲｳ山", 0, 4, false, "ｱｲｳ"},              // half-width katakana take one byte
        {"abc", 6, 8, false, "ab"},                 // with six bytes there already
        {"abc", 8, 8, false, ""},
        {"abc", 9, 8, false, ""},
        {"1a2b3", 0, 30, true, "123"},
        {"１２3", 0, 30, true, "3"},  // full-width digits are not digits
        {"-5", 0, 30, true, "5"},
        {"12345", 0, 3, true, "123"},
        {"", 0, 8, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host::AcceptTypedText(c.there, c.typed, c.limit, c.digits), c.accepted)
            << c.typed << " limit " << c.limit;
    }
    // Seven bytes hold three characters of two bytes; the seventh would be half of the fourth and
    // is dropped. A limit beyond the end returns the whole text.
    EXPECT_EQ(host::CutCp932("山田太郎", 7), "山田太");
    EXPECT_EQ(host::CutCp932("ab", 5), "ab");
    EXPECT_EQ(host::CutCp932(std::string_view("a\x81", 2), 1), "a") << "a lone lead byte at the end is one byte";
}

// The whole text has to be a number: one sign is allowed, but no blank in front, no letter behind
// and no sign alone. Values outside a 32-bit int are refused rather than cut off, and the negative
// side reaches one further than the positive.
TEST(DialogText, NumbersReadAsAnEditHoldsThem) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"0", true, 0},
        {"2047", true, 2047},
        {"-12", true, -12},
        {"+7", true, 7},
        {"", false, 0},
        {"-", false, 0},
        {"12a", false, 0},
        {" 5", false, 0},
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"-2147483648", true, INT32_MIN},
        {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        int v = 0;
        EXPECT_EQ(host::ReadDialogNumber(c.text, v), c.ok) << c.text;
        // On a refusal only the return value is checked; nothing is demanded of the output then.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(DialogText, SortedLinesCompareBytesWithoutTheCaseOfLetters) {
    std::vector<std::string> lines;
    auto add = [&](const std::string& s) {
        // SortedInsertIndex expects lines that are sorted already, which holds because each line
        // is put where the call says, starting from an empty list.
        lines.insert(lines.begin() + static_cast<ptrdiff_t>(host::SortedInsertIndex(lines, s)), s);
    };
    // The lines with b and B show the rule on case. By plain bytes the capital B would come first;
    // with case left out the two match up to the number, and 2 goes before 9.
    for (const char* s :
         {"    TURN : 3", "       A : 1", "    A010 : 0", "       b : 2", "       B : 9", "  ZZZZZZ : 5"})
        add(s);
    std::vector<std::string> expected = {"       A : 1", "       b : 2", "       B : 9",
                                         "    A010 : 0", "    TURN : 3", "  ZZZZZZ : 5"};
    EXPECT_EQ(lines, expected) << "short names first, as they have more blanks; equal lines keep their order";
}
