// The fills: exactly width x height pixels in both forms and both row orders,
// and the flag Surface16::Fill gives.
#include <gtest/gtest.h>

#include <random>

#include "Surface16TestUtil.h"
#include "render16/FillPixels16.h"

namespace {

using FillFn = void (*)(uint16_t*, int32_t, int32_t, uint32_t, int32_t);
// The names in kFillNames follow the same order, as one index picks from both.
const FillFn kFills[] = {FillPixels16, FillPixels16Mmx};
const char* const kFillNames[] = {"plain", "mmx"};

TEST(FillPixels16, WritesExactlyTheRectangle) {
    for (int f = 0; f < 2; ++f) {
        // Width 0 must write nothing: the loop that builds the expected pixels doesn't run, so a
        // single changed pixel fails.
        for (int32_t width : {0, 1, 2, 3, 4, 5, 7, 8, 9, 13}) {
            for (int32_t height : {1, 2, 3}) {
                for (bool bottomUp : {true, false}) {
                    // Neither the form nor the row order enters the seed, so all four runs of a
                    // size start from the same pixels.
                    std::mt19937 g(static_cast<uint32_t>(width * 31 + height));
                    auto s = MakeSurface(width + 3, height + 2, bottomUp);
                    PaintRandom(*s, g);
                    std::vector<uint16_t> want = PixelsOf(*s);
                    for (int32_t y = 1; y <= height; ++y)
                        for (int32_t x = 1; x <= width; ++x) want[static_cast<size_t>(y) * (width + 3) + x] = 0xABCD;
                    // Only the low 16 bits are the pixel. The different upper half shows up a fill
                    // that stores the 32-bit value as it is, since every second pixel would then
                    // be 0x5555.
                    kFills[f](s->PixelAddress(1, 1), width, s->Pitch(), 0x5555ABCD, height);
                    _mm_empty();
                    EXPECT_EQ(FirstDifference(PixelsOf(*s), want, width + 3), "")
                        << kFillNames[f] << " " << width << " x " << height << (bottomUp ? " bottom-up" : " top-down");
                }
            }
        }
    }
}

TEST(Surface16Fill, OpaqueClearsTheFlagAndOtherwiseSetsIt) {
    struct Case {
        uint32_t colour;
        int32_t opaque;
        uint16_t want;
    };
    // Any nonzero opaque counts, hence the 7, and the colour's upper 16 bits are dropped. Without
    // opaque, 0x1234 becomes 0x1234 | 0x8000 = 0x9234.
    const Case cases[] = {
        {0x001F, 1, 0x001F}, {0x801F, 1, 0x001F}, {0x0000, 0, 0x8000}, {0x1234, 0, 0x9234}, {0xFFFF1234, 7, 0x1234},
    };
    for (const Case& c : cases) {
        for (int32_t form : FormsToRun()) {
            auto s = MakeSurface(800, 600);
            ScopedPixelMmx mmx(form);
            // A null rectangle fills the whole surface, so all 480000 pixels must have the wanted
            // value.
            s->Fill(nullptr, c.colour, c.opaque);
            EXPECT_TRUE(RectEqual(s->dirty, RECT{0, 0, 800, 600}));
            const std::vector<uint16_t> px = PixelsOf(*s);
            EXPECT_EQ(std::count(px.begin(), px.end(), c.want), static_cast<long>(px.size()))
                << Hex(c.colour) << " opaque " << c.opaque;
        }
    }
}

TEST(Surface16Fill, APartOfABottomUpSurface) {
    for (int32_t form : FormsToRun()) {
        auto s = MakeSurface(7, 5);
        // Right and bottom are exclusive, so this covers 5 x 3 pixels.
        const RECT r{1, 1, 6, 4};
        ScopedPixelMmx mmx(form);
        s->Fill(&r, 0, 0);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 7; ++x) {
                const bool inside = x >= 1 && x < 6 && y >= 1 && y < 4;
                // Colour 0 without opaque leaves just the flag, 0x8000. The pixels outside are
                // expected to be 0 because a new surface starts cleared.
                EXPECT_EQ(At(*s, x, y), inside ? 0x8000 : 0) << x << ", " << y;
            }
        EXPECT_TRUE(RectEqual(s->dirty, r));
    }
}

}  // namespace
