/*
 * Draws small images through the 32-bit and 8-bit operation sets and compares single pixels or
 * whole rows with values worked out by hand. An operation returns 1 when it accepts the call and 0
 * when it refuses, and many tests check that result beside the pixels. A ScopedKernelForm selects
 * the kernel form for its block, so the tests that loop over forms hold one set of numbers against
 * several kernels, or name a separate number where the forms differ. Images and parameters are
 * locals that outlive the calls using them.
 */
#include <gtest/gtest.h>

#include "draw/raster/GraphicsEnv.h"
#include "draw/raster/RasterOps.h"
#include "raster/RasterTestUtil.h"

namespace {

// Returns the base interface, so the tests reach an operation either by name or by slot number
// through Call.
const RasterOps& Ops32() {
    return RasterOps32::Instance();
}
const RasterOps& Ops8() {
    return RasterOps8::Instance();
}

// The two forms most tests loop over; the overlapping copy test lists Sse2 and Avx2 as well.
const KernelForm kForms[] = {KernelForm::Plain, KernelForm::Mmx};

// One source pixel drawn over one destination pixel in both forms.
struct PixelCase {
    const char* what;
    // Handed to Call, which picks the operation by number, so one table can cover many operations.
    int slot;
    uint32_t dst;
    uint32_t src;  // the source pixel (or mask byte for 8-bit sources)
    int srcBits;
    // The tables fill this by position. As the cases use it: flags, channel mask, colour (or
    // level, gain, hue), a second value such as vague, two offsets, the rule image, the blur
    // radius and the opacity.
    DrawParams params;
    // 1 for an accepted call, 0 for a refused one; a refused case expects the destination colour
    // back.
    int result;
    uint32_t expected;
};

// Runs the whole table once per kernel form. A 3 x 1 row gives the kernels neighbours on both
// sides of the pixel that is compared.
void RunPixelCases(const PixelCase* cases, size_t count) {
    for (KernelForm form : kForms) {
        ScopedKernelForm scoped(form);
        for (size_t i = 0; i < count; ++i) {
            const PixelCase& c = cases[i];
            // Both images are rebuilt for each case because drawing changes the destination, and
            // the next case or form must start from c.dst.
            PixelImage d = rt::Solid32(3, 1, c.dst);
            PixelImage s = c.srcBits == 32 ? rt::Solid32(3, 1, c.src) : rt::Solid8(3, 1, static_cast<uint8_t>(c.src));
            const RECT r{0, 0, 3, 1};
            const int result = Ops32().Call(c.slot, d.Buffer(), &r, &s.Buffer(), &r, &c.params);
            EXPECT_EQ(result, c.result) << c.what;
            EXPECT_EQ(d.Buffer().Pixel32(1, 0), c.expected)
                << c.what << " form " << static_cast<int>(form) << std::hex << " got " << d.Buffer().Pixel32(1, 0);
        }
    }
}

TEST(Operations, PixelExamples) {
    // Opacity 128 becomes weight 129, so white over black gives floor(255 * 129 / 256) = 128 =
    // 0x80, and grey 200 gives floor(200 * 129 / 256) = 100 = 0x64. Add clamps 100 + 200 to 255,
    // and subtract clamps 100 - 200 to 0. DrawForceBlend matters at full opacity: without it the
    // source alpha is copied too, with it the destination alpha stays. Compositing 0xFF at opacity
    // 77 over transparent leaves alpha 77 = 0x4D and the source colour undimmed.
    const PixelCase cases[] = {
        {"blend 128 white over black",
         SlotBlend,
         0xFF000000,
         0xFFFFFFFF,
         32,
         {DrawOpacity, 0, 0, 0, 0, 0, nullptr, 0, 128},
         1,
         0xFF808080},
        {"blend 255 mode 0 copies alpha too",
         SlotBlend,
         0x10000000,
         0xFF123456,
         32,
         {DrawOpacity, 0, 0, 0, 0, 0, nullptr, 0, 255},
         1,
         0xFF123456},
        {"forced blend keeps the alpha",
         SlotBlend,
         0x10000000,
         0xFF123456,
         32,
         {DrawOpacity | DrawForceBlend, 0, 0, 0, 0, 0, nullptr, 0, 255},
         1,
         0x10123456},
        {"add 200 over 100",
         SlotBlend,
         0xFF646464,
         0xFFC8C8C8,
         32,
         {BlendAdd | DrawForceBlend, 0, 0, 0, 0, 0, nullptr, 0, 0},
         1,
         0xFFFFFFFF},
        {"subtract 200 from 100",
         SlotBlend,
         0xFF646464,
         0xFFC8C8C8,
         32,
         {BlendSubtract, 0, 0, 0, 0, 0, nullptr, 0, 0},
         1,
         0xFF000000},
        {"lighten", SlotBlend, 0xFF10F010, 0xFFF01010, 32, {BlendLighten, 0, 0, 0, 0, 0, nullptr, 0, 0}, 1, 0xFFF0F010},
        {"darken", SlotBlend, 0xFF10F010, 0xFFF01010, 32, {BlendDarken, 0, 0, 0, 0, 0, nullptr, 0, 0}, 1, 0xFF101010},
        {"8-bit source blends its table colour",
         SlotBlend,
         0xFF000000,
         200,
         8,
         {DrawOpacity, 0, 0, 0, 0, 0, nullptr, 0, 128},
         1,
         0xFF646464},
        {"8-bit source in add refused",
         SlotBlend,
         0xFF000000,
         200,
         8,
         {BlendAdd, 0, 0, 0, 0, 0, nullptr, 0, 0},
         0,
         0xFF000000},
        {"blend alpha of alpha 0 leaves the destination",
         SlotBlendAlpha,
         0x7F112233,
         0x00FFFFFF,
         32,
         {DrawSourceAlpha | DrawOpacity, 0, 0, 0, 0, 0, nullptr, 0, 200},
         1,
         0x7F112233},
        {"blend alpha of alpha 128",
         SlotBlendAlpha,
         0xFF000000,
         0x80FFFFFF,
         32,
         {DrawSourceAlpha, 0, 0, 0, 0, 0, nullptr, 0, 0},
         1,
         0xFF808080},
        {"fill blend 0x80FFFFFF over black",
         SlotFillBlend,
         0x00000000,
         0,
         32,
         {DrawColor, 0, 0x80FFFFFF, 0, 0, 0, nullptr, 0, 0},
         1,
         0x00808080},
        {"fill blend opaque replaces",
         SlotFillBlend,
         0x33000000,
         0,
         32,
         {DrawColor, 0, 0xFF102030, 0, 0, 0, nullptr, 0, 0},
         1,
         0xFF102030},
        {"forced fill blend keeps alpha",
         SlotFillBlend,
         0x33000000,
         0,
         32,
         {DrawColor | DrawForceBlend, 0, 0xFF102030, 0, 0, 0, nullptr, 0, 0},
         1,
         0x33102030},
        {"fill blend ignores opacity 0",
         SlotFillBlend,
         0x00000000,
         0,
         32,
         {DrawColor | DrawOpacity, 0, 0x80FFFFFF, 0, 0, 0, nullptr, 0, 0},
         1,
         0x00808080},
        {"fill channels red only",
         SlotFillChannels,
         0x11223344,
         0,
         32,
         {DrawColor | DrawChannels, 0x00FF0000, 0xFFAABBCC, 0, 0, 0, nullptr, 0, 0},
         1,
         0x11AA3344},
        {"colour mask byte 0",
         SlotColorMask,
         0x11223344,
         0,
         8,
         {DrawColor | DrawSourceAlpha, 0, 0xFFAABBCC, 0, 0, 0, nullptr, 0, 0},
         1,
         0x11223344},
        {"colour mask byte 255",
         SlotColorMask,
         0x11223344,
         255,
         8,
         {DrawColor | DrawSourceAlpha, 0, 0xFFAABBCC, 0, 0, 0, nullptr, 0, 0},
         1,
         0x11AABBCC},
        {"fill composite over transparent",
         SlotFillComposite,
         0x00000000,
         0,
         32,
         {DrawColor | DrawDestAlpha, 0, 0xFF0000FF, 0, 0, 0, nullptr, 0, 0},
         1,
         0xFF0000FF},
        {"fill composite half over transparent",
         SlotFillComposite,
         0x00000000,
         0,
         32,
         {DrawColor | DrawDestAlpha, 0, 0x800000FF, 0, 0, 0, nullptr, 0, 0},
         1,
         0x800000FF},
        {"fill composite half red over opaque black",
         SlotFillComposite,
         0xFF000000,
         0,
         32,
         {DrawColor | DrawDestAlpha, 0, 0x80FF0000, 0, 0, 0, nullptr, 0, 0},
         1,
         0xFF800000},
        {"mask composite byte 0 over alpha",
         SlotColorMaskComposite,
         0x40112233,
         0,
         8,
         {0x8E0, 0, 0xFFAABBCC, 0, 0, 0, nullptr, 0, 0},
         1,
         0x40112233},
        {"mask composite byte 0 over transparent",
         SlotColorMaskComposite,
         0x00112233,
         0,
         8,
         {0x8E0, 0, 0xFFAABBCC, 0, 0, 0, nullptr, 0, 0},
         1,
         0x00AABBCC},
        {"mask composite full",
         SlotColorMaskComposite,
         0x40112233,
         255,
         8,
         {0x8E0, 0, 0xFFAABBCC, 0, 0, 0, nullptr, 0, 0},
         1,
         0xFFAABBCC},
        {"composite over transparent",
         SlotComposite,
         0x00000000,
         0xFF336699,
         32,
         {DrawDestAlpha | DrawOpacity, 0, 0, 0, 0, 0, nullptr, 0, 77},
         1,
         0x4D336699},
        {"composite alpha over transparent",
         SlotCompositeAlpha,
         0x00000000,
         0x80336699,
         32,
         {DrawDestAlpha | DrawSourceAlpha, 0, 0, 0, 0, 0, nullptr, 0, 0},
         1,
         0x80336699},
        {"channel copy alpha only",
         SlotCopyChannels,
         0x11223344,
         0xAABBCCDD,
         32,
         {DrawChannels, 0xFF000000, 0, 0, 0, 0, nullptr, 0, 0},
         1,
         0xAA223344},
        {"channel copy of a grey byte",
         SlotCopyChannels,
         0x11223344,
         0x80,
         8,
         {DrawChannels, 0x0000FF00, 0, 0, 0, 0, nullptr, 0, 0},
         1,
         0x11228044},
        {"copy of a grey byte", SlotCopy, 0xFFFFFFFF, 200, 8, {}, 1, 0x00C8C8C8},
    };
    RunPixelCases(cases, std::size(cases));
}

// The multiply and screen modes use different products in the two forms.
TEST(Operations, MultiplyDiffersByForm) {
    // 128 times 1, scaled back to a byte, falls between 0 and 1. The plain form yields 1 and the
    // MMX form 0, so the expected value belongs to the form and one shared number would fail in
    // one of them.
    const DrawParams p{BlendMultiply, 0, 0, 0, 0, 0, nullptr, 0, 0};
    struct Case {
        KernelForm form;
        uint32_t expected;
    };
    for (const Case& c : {Case{KernelForm::Plain, 0xFF010101}, Case{KernelForm::Mmx, 0xFF000000}}) {
        ScopedKernelForm scoped(c.form);
        PixelImage d = rt::Solid32(1, 1, 0xFF808080);
        PixelImage s = rt::Solid32(1, 1, 0xFF010101);
        ASSERT_EQ(Ops32().Blend(d.Buffer(), nullptr, &s.Buffer(), nullptr, &p), 1);
        EXPECT_EQ(d.Buffer().Pixel32(0, 0), c.expected);
    }
}

TEST(Operations, CopyOverlapsAndMirrors) {
    PixelImage image(6, 1, 32);
    PixelBuffer& b = image.Buffer();
    // Each pixel carries its own column number, so the expected row shows where every pixel came
    // from.
    for (int x = 0; x < 6; ++x) b.Pixel32(x, 0) = 0xFF000000u + x;
    for (KernelForm form : {KernelForm::Plain, KernelForm::Mmx, KernelForm::Sse2, KernelForm::Avx2}) {
        ScopedKernelForm scoped(form);
        // The copy works in place and changes the row, so each form needs it refilled.
        for (int x = 0; x < 6; ++x) b.Pixel32(x, 0) = 0xFF000000u + x;
        // Source and destination share a buffer, with the destination one pixel to the right. A
        // simple left-to-right copy would read pixels it had just written and smear column 0 along
        // the row; the result must hold the values from before the call.
        const RECT dst{1, 0, 6, 1}, src{0, 0, 5, 1};
        ASSERT_EQ(Ops32().Copy(b, &dst, &b, &src, nullptr), 1);
        const std::vector<uint32_t> expected{0xFF000000, 0xFF000000, 0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
        EXPECT_EQ(rt::Pixels32(b), expected);
    }
    PixelImage four(4, 1, 32), out(4, 1, 32);
    for (int x = 0; x < 4; ++x) four.Buffer().Pixel32(x, 0) = 10 + x;
    // A rectangle whose left is greater than its right asks for mirroring. Reading columns 3 down
    // to 0 turns 10, 11, 12, 13 into 13, 12, 11, 10.
    const RECT d{0, 0, 4, 1}, mirrored{4, 0, 0, 1};
    ASSERT_EQ(Ops32().Copy(out.Buffer(), &d, &four.Buffer(), &mirrored, nullptr), 1);
    EXPECT_EQ(rt::Pixels32(out.Buffer()), (std::vector<uint32_t>{13, 12, 11, 10}));
    // An 8-bit source mirrored both ways.
    PixelImage grey(2, 2, 8), wide(2, 2, 32);
    grey.Buffer().Pixel8(0, 0) = 1, grey.Buffer().Pixel8(1, 0) = 2;
    grey.Buffer().Pixel8(0, 1) = 3, grey.Buffer().Pixel8(1, 1) = 4;
    // Both axes are reversed, so the first pixel drawn is the bottom right one, 4. Each grey byte
    // is repeated in red, green and blue with alpha 0, giving 0x040404.
    const RECT d2{0, 0, 2, 2}, both{2, 2, 0, 0};
    ASSERT_EQ(Ops32().Copy(wide.Buffer(), &d2, &grey.Buffer(), &both, nullptr), 1);
    EXPECT_EQ(rt::Pixels32(wide.Buffer()), (std::vector<uint32_t>{0x040404, 0x030303, 0x020202, 0x010101}));
}

TEST(Operations, StretchedCopies) {
    for (KernelForm form : kForms) {
        ScopedKernelForm scoped(form);
        // 2 x 2 to 4 x 4 with bilinear interpolates every channel.
        PixelImage s(2, 2, 32), d(4, 4, 32);
        // Columns run from black to red and both rows are equal, so only the horizontal weight
        // shows in the results.
        s.Buffer().Pixel32(0, 0) = 0xFF000000, s.Buffer().Pixel32(1, 0) = 0xFFFF0000;
        s.Buffer().Pixel32(0, 1) = 0xFF000000, s.Buffer().Pixel32(1, 1) = 0xFFFF0000;
        const DrawParams bilinear{DrawBilinear};
        const RECT dr{0, 0, 4, 4}, sr{0, 0, 2, 2};
        ASSERT_EQ(Ops32().Copy(d.Buffer(), &dr, &s.Buffer(), &sr, &bilinear), 1);
        // Step 1/4 over the one interval left after moving the edges in.
        EXPECT_EQ(d.Buffer().Pixel32(0, 0), 0xFF000000u);
        // Column 2 lies at 2 * 1/4 = 0.5, and 255 * 0.5 = 127.5 is cut to 0x7F. Column 3 lies at
        // 0.75, and 191.25 is cut to 0xBF.
        EXPECT_EQ(d.Buffer().Pixel32(2, 0), 0xFF7F0000u);
        EXPECT_EQ(d.Buffer().Pixel32(3, 3), 0xFFBF0000u);
        // 1 x 5 to 2 x 10: too narrow for bilinear, so nearest.
        PixelImage thin(1, 5, 32), tall(2, 10, 32);
        for (int y = 0; y < 5; ++y) thin.Buffer().Pixel32(0, y) = 100u + y;
        const RECT td{0, 0, 2, 10}, ts{0, 0, 1, 5};
        ASSERT_EQ(Ops32().Copy(tall.Buffer(), &td, &thin.Buffer(), &ts, &bilinear), 1);
        // Ten rows from five means two destination rows for each source row, hence y / 2.
        for (int y = 0; y < 10; ++y) EXPECT_EQ(tall.Buffer().Pixel32(1, y), 100u + y / 2);
        // 4 x 4 at 2 x 2 (shrunk to half): nearest even with bilinear.
        PixelImage big(4, 4, 32), small(2, 2, 32);
        rt::Paint32(big.Buffer(), 5, rt::AlphaClass::Opaque);
        const RECT bd{0, 0, 2, 2}, bs{0, 0, 4, 4};
        ASSERT_EQ(Ops32().Copy(small.Buffer(), &bd, &big.Buffer(), &bs, &bilinear), 1);
        // At a scale of exactly one half, destination (1, 1) takes source (2, 2) unmixed.
        EXPECT_EQ(small.Buffer().Pixel32(1, 1), big.Buffer().Pixel32(2, 2));
        // 2 x 2 to 3 x 3 interpolates.
        PixelImage three(3, 3, 32);
        const RECT d3{0, 0, 3, 3};
        ASSERT_EQ(Ops32().Copy(three.Buffer(), &d3, &s.Buffer(), &sr, &bilinear), 1);
        // An exact third of 255 would be 85 = 0x55. The expected 0x54 = 84 pins a weight slightly
        // below one third, so a change in the rounding of the step shows up here.
        EXPECT_EQ(three.Buffer().Pixel32(1, 0), 0xFF540000u);
    }
}

// Bilinear only with the flag, at least 2 x 2 and not shrunk to half or less.
// A bilinear result shows values between the source's (0, 20, 40, ...).
TEST(Operations, BilinearEligibility) {
    // Source size, destination size and flags for one scaling, with whether it should interpolate.
    struct Case {
        int sw, sh, dw, dh;
        uint32_t flags;
        bool bilinear;
    };
    // The limit is strict. 5 to 3 and 7 to 4 stay above half size and interpolate, while 6 to 3
    // and 4 to 2 are exactly half and take the nearest pixel. The 1-wide and 1-high sources fail
    // the 2 x 2 minimum even though they are enlarged.
    const Case cases[] = {
        {2, 2, 3, 3, DrawBilinear, true},
        {5, 5, 3, 3, DrawBilinear, true},
        {7, 7, 4, 4, DrawBilinear, true},
        {4, 4, 2, 2, DrawBilinear, false},
        {6, 6, 3, 3, DrawBilinear, false},
        {1, 5, 2, 10, DrawBilinear, false},
        {5, 1, 10, 2, DrawBilinear, false},
        {2, 2, 3, 3, 0, false},
        {5, 5, 3, 3, 0, false},
    };
    for (const Case& c : cases) {
        // The three operations must reach the same decision for the same rectangles and flags.
        for (int slot : {SlotCopy, SlotBlend, SlotBlendAlpha}) {
            PixelImage s(c.sw, c.sh, 32), d(c.dw, c.dh, 32);
            // The largest value is (6 + 6) * 20 = 240 in the 7 x 7 case, so the steps of 20 never
            // spill out of the blue byte. Alpha is 255 throughout, which lets BlendAlpha draw the
            // samples whole.
            for (int y = 0; y < c.sh; ++y)
                for (int x = 0; x < c.sw; ++x) s.Buffer().Pixel32(x, y) = 0xFF000000u | ((x + y) * 20u);
            DrawParams p{c.flags | DrawForceBlend};
            if (slot == SlotBlendAlpha) p.flags |= DrawSourceAlpha;
            const RECT dr{0, 0, c.dw, c.dh}, sr{0, 0, c.sw, c.sh};
            ASSERT_EQ(Ops32().Call(slot, d.Buffer(), &dr, &s.Buffer(), &sr, &p), 1);
            bool between = false;
            // Nearest sampling can only return source values, which are multiples of 20 in blue.
            // One remainder is enough to prove that pixels were mixed.
            for (uint32_t px : rt::Pixels32(d.Buffer())) between |= (px & 0xFF) % 20 != 0;
            EXPECT_EQ(between, c.bilinear) << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << " slot " << slot;
        }
    }
}

// A bilinear sample between opaque red and transparent black stays red.
TEST(Operations, TransparentNeighbourRule) {
    // Column 1 of 3 samples one third of the way from the opaque column to the transparent one,
    // which leaves two thirds of the alpha: 170 = 0xAA.
    PixelImage s(2, 2, 32), d(3, 3, 32);
    s.Buffer().Pixel32(0, 0) = 0xFFFF0000, s.Buffer().Pixel32(1, 0) = 0x00000000;
    s.Buffer().Pixel32(0, 1) = 0xFFFF0000, s.Buffer().Pixel32(1, 1) = 0x00000000;
    const DrawParams bilinear{DrawBilinear};
    const RECT dr{0, 0, 3, 3}, sr{0, 0, 2, 2};
    {
        ScopedKernelForm plain(KernelForm::Plain);
        ASSERT_EQ(Ops32().Copy(d.Buffer(), &dr, &s.Buffer(), &sr, &bilinear), 1);
        // The colour comes from the opaque neighbour alone, and just the alpha fades.
        EXPECT_EQ(d.Buffer().Pixel32(1, 1) & 0x00FFFFFF, 0xFF0000u);
        EXPECT_EQ(d.Buffer().Pixel32(1, 1) >> 24, 0xAAu);
    }
    {
        // The MMX copy interpolates the pixels as they are.
        ScopedKernelForm mmx(KernelForm::Mmx);
        ASSERT_EQ(Ops32().Copy(d.Buffer(), &dr, &s.Buffer(), &sr, &bilinear), 1);
        // Here red fades along with alpha, both to 0xAA, so the plain expectation above would not
        // hold for this form.
        EXPECT_EQ(d.Buffer().Pixel32(1, 1), 0xAAAA0000u);
    }
    // BlendAlpha applies the rule in both forms.
    for (KernelForm form : kForms) {
        ScopedKernelForm scoped(form);
        PixelImage canvas = rt::Solid32(3, 3, 0xFF000000);
        const DrawParams p{DrawSourceAlpha | DrawBilinear};
        ASSERT_EQ(Ops32().BlendAlpha(canvas.Buffer(), &dr, &s.Buffer(), &sr, &p), 1);
        // Full red at alpha 170 has weight 171: floor(255 * 171 / 256) = 170 = 0xAA. Had the
        // sample's red already been dimmed to 170, the result would drop to 113, so this value
        // shows that the colour was not weakened twice.
        EXPECT_EQ(canvas.Buffer().Pixel32(1, 1), 0xFFAA0000u);
    }
}

TEST(Operations, BlendStretch) {
    PixelImage s(3, 3, 32), d(6, 6, 32);
    rt::Paint32(s.Buffer(), 9, rt::AlphaClass::Opaque);
    const RECT dr{0, 0, 6, 6}, sr{0, 0, 3, 3};
    const DrawParams bilinear{DrawBilinear | DrawOpacity, 0, 0, 0, 0, 0, nullptr, 0, 200};
    // The same 3 x 3 to 6 x 6 stretch is tried three ways: the ordinary blend accepts it, while
    // the add mode and Composite return 0.
    EXPECT_EQ(Ops32().Blend(d.Buffer(), &dr, &s.Buffer(), &sr, &bilinear), 1);
    EXPECT_NE(d.Buffer().Pixel32(1, 1), 0u);
    const DrawParams add{BlendAdd | DrawBilinear};
    EXPECT_EQ(Ops32().Blend(d.Buffer(), &dr, &s.Buffer(), &sr, &add), 0);
    const DrawParams composite{DrawDestAlpha};
    EXPECT_EQ(Ops32().Composite(d.Buffer(), &dr, &s.Buffer(), &sr, &composite), 0);
}

TEST(Operations, BlendAlphaOfEightBitIsBlend) {
    PixelImage grey(4, 2, 8);
    rt::Paint8(grey.Buffer(), 3);
    // The same parameters go to both calls, including DrawSourceAlpha. An 8-bit source has no
    // alpha channel, so the flag must make no difference, and opacity 99 alone sets the weight.
    const DrawParams p{DrawSourceAlpha | DrawOpacity, 0, 0, 0, 0, 0, nullptr, 0, 99};
    PixelImage a = rt::Solid32(4, 2, 0xFF204080), b = rt::Solid32(4, 2, 0xFF204080);
    ASSERT_EQ(Ops32().BlendAlpha(a.Buffer(), nullptr, &grey.Buffer(), nullptr, &p), 1);
    ASSERT_EQ(Ops32().Blend(b.Buffer(), nullptr, &grey.Buffer(), nullptr, &p), 1);
    EXPECT_EQ(rt::Pixels32(a.Buffer()), rt::Pixels32(b.Buffer()));
}

// ---- transitions ----

struct TransitionFixture {
    // Run draws into this image and does not reset it, so a second Run starts from what the first
    // one left.
    PixelImage dst = rt::Solid32(256, 1, 0xFF000000);
    PixelImage src = rt::Solid32(256, 1, 0xFFFFFFFF);
    PixelImage rule{256, 1, 8};
    TransitionFixture() {
        for (int x = 0; x < 256; ++x) rule.Buffer().Pixel8(x, 0) = static_cast<uint8_t>(x);
    }
    // Draws and returns the blue channel of every pixel (the drawn weight).
    std::vector<int> Run(uint32_t level, int vague, int* result, const PixelBuffer* ruleImage) {
        // The level travels in the colour position and the softness in the one after it. White
        // over black at weight V + 1 gives floor(255 * (V + 1) / 256) = V, so the blue byte read
        // below is V itself.
        const DrawParams p{DrawTransition, 0, level, vague, 0, 0, ruleImage, 0, 0};
        *result = RasterOps32::Instance().Transition(dst.Buffer(), nullptr, &src.Buffer(), nullptr, &p);
        std::vector<int> out;
        for (int x = 0; x < 256; ++x) out.push_back(dst.Buffer().Pixel32(x, 0) & 0xFF);
        return out;
    }
};

TEST(Operations, TransitionLevels) {
    for (KernelForm form : kForms) {
        ScopedKernelForm scoped(form);
        struct Case {
            uint32_t level;
            int vague;
            int firstShown, lastShown;  // rule values drawn whole; outside nothing (V = 0)
        };
        // Below 256 the source comes in from the low rule values: level 255 shows values under
        // 254. Above 256 it leaves in the same order: level 511 shows values from 511 - 257 = 254
        // up. The pair -1, -1 matches no column and stands for nothing shown.
        const Case cases[] = {{1, 0, -1, -1}, {255, 0, 0, 253}, {257, 0, 0, 255}, {511, 0, 254, 255}};
        for (const Case& c : cases) {
            // A new fixture for each level, since pixels drawn by the previous one would otherwise
            // remain.
            TransitionFixture f;
            int result;
            const std::vector<int> out = f.Run(c.level, c.vague, &result, &f.rule.Buffer());
            ASSERT_EQ(result, 1);
            for (int r = 0; r < 256; ++r) {
                const bool shown = r >= c.firstShown && r <= c.lastShown;
                EXPECT_EQ(out[r], shown ? 255 : 0) << "level " << c.level << " rule " << r;
            }
        }
        // A soft edge of 16 at level 64: full below 63, fading over 63..78, none above.
        TransitionFixture f;
        int result;
        const std::vector<int> out = f.Run(64, 16, &result, &f.rule.Buffer());
        // The edge starts at level - 1 = 63, which is still drawn whole, and 63 + 16 = 79 is the
        // first value with nothing. Value 70 lies inside, where the test asks just for a partial
        // weight and leaves the exact slope open.
        EXPECT_EQ(out[62], 255);
        EXPECT_EQ(out[63], 255);
        EXPECT_GT(out[70], 0);
        EXPECT_LT(out[70], 255);
        EXPECT_EQ(out[79], 0);
    }
}

TEST(Operations, TransitionWithoutRule) {
    TransitionFixture f;
    int result;
    // Opaque source: every rule value is 255, nothing shows below 256.
    std::vector<int> out = f.Run(200, 0, &result, nullptr);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out[10], 0);
    // The first call drew nothing, so the image is still black here. Without a rule image the
    // source alpha serves as the rule, and 256 is enough to show its highest value, 255, in full.
    out = f.Run(256, 0, &result, nullptr);
    EXPECT_EQ(out[10], 255);
}

TEST(Operations, TransitionRefusals) {
    TransitionFixture f;
    PixelImage smallRule(255, 1, 8);
    struct Case {
        const char* what;
        DrawParams p;
        // 1 also stands for levels 0 and 512, which are valid ends that draw nothing.
        int result;
    };
    // The drawing is 256 wide, so a rule of 255 columns, or one of 256 shifted by 1, would be read
    // past its right edge. An offset of INT32_MAX overflows a 32-bit sum once the width is added,
    // so a bounds check must not rely on that sum.
    const Case cases[] = {
        {"level above 512", {DrawTransition, 0, 513, 0, 0, 0, &f.rule.Buffer(), 0, 0}, 0},
        {"vague above 511", {DrawTransition, 0, 100, 512, 0, 0, &f.rule.Buffer(), 0, 0}, 0},
        {"level 0", {DrawTransition, 0, 0, 0, 0, 0, &f.rule.Buffer(), 0, 0}, 1},
        {"level 512", {DrawTransition, 0, 512, 0, 0, 0, &f.rule.Buffer(), 0, 0}, 1},
        {"rule one past the right edge", {DrawTransition, 0, 100, 0, 1, 0, &f.rule.Buffer(), 0, 0}, 0},
        {"rule too small", {DrawTransition, 0, 100, 0, 0, 0, &smallRule.Buffer(), 0, 0}, 0},
        {"rule offset that would wrap", {DrawTransition, 0, 100, 0, INT32_MAX, 0, &f.rule.Buffer(), 0, 0}, 0},
        {"negative rule offset", {DrawTransition, 0, 100, 0, 0, -1, &f.rule.Buffer(), 0, 0}, 0},
        {"source alpha without a rule", {DrawTransition | DrawSourceAlpha, 0, 100, 0, 0, 0, nullptr, 0, 0}, 0},
        {"source alpha with a 32-bit rule",
         {DrawTransition | DrawSourceAlpha, 0, 100, 0, 0, 0, &f.dst.Buffer(), 0, 0},
         0},
        {"blend mode 1", {DrawTransition | BlendAdd, 0, 100, 0, 0, 0, &f.rule.Buffer(), 0, 0}, 0},
    };
    for (const Case& c : cases) {
        PixelImage d = rt::Solid32(256, 1, 0xFF000000);
        EXPECT_EQ(RasterOps32::Instance().Transition(d.Buffer(), nullptr, &f.src.Buffer(), nullptr, &c.p), c.result)
            << c.what;
        // The source is white, so any drawn pixel would differ from black. This holds for refused
        // calls and for the two accepted end levels alike.
        for (int x = 0; x < 256; ++x) ASSERT_EQ(d.Buffer().Pixel32(x, 0), 0xFF000000u) << c.what;
    }
}

// ---- blur ----

TEST(Operations, BlurExamples) {
    for (KernelForm form : kForms) {
        ScopedKernelForm scoped(form);
        PixelImage s(3, 1, 32), d(3, 1, 32);
        const uint32_t values[] = {10, 20, 30};
        // The multiplication repeats the value in all four bytes, so one comparison covers alpha
        // along with the colours.
        for (int x = 0; x < 3; ++x) s.Buffer().Pixel32(x, 0) = values[x] * 0x01010101u;
        const DrawParams p{DrawBlur, 0, 0, 0, 0, 0, nullptr, 1, 0};
        ASSERT_EQ(Ops32().Blur(d.Buffer(), nullptr, &s.Buffer(), nullptr, &p), 1);
        // Radius 1 averages three pixels, and the edge pixel is repeated beyond the border: (10 +
        // 10 + 20) / 3 = 13.3 gives 13, and (20 + 30 + 30) / 3 = 26.7 gives 27.
        EXPECT_EQ(d.Buffer().Pixel32(0, 0), 13 * 0x01010101u);
        EXPECT_EQ(d.Buffer().Pixel32(1, 0), 20 * 0x01010101u);
        EXPECT_EQ(d.Buffer().Pixel32(2, 0), 27 * 0x01010101u);
        // A uniform 240 row keeps 240 with R = 1 and loses one with R = 72.
        PixelImage row = rt::Solid32(200, 1, 0xF0F0F0F0), out(200, 1, 32);
        const DrawParams wide{DrawBlur, 0, 0, 0, 0, 0, nullptr, 72, 0};
        ASSERT_EQ(Ops32().Blur(out.Buffer(), nullptr, &row.Buffer(), nullptr, &wide), 1);
        // The window spans 2 * 72 + 1 = 145 pixels, columns 28 to 172, and lies wholly inside the
        // row. The drop from 0xF0 to 0xEF therefore comes from the averaging arithmetic and not
        // from the edges.
        EXPECT_EQ(out.Buffer().Pixel32(100, 0), 0xEFEFEFEFu);
        // One pixel wide keeps its value.
        PixelImage one = rt::Solid32(1, 1, 0x80402010), oneOut(1, 1, 32);
        ASSERT_EQ(Ops32().Blur(oneOut.Buffer(), nullptr, &one.Buffer(), nullptr, &p), 1);
        EXPECT_EQ(oneOut.Buffer().Pixel32(0, 0), 0x80402010u);
    }
}

TEST(Operations, BlurRadiusRange) {
    PixelImage s = rt::Solid32(4, 1, 0xFF102030), d = rt::Solid32(4, 1, 0);
    struct Case {
        int radius;
        int result;
    };
    // Radii from 0 to 128 are accepted. The cases sit on both ends, one step outside each, and far
    // beyond the upper one.
    for (const Case& c : {Case{-1, 0}, Case{129, 0}, Case{128, 1}, Case{0, 1}, Case{1000000, 0}}) {
        const DrawParams p{DrawBlur, 0, 0, 0, 0, 0, nullptr, c.radius, 0};
        EXPECT_EQ(Ops32().Blur(d.Buffer(), nullptr, &s.Buffer(), nullptr, &p), c.result) << c.radius;
        const DrawParams m{DrawBlur | DrawColor | DrawSourceAlpha, 0, 0xFF0000FF, 0, 0, 0, nullptr, c.radius, 0};
        // Built anew for each radius, because the 8-bit blur below uses this mask as both source
        // and destination.
        PixelImage mask = rt::Solid8(4, 1, 255);
        EXPECT_EQ(Ops32().ColorBlurredMask(d.Buffer(), nullptr, &mask.Buffer(), nullptr, &m), c.result) << c.radius;
        EXPECT_EQ(Ops8().Blur(mask.Buffer(), nullptr, &mask.Buffer(), nullptr, &p), c.radius == 0 ? 1 : c.result)
            << c.radius;
    }
    // Radius 0 draws through Blend: an unblurred copy.
    const DrawParams zero{DrawBlur};
    PixelImage out = rt::Solid32(4, 1, 0);
    ASSERT_EQ(Ops32().Blur(out.Buffer(), nullptr, &s.Buffer(), nullptr, &zero), 1);
    EXPECT_EQ(out.Buffer().Pixel32(2, 0), 0xFF102030u);
}

TEST(Operations, ColorBlurredMask) {
    PixelImage full = rt::Solid8(10, 1, 255), d = rt::Solid32(10, 1, 0x11000000);
    // The colour has alpha 0 and still draws at full strength, so the mask alone sets the weight.
    // At column 5 the radius 3 window covers columns 2 to 8, all 255, which replaces the colour
    // and keeps the destination's alpha 0x11.
    const DrawParams p{DrawBlur | DrawColor | DrawSourceAlpha, 0, 0x00336699, 0, 0, 0, nullptr, 3, 0};
    ASSERT_EQ(Ops32().ColorBlurredMask(d.Buffer(), nullptr, &full.Buffer(), nullptr, &p), 1);
    EXPECT_EQ(d.Buffer().Pixel32(5, 0), 0x11336699u);
    PixelImage dot = rt::Solid8(5, 1, 0), e = rt::Solid32(5, 1, 0xFF000000);
    // A single lit pixel spreads over three columns at 255 / 3 = 85 each, while columns 0 and 4
    // stay out of its reach.
    dot.Buffer().Pixel8(2, 0) = 255;
    const DrawParams q{DrawBlur | DrawColor | DrawSourceAlpha, 0, 0x00FFFFFF, 0, 0, 0, nullptr, 1, 0};
    ASSERT_EQ(Ops32().ColorBlurredMask(e.Buffer(), nullptr, &dot.Buffer(), nullptr, &q), 1);
    // v = 85, w = 86: floor(255 * 86 / 256) = 85.
    EXPECT_EQ(rt::Pixels32(e.Buffer()),
              (std::vector<uint32_t>{0xFF000000, 0xFF555555, 0xFF555555, 0xFF555555, 0xFF000000}));
    // Dropping DrawSourceAlpha from otherwise valid parameters is enough to have the call refused.
    const DrawParams noAlpha{DrawBlur | DrawColor, 0, 0x00FFFFFF, 0, 0, 0, nullptr, 1, 0};
    EXPECT_EQ(Ops32().ColorBlurredMask(e.Buffer(), nullptr, &dot.Buffer(), nullptr, &noAlpha), 0);
}

// ---- filters ----

uint32_t Filter(int slot, uint32_t pixel, const DrawParams& p) {
    PixelImage s = rt::Solid32(3, 1, pixel), d = rt::Solid32(3, 1, 0);
    const RECT r{0, 0, 3, 1};
    const POINT at{0, 0};
    const RasterOps& ops = Ops32();
    switch (slot) {
        case SlotGrayscale:
            ops.Grayscale(d.Buffer(), &r, s.Buffer(), &at, &p);
            break;
        case SlotGainOffset:
            ops.GainOffset(d.Buffer(), &r, s.Buffer(), &at, &p);
            break;
        case SlotAdjustHls:
            ops.AdjustHls(d.Buffer(), &r, s.Buffer(), &at, &p);
            break;
        default:
            ops.Invert(d.Buffer(), &r, s.Buffer(), &at, &p);
            break;
    }
    return d.Buffer().Pixel32(2, 0);
}

TEST(Operations, FilterExamples) {
    struct Case {
        const char* what;
        int slot;
        uint32_t pixel;
        DrawParams p;
        // Expected pixel for each form; they differ for the grey of blue, 0x1D against 0x1C.
        uint32_t plain, mmx;
    };
    // A gain of 128 leaves a channel alone and 256 doubles it: 0x10 becomes 0x20, and 0x80 becomes
    // 256, clamped to 255. In the offsets case the fifth value packs green -16 above blue +16, and
    // the sixth is red: 0x80 gives 0x70, 0x90 gives 0xA0, and 0x10 - 300 clamps to 0. For hue,
    // -120 is added to red's 0 and wraps to 240, blue, while a sixth value of 1 makes the hue
    // absolute.
    const Case cases[] = {
        {"invert", SlotInvert, 0x80102030, {}, 0x80EFDFCF, 0x80EFDFCF},
        {"grey at strength 0 copies",
         SlotGrayscale,
         0x80102030,
         {DrawEffect, 0, 0, 0, 0, 0, nullptr, 0, 0},
         0x80102030,
         0x80102030},
        {"grey of blue", SlotGrayscale, 0x120000FF, {}, 0x121D1D1D, 0x121C1C1C},
        {"grey of red", SlotGrayscale, 0x12FF0000, {}, 0x124C4C4C, 0x124C4C4C},
        {"gain 256 doubles and clamps",
         SlotGainOffset,
         0x40108090,
         {0, 0, 0x01000100, 0x100, 0, 0, nullptr, 0, 0},
         0x4020FFFF,
         0x4020FFFF},
        {"offsets",
         SlotGainOffset,
         0x40108090,
         {0, 0, 0x00800080, 0x80, static_cast<int32_t>(0xFFF00010), -300, nullptr, 0, 0},
         0x400070A0,
         0x400070A0},
        {"huge gain clamps",
         SlotGainOffset,
         0x40108090,
         {0, 0, 0xFFFFFFFF, 0xFFFF, 0, 0, nullptr, 0, 0},
         0x40FFFFFF,
         0x40FFFFFF},
        {"hue -120 turns red to blue",
         SlotAdjustHls,
         0xFFFF0000,
         {0, 0, static_cast<uint32_t>(-120), 0, 0, 0, nullptr, 0, 0},
         0xFF0000FE,
         0xFF0000FE},
        {"absolute hue 120", SlotAdjustHls, 0xFFFF0000, {0, 0, 120, 0, 0, 1, nullptr, 0, 0}, 0xFF00FE00, 0xFF00FE00},
        {"lightness offset far out clamps",
         SlotAdjustHls,
         0xFF808080,
         {0, 0, 0, 0, 100000, 0, nullptr, 0, 0},
         0xFFFFFFFF,
         0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        {
            ScopedKernelForm plain(KernelForm::Plain);
            EXPECT_EQ(Filter(c.slot, c.pixel, c.p), c.plain)
                << c.what << std::hex << " " << Filter(c.slot, c.pixel, c.p);
        }
        {
            ScopedKernelForm mmx(KernelForm::Mmx);
            EXPECT_EQ(Filter(c.slot, c.pixel, c.p), c.mmx) << c.what << std::hex << " " << Filter(c.slot, c.pixel, c.p);
        }
    }
}

TEST(Operations, FilterOutsideTheBuffersDrawsOnlyInside) {
    PixelImage s = rt::Solid32(4, 4, 0xFF000000), d = rt::Solid32(4, 4, 0x12345678);
    // The rectangle runs past the 4 x 4 buffers, and source (1, 1) lines up with destination (2,
    // 2). Pixel (3, 3) is the last one inside, and (1, 1) lies before the rectangle and must keep
    // its value.
    const RECT r{2, 2, 10, 10};
    const POINT at{1, 1};
    EXPECT_EQ(Ops32().Invert(d.Buffer(), &r, s.Buffer(), &at, nullptr), 1);
    EXPECT_EQ(d.Buffer().Pixel32(3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(d.Buffer().Pixel32(1, 1), 0x12345678u);
}

TEST(Operations, HlsConversions) {
    struct Case {
        uint32_t rgb;
        uint32_t hue, lightness, saturation;
    };
    // Lightness is the middle of the largest and smallest channel, cut to a whole number: (255 +
    // 0) / 2 = 127 for pure colours. Greys have no hue or saturation, and both are reported as 0.
    const Case cases[] = {
        {0xFF0000, 0, 127, 255}, {0x00FF00, 120, 127, 255}, {0x0000FF, 240, 127, 255}, {0x808080, 0, 128, 0}};
    for (const Case& c : cases) {
        const uint32_t hls = RgbToHls(c.rgb);
        EXPECT_EQ(hls >> 16, c.hue) << std::hex << c.rgb;
        EXPECT_EQ((hls >> 8) & 0xFF, c.lightness) << std::hex << c.rgb;
        EXPECT_EQ(hls & 0xFF, c.saturation) << std::hex << c.rgb;
    }
    // Pure red does not survive the round trip: lightness 127 at full saturation gives 2 * 127 =
    // 254 = 0xFE. The grey below comes back exactly.
    EXPECT_EQ(HlsToRgb((0u << 16) | (127u << 8) | 255u), 0xFE0000u);
    EXPECT_EQ(HlsToRgb(128u << 8), 0x808080u);
}

// ---- 8-bit operations ----

TEST(Operations, EightBit) {
    PixelImage g = rt::Solid8(4, 2, 7);
    // The lowest byte of the colour, 0xC0, is the value written to the grey image.
    const DrawParams fill{0, 0, 0xFF4080C0};
    ASSERT_EQ(Ops8().Fill(g.Buffer(), nullptr, nullptr, nullptr, &fill), 1);
    EXPECT_EQ(g.Buffer().Pixel8(3, 1), 0xC0);
    struct Case {
        uint32_t color;
        int result;
        uint8_t value;
    };
    // The 8-bit fill has no partial blending: alpha 0x80 is refused, alpha 0 succeeds without
    // touching the pixels, and alpha 255 writes the low byte.
    for (const Case& c : {Case{0x80FFFFFF, 0, 0x11}, Case{0x00FFFFFF, 1, 0x11}, Case{0xFFFFFFFF, 1, 0xFF}}) {
        PixelImage h = rt::Solid8(2, 2, 0x11);
        const DrawParams p{DrawColor, 0, c.color};
        EXPECT_EQ(Ops8().FillBlend(h.Buffer(), nullptr, nullptr, nullptr, &p), c.result) << std::hex << c.color;
        EXPECT_EQ(h.Buffer().Pixel8(1, 1), c.value);
    }
    PixelImage src = rt::Solid8(2, 2, 0x42);
    PixelImage dst = rt::Solid8(2, 2, 0);
    const DrawParams full{DrawOpacity, 0, 0, 0, 0, 0, nullptr, 0, 255};
    const DrawParams less{DrawOpacity, 0, 0, 0, 0, 0, nullptr, 0, 254};
    // The refused opacity comes first, while the destination is still 0. After the accepted blend
    // has written 0x42, this check could not tell a refusal from a draw.
    EXPECT_EQ(Ops8().Blend(dst.Buffer(), nullptr, &src.Buffer(), nullptr, &less), 0);
    EXPECT_EQ(dst.Buffer().Pixel8(0, 0), 0);
    EXPECT_EQ(Ops8().Blend(dst.Buffer(), nullptr, &src.Buffer(), nullptr, &full), 1);
    EXPECT_EQ(dst.Buffer().Pixel8(0, 0), 0x42);
    // Channel extraction from a 32-bit picture.
    PixelImage colour = rt::Solid32(3, 1, 0xA1B2C3D4);
    PixelImage grey = rt::Solid8(3, 1, 0);
    // The channel mask selects which byte becomes the grey value: from 0xA1B2C3D4, green gives
    // 0xC3 and the alpha mask below gives 0xA1.
    const DrawParams green{DrawChannels, 0x0000FF00};
    ASSERT_EQ(Ops8().CopyChannels(grey.Buffer(), nullptr, &colour.Buffer(), nullptr, &green), 1);
    EXPECT_EQ(grey.Buffer().Pixel8(1, 0), 0xC3);
    const DrawParams alpha{DrawChannels, 0xFF000000};
    ASSERT_EQ(Ops8().CopyChannels(grey.Buffer(), nullptr, &colour.Buffer(), nullptr, &alpha), 1);
    EXPECT_EQ(grey.Buffer().Pixel8(1, 0), 0xA1);
    // Partly outside the clip: only the inside is written.
    PixelImage edge = rt::Solid8(3, 1, 0);
    // The destination reaches one column past the image's width of 3, so two of the three source
    // columns land. Column 0 lies outside the rectangle and stays 0.
    const RECT partly{1, 0, 4, 1}, src3{0, 0, 3, 1};
    ASSERT_EQ(Ops8().CopyChannels(edge.Buffer(), &partly, &colour.Buffer(), &src3, &alpha), 1);
    EXPECT_EQ(rt::Pixels8(edge.Buffer()), (std::vector<uint8_t>{0, 0xA1, 0xA1}));
    // Blur radius 0 copies; radius 1 averages.
    PixelImage row(3, 1, 8), out(3, 1, 8);
    row.Buffer().Pixel8(0, 0) = 10, row.Buffer().Pixel8(1, 0) = 20, row.Buffer().Pixel8(2, 0) = 30;
    const DrawParams none{DrawBlur};
    ASSERT_EQ(Ops8().Blur(out.Buffer(), nullptr, &row.Buffer(), nullptr, &none), 1);
    EXPECT_EQ(rt::Pixels8(out.Buffer()), (std::vector<uint8_t>{10, 20, 30}));
    const DrawParams one{DrawBlur, 0, 0, 0, 0, 0, nullptr, 1, 0};
    ASSERT_EQ(Ops8().Blur(out.Buffer(), nullptr, &row.Buffer(), nullptr, &one), 1);
    // The same averages, with repeated edges and rounding, as in the 32-bit blur.
    EXPECT_EQ(rt::Pixels8(out.Buffer()), (std::vector<uint8_t>{13, 20, 27}));
    // Copy mirrored, and stretched bilinear.
    const RECT d3{0, 0, 3, 1}, m3{3, 0, 0, 1};
    ASSERT_EQ(Ops8().Copy(out.Buffer(), &d3, &row.Buffer(), &m3, nullptr), 1);
    EXPECT_EQ(rt::Pixels8(out.Buffer()), (std::vector<uint8_t>{30, 20, 10}));
    PixelImage sq(2, 2, 8), big(3, 3, 8);
    sq.Buffer().Pixel8(0, 0) = 0, sq.Buffer().Pixel8(1, 0) = 90, sq.Buffer().Pixel8(0, 1) = 0,
                          sq.Buffer().Pixel8(1, 1) = 90;
    const DrawParams bilinear{DrawBilinear};
    const RECT b3{0, 0, 3, 3}, s2{0, 0, 2, 2};
    ASSERT_EQ(Ops8().Copy(big.Buffer(), &b3, &sq.Buffer(), &s2, &bilinear), 1);
    // One third of 90 would be 30, and the weight just below a third gives 29, matching the 0x54
    // of the 32-bit stretch.
    EXPECT_EQ(big.Buffer().Pixel8(1, 0), 29);
    // A 32-bit source cannot be copied into grey.
    EXPECT_EQ(Ops8().Copy(out.Buffer(), nullptr, &colour.Buffer(), nullptr, nullptr), 0);
}

}  // namespace
