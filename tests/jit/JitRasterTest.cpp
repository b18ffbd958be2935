/*
 * Compares the effect blitter, which does everything in one request, with the same effect built
 * from separate raster operations. For each table row and width, the grey filter or tint is first
 * applied to a copy of the source, and the row's raster slot then blends that copy into a second
 * destination. Both destinations start from the same picture, so they must end up identical,
 * including the pixels around the drawn rectangle.
 */
#include <gtest/gtest.h>

#include "draw/jit/JitBlitter.h"
#include "draw/raster/RasterOps.h"
#include "jit/JitTestUtil.h"

using namespace jittest;

namespace {

// Effect flag bit for the tint. It is kept out of the raster request, where a FillBlend over the
// staged source takes its place.
constexpr uint32_t kTint = 0x40;

// What the raster operations do before the blend: nothing, the grey filter,
// or a tint laid over a copy of the source with FillBlend.
enum class Pre { None, Grey, Tint };

// One effect and its raster equivalent. The flags, slot and pre must describe the same drawing,
// because the test does not derive one from another.
struct Case {
    const char* name;
    uint32_t flags;  // the effect's flags (DrawOpacity and DrawEffect are added)
    int slot;        // the raster operation that draws the same
    // Has to be Grey when flags hold DrawGrayscale and Tint when they hold kTint, since those two
    // bits are removed from the raster request.
    Pre pre;
    uint32_t opacity;
    // Used by the tint rows; the top byte is the tint's strength, so 0x80 gives a weight of 129
    // out of 256 in ModelPixel.
    uint32_t color;
    uint32_t mask;
    bool stretched;
};

// A new row is only valid if a single raster slot, after at most one staging step, draws the same
// as the effect.
const Case kCases[] = {
    {"normal", 0, SlotBlend, Pre::None, 200, 0, 0, false},
    {"add", 1, SlotBlend, Pre::None, 200, 0, 0, false},
    {"subtract", 2, SlotBlend, Pre::None, 150, 0, 0, false},
    {"multiply", 3, SlotBlend, Pre::None, 255, 0, 0, false},
    {"screen", 4, SlotBlend, Pre::None, 90, 0, 0, false},
    {"lighten", 5, SlotBlend, Pre::None, 255, 0, 0, false},
    {"darken", 6, SlotBlend, Pre::None, 60, 0, 0, false},
    {"alpha", DrawSourceAlpha, SlotBlendAlpha, Pre::None, 255, 0, 0, false},
    {"alpha_add", DrawSourceAlpha | 1, SlotBlendAlpha, Pre::None, 120, 0, 0, false},
    {"alpha_multiply", DrawSourceAlpha | 3, SlotBlendAlpha, Pre::None, 200, 0, 0, false},
    {"alpha_screen", DrawSourceAlpha | 4, SlotBlendAlpha, Pre::None, 255, 0, 0, false},
    {"alpha_darken", DrawSourceAlpha | 6, SlotBlendAlpha, Pre::None, 33, 0, 0, false},
    {"composite", DrawDestAlpha, SlotComposite, Pre::None, 170, 0, 0, false},
    {"composite_alpha", DrawDestAlpha | DrawSourceAlpha, SlotCompositeAlpha, Pre::None, 255, 0, 0, false},
    {"composite_alpha_opacity", DrawDestAlpha | DrawSourceAlpha, SlotCompositeAlpha, Pre::None, 101, 0, 0, false},
    {"channels", DrawChannels, SlotCopyChannels, Pre::None, 255, 0, 0x00FF00FF, false},
    {"grey", DrawGrayscale, SlotBlend, Pre::Grey, 128, 0, 0, false},
    {"grey_screen", DrawGrayscale | 4, SlotBlend, Pre::Grey, 255, 0, 0, false},
    {"grey_alpha_multiply", DrawGrayscale | DrawSourceAlpha | 3, SlotBlendAlpha, Pre::Grey, 200, 0, 0, false},
    {"grey_composite_alpha", DrawGrayscale | DrawDestAlpha | DrawSourceAlpha, SlotCompositeAlpha, Pre::Grey, 230, 0, 0,
     false},
    {"tint", kTint, SlotBlend, Pre::Tint, 255, 0x80336699, 0, false},
    {"tint_add", kTint | 1, SlotBlend, Pre::Tint, 180, 0xC0FF2010, 0, false},
    {"tint_alpha_lighten", kTint | DrawSourceAlpha | 5, SlotBlendAlpha, Pre::Tint, 255, 0x40A0B0C0, 0, false},
    {"stretch", 0, SlotBlend, Pre::None, 200, 0, 0, true},
    {"stretch_bilinear", DrawBilinear, SlotBlend, Pre::None, 200, 0, 0, true},
    {"stretch_alpha", DrawSourceAlpha, SlotBlendAlpha, Pre::None, 255, 0, 0, true},
    {"stretch_bilinear_alpha", DrawSourceAlpha | DrawBilinear, SlotBlendAlpha, Pre::None, 140, 0, 0, true},
    // Grey of a nearest sample is the nearest of the grey picture (of a
    // bilinear sample it is not: the luma is rounded before or after).
    {"stretch_grey_alpha", DrawGrayscale | DrawSourceAlpha, SlotBlendAlpha, Pre::Grey, 255, 0, 0, true},
};

// The effect blitter's pixels equal those of the raster operations' pieces
// laid one after the other, wherever such pieces exist.
TEST(JitRaster, EffectsEqualCompositionsOfRasterOperations) {
    const RasterOps32& ops = RasterOps32::Instance();
    for (const Case& c : kCases)
        for (int32_t w : {1, 2, 3, 17}) {
            // Unstretched sources match the destination size exactly. Stretched ones have w / 2 +
            // 2 columns and 3 rows for 5: widths 1 and 2 shrink from 2 and 3 columns, width 3
            // keeps its size, and width 17 grows from 10 columns.
            const int32_t sw = c.stretched ? w / 2 + 2 : w, sh = c.stretched ? 3 : 4;
            PixelImage src = Picture(sw, sh, 5 + w);
            // The extra columns and rows leave a border around d, so a write beside the rectangle
            // shows up in the final comparison.
            PixelImage got = Picture(w + 2, 6, 9 + w), want = Picture(w + 2, 6, 9 + w);
            const RECT d{1, 1, 1 + w, c.stretched ? 6 : 5};

            DrawParams effect;
            effect.flags = DrawEffect | DrawOpacity | c.flags;
            effect.opacity = static_cast<int32_t>(c.opacity);
            effect.color = c.color;
            effect.channelMask = c.mask;
            // A new blitter for each case means that no loop from an earlier row can be reused.
            JitBlitter blitter;
            ASSERT_EQ(blitter.Blit(got.Buffer(), &d, &src.Buffer(), nullptr, &effect), 1) << c.name;

            // The source after the steps before the blend.
            PixelImage staged = Picture(sw, sh, 5 + w);
            if (c.pre == Pre::Grey) {
                const POINT origin{0, 0};
                const RECT all = staged.Buffer().Bounds();
                // The filter works in place on the staged copy, which was made with the same seed
                // as src; src itself stays as the effect blitter saw it.
                ASSERT_EQ(ops.Grayscale(staged.Buffer(), &all, staged.Buffer(), &origin, nullptr), 1);
            } else if (c.pre == Pre::Tint) {
                DrawParams tint;
                tint.flags = DrawColor | DrawForceBlend;
                tint.color = c.color;
                ASSERT_EQ(ops.FillBlend(staged.Buffer(), nullptr, nullptr, nullptr, &tint), 1);
            }
            DrawParams raster;
            // The staged source already carries the grey or tint, so those bits go. DrawBilinear
            // and the blend mode stay, because the raster operation has to sample and blend in the
            // same way.
            raster.flags = DrawOpacity | DrawForceBlend | (c.flags & ~(DrawGrayscale | kTint));
            raster.opacity = static_cast<int32_t>(c.opacity);
            raster.channelMask = c.mask;
            ASSERT_EQ(ops.Call(c.slot, want.Buffer(), &d, &staged.Buffer(), nullptr, &raster), 1) << c.name;

            for (int32_t y = 0; y < 6; ++y)
                for (int32_t x = 0; x < w + 2; ++x)
                    ASSERT_EQ(Hex(got.Buffer().Pixel32(x, y)), Hex(want.Buffer().Pixel32(x, y)))
                        << c.name << " w=" << w << " at " << x << "," << y;
        }
}

}  // namespace
