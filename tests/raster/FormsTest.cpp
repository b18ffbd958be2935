// Every kernel form against the others (and the modes against their formulas)
// over widths, alpha classes and opacities.
#include <gtest/gtest.h>

#include <cmath>

#include "draw/raster/GraphicsEnv.h"
#include "draw/raster/PixelTables.h"
#include "draw/raster/RasterOps.h"
#include "raster/RasterTestUtil.h"

namespace {

using rt::AlphaClass;

// Widths 1 to 3 are shorter than a group of four pixels, 17 leaves one pixel over after groups of
// four or eight, and 800 exercises long rows.
const int kWidths[] = {1, 2, 3, 17, 800};
const AlphaClass kAlphas[] = {AlphaClass::Transparent, AlphaClass::Opaque, AlphaClass::Ramp, AlphaClass::Random,
                              AlphaClass::Sprite};
// Opacity 0 is left out because it draws nothing and would compare untouched pictures. 254 and 255
// lie on either side of full opacity, where a shortcut for opaque drawing would begin.
const uint32_t kOpacities[] = {1, 128, 254, 255};
// Plain has to stay first: the tests that loop over this list store the plain result as their
// reference in the first pass and compare the later forms with it.
const KernelForm kAllForms[] = {KernelForm::Plain, KernelForm::Mmx, KernelForm::Sse2, KernelForm::Avx2};

constexpr int kRows = 3;

// The source and the mask have the same size, so srcRect is valid for whichever of them is passed
// to the call.
struct Scene {
    PixelImage dst, src, mask;
    RECT dstRect, srcRect;
};

// Destination painted with random alpha, the source with the alpha class; the
// rectangles start at odd columns so the row starts are not aligned.
AlphaClass g_dstAlpha = AlphaClass::Random;

// The seeds depend only on the width, so equal arguments, with g_dstAlpha unchanged, always paint
// equal pictures. The comparisons between forms rely on this, as each run builds its own scene.
// For width 17 and an unstretched source, the destination is 20 by 4 with the rectangle {1, 1, 18,
// 4}, and the source rectangle is {2, 0, 19, 3}.
Scene MakeScene(int width, AlphaClass alpha, int srcW, int srcH) {
    Scene s{PixelImage(width + 3, kRows + 1, 32), PixelImage(srcW + 3, srcH + 1, 32), PixelImage(srcW + 3, srcH + 1, 8),
            RECT{1, 1, 1 + width, 1 + kRows}, RECT{2, 0, 2 + srcW, srcH}};
    rt::Paint32(s.dst.Buffer(), 11u + width, g_dstAlpha);
    rt::Paint32(s.src.Buffer(), 23u + width, alpha);
    rt::Paint8(s.mask.Buffer(), 37u + width);
    return s;
}

// Draws one slot on a new scene under the given form and returns the whole destination, margins
// included. A form that writes outside the rectangle therefore differs from the others even when
// the pixels inside agree. The form limit is restored on return.
std::vector<uint32_t> RunForm(KernelForm form, int slot, const DrawParams& p, int width, AlphaClass alpha, bool mask,
                              int srcW, int srcH, int* result) {
    ScopedKernelForm scoped(form);
    Scene s = MakeScene(width, alpha, srcW, srcH);
    *result = RasterOps32::Instance().Call(slot, s.dst.Buffer(), &s.dstRect, mask ? &s.mask.Buffer() : &s.src.Buffer(),
                                           &s.srcRect, &p);
    return rt::Pixels32(s.dst.Buffer());
}

// Scans the whole source picture, including the margin outside srcRect. The answer is thus
// cautious: it may be true when no transparent pixel is drawn, and the caller then skips a
// comparison that would have held.
bool HasTransparent(int width, AlphaClass alpha, int srcW, int srcH) {
    Scene s = MakeScene(width, alpha, srcW, srcH);
    for (uint32_t p : rt::Pixels32(s.src.Buffer()))
        if ((p >> 24) == 0) return true;
    return false;
}

struct Scenario {
    const char* name;
    int slot;
    uint32_t flags;
    bool mask;         // the source is the 8-bit mask
    bool stretched;    // the source is 2/3 of the destination's size
    bool hot;          // also has SSE2 and AVX2 forms
    bool ruleDiffers;  // bilinear kernels whose MMX form skips the transparent-neighbour rule
};

// Only the bilinear copy and the bilinear blend of a 32-bit source without source alpha set
// ruleDiffers. The bilinear alpha blends must match exactly between the plain and MMX forms. When
// adding a row, set hot only if the slot really has wider kernels, since it turns on two more
// exact comparisons.
const Scenario kScenarios[] = {
    {"copy", SlotCopy, 0, false, false, true, false},
    {"copy 8-bit", SlotCopy, 0, true, false, false, false},
    {"copy stretched bilinear", SlotCopy, DrawBilinear, false, true, false, true},
    {"copy 8-bit stretched bilinear", SlotCopy, DrawBilinear, true, true, false, false},
    {"fill", SlotFill, 0, false, false, true, false},
    {"fill channels", SlotFillChannels, DrawColor | DrawChannels, false, false, false, false},
    {"copy channels", SlotCopyChannels, DrawChannels, false, false, false, false},
    {"copy channels 8-bit", SlotCopyChannels, DrawChannels, true, false, false, false},
    {"blend", SlotBlend, DrawOpacity | DrawForceBlend, false, false, true, false},
    {"blend 8-bit", SlotBlend, DrawOpacity | DrawForceBlend, true, false, false, false},
    {"blend stretched", SlotBlend, DrawOpacity | DrawForceBlend, false, true, false, false},
    {"blend stretched bilinear", SlotBlend, DrawOpacity | DrawForceBlend | DrawBilinear, false, true, false, true},
    {"blend 8-bit stretched", SlotBlend, DrawOpacity | DrawForceBlend, true, true, false, false},
    {"blend alpha", SlotBlendAlpha, DrawSourceAlpha | DrawOpacity, false, false, true, false},
    {"blend alpha stretched", SlotBlendAlpha, DrawSourceAlpha | DrawOpacity, false, true, false, false},
    {"blend alpha bilinear", SlotBlendAlpha, DrawSourceAlpha | DrawOpacity | DrawBilinear, false, true, false, false},
    {"blend alpha raw bilinear", SlotBlendAlpha, DrawSourceAlpha | DrawOpacity | DrawBilinear | DrawRawBilinear, false,
     true, false, false},
    {"fill blend", SlotFillBlend, DrawColor | DrawForceBlend, false, false, false, false},
    {"colour mask", SlotColorMask, DrawColor | DrawSourceAlpha, true, false, false, false},
    {"composite", SlotComposite, DrawDestAlpha | DrawOpacity, false, false, false, false},
    {"composite alpha", SlotCompositeAlpha, DrawDestAlpha | DrawSourceAlpha | DrawOpacity, false, false, false, false},
    {"fill composite", SlotFillComposite, DrawColor | DrawDestAlpha, false, false, false, false},
    {"colour mask composite", SlotColorMaskComposite, 0x8E0, true, false, true, false},
    {"transition by alpha", SlotTransition, DrawTransition | DrawOpacity, false, false, false, false},
};

// The colour of the colour operations for an opacity-like parameter.
uint32_t ColorFor(uint32_t opacity) {
    // Colour operations take their strength from the top byte of the colour and not from
    // DrawParams::opacity. Opacity 128 gives 0x803C9A5F.
    return (opacity << 24) | 0x3C9A5F;
}

// MMX is the common reference: the plain form is compared with it first, then the SSE2 and AVX2
// forms for the hot scenarios. An ASSERT ends the whole test at the first difference, so the
// message carries the full combination needed to repeat it.
TEST(Forms, PlainMatchesMmxAndWiderFormsMatchMmx) {
    for (AlphaClass dstAlpha : {AlphaClass::Random, AlphaClass::Sprite}) {
        // MakeScene reads this global, so it has to be set before any scene is built.
        g_dstAlpha = dstAlpha;
        for (const Scenario& sc : kScenarios) {
            for (int width : kWidths) {
                // Width 17 gives 34 / 3 = 11 source columns, and 800 gives 533. The minimum of 2
                // matters for width 1, where the division gives 0 and the source rectangle would
                // be empty; that case shrinks two columns into one.
                const int srcW = sc.stretched ? std::max(2, width * 2 / 3) : width;
                const int srcH = sc.stretched ? 2 : kRows;
                for (AlphaClass alpha : kAlphas) {
                    for (uint32_t opacity : kOpacities) {
                        DrawParams p{};
                        p.flags = sc.flags;
                        p.opacity = static_cast<int32_t>(opacity);
                        // A transition reads its level from the colour field, so the opacities 1
                        // to 255 become levels 101 to 355, on both sides of 255.
                        p.color = sc.slot == SlotTransition ? opacity + 100 : ColorFor(opacity);
                        p.vague = 40;
                        // Two of the bytes are 0xF0, so the mask cuts through the middle of a
                        // channel and a kernel that only handled whole bytes would show a
                        // difference.
                        p.channelMask = 0xF0F0FF00u;
                        int plainResult, mmxResult;
                        const auto plain =
                            RunForm(KernelForm::Plain, sc.slot, p, width, alpha, sc.mask, srcW, srcH, &plainResult);
                        const auto mmx =
                            RunForm(KernelForm::Mmx, sc.slot, p, width, alpha, sc.mask, srcW, srcH, &mmxResult);
                        ASSERT_EQ(plainResult, 1) << sc.name;
                        ASSERT_EQ(mmxResult, 1) << sc.name;
                        // The two forms may differ only where the transparent-neighbour rule can
                        // apply, so even the ruleDiffers scenarios are compared exactly when the
                        // source has no pixel with alpha 0.
                        if (!sc.ruleDiffers || !HasTransparent(width, alpha, srcW, srcH)) {
                            ASSERT_EQ(plain, mmx)
                                << sc.name << " width " << width << " alpha " << int(alpha) << " opacity " << opacity;
                        }
                        if (!sc.hot) continue;
                        for (KernelForm form : {KernelForm::Sse2, KernelForm::Avx2}) {
                            int result;
                            const auto wide = RunForm(form, sc.slot, p, width, alpha, sc.mask, srcW, srcH, &result);
                            ASSERT_EQ(wide, mmx) << sc.name << " form " << int(form) << " width " << width << " alpha "
                                                 << int(alpha) << " opacity " << opacity;
                        }
                    }
                }
            }
        }
    }
    // Later tests build scenes from the same global and expect a random destination alpha.
    g_dstAlpha = AlphaClass::Random;
}

// ---- the seven modes against their formulas, per form ----

int FloorDiv256(int v) {
    // C++ division rounds towards zero, but the mix must round down, as an arithmetic shift by 8
    // does. For -1 this gives -((1 + 255) / 256) = -1, where -1 / 256 would be 0; -256 stays -1
    // and -257 becomes -2.
    return v >= 0 ? v / 256 : -((-v + 255) / 256);
}

// Approximates a * b / 255 with shifts. Adding the top bit back lets full values stay full: 255 *
// 255 >> 8 is 254, and 254 >> 7 adds 1 to give 255. Results below 128 get no correction, so 255
// times 128 gives 127.
uint32_t MmxProduct(uint32_t a, uint32_t b) {
    const uint32_t x = (a * b) >> 8;
    return x + (x >> 7);
}

// One channel of mode m: d, s, weight v (0..255), MMX or plain product.
uint32_t RefChannel(int mode, uint32_t d, uint32_t s, uint32_t v, bool mmx) {
    const int w = static_cast<int>(MixWeight(v));
    // Moves d towards the target t by w / 256, rounding down. With d = 200, t = 199 and w = 128
    // the step is floor(-128 / 256) = -1 and the result 199; rounding towards zero would leave
    // 200.
    auto mix = [&](uint32_t t) { return static_cast<uint32_t>(int(d) + FloorDiv256((int(t) - int(d)) * w)); };
    // The forms round products differently, so the expected value has to use the product of the
    // form under test. Only modes 3 and 4 depend on it.
    auto product = [&](uint32_t a, uint32_t b) { return mmx ? MmxProduct(a, b) : uint32_t{MulTable[a][b]}; };
    // Modes 1 and 2 scale the source by the weight and then clamp to 0..255. The others first
    // compute a full-strength target and mix towards it. Mode 4 multiplies the inverted channels
    // and inverts the result, so two channels of 255 give the target 255 - 0 = 255.
    switch (mode) {
        case 0:
            return mix(s);
        case 1:
            return std::min(255u, d + s * w / 256);
        case 2:
            return static_cast<uint32_t>(std::max(0, int(d) - int(s) * w / 256));
        case 3:
            return mix(product(s, d));
        case 4:
            return mix(255 - product(255 - s, 255 - d));
        case 5:
            return mix(std::max(s, d));
        default:
            return mix(std::min(s, d));
    }
}

uint32_t RefPixel(int mode, uint32_t d, uint32_t s, uint32_t v, bool mmx) {
    // The destination keeps its own alpha in these operations; only the three colour bytes are
    // mixed.
    uint32_t out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= RefChannel(mode, (d >> shift) & 0xFF, (s >> shift) & 0xFF, v, mmx) << shift;
    return out;
}

// Unlike the comparison of forms, this would also catch an error that all kernels share, because
// each pixel is recomputed from the pictures as they were before drawing.
TEST(Forms, SevenModesFollowTheirFormulas) {
    for (int width : kWidths) {
        for (AlphaClass alpha : {AlphaClass::Random, AlphaClass::Sprite}) {
            for (int mode = 0; mode < 7; ++mode) {
                for (KernelForm form : {KernelForm::Plain, KernelForm::Mmx}) {
                    const bool mmx = form == KernelForm::Mmx;
                    for (uint32_t opacity : kOpacities) {
                        struct Op {
                            int slot;
                            uint32_t flags;
                            bool mask;
                        };
                        // The four operations share the mode formulas and differ only in where the
                        // colour and the weight come from.
                        for (const Op& op : {Op{SlotBlend, DrawOpacity | DrawForceBlend, false},
                                             Op{SlotBlendAlpha, DrawSourceAlpha | DrawOpacity, false},
                                             Op{SlotFillBlend, DrawColor | DrawForceBlend, false},
                                             Op{SlotColorMask, DrawColor | DrawSourceAlpha, true}}) {
                            DrawParams p{};
                            // The mode occupies the low bits of the flags, so it can be combined
                            // with them directly.
                            p.flags = op.flags | static_cast<uint32_t>(mode);
                            p.opacity = static_cast<int32_t>(opacity);
                            p.color = ColorFor(opacity);
                            // Equal to the scene RunForm is about to paint, so it holds the
                            // destination and source pixels from before the call.
                            const Scene before = MakeScene(width, alpha, width, kRows);
                            int result;
                            const auto out = RunForm(form, op.slot, p, width, alpha, op.mask, width, kRows, &result);
                            ASSERT_EQ(result, 1);
                            const PixelBuffer& d0 = before.dst.Buffer();
                            for (int y = 0; y < kRows; ++y) {
                                for (int x = 0; x < width; ++x) {
                                    // The offsets follow the rectangles of MakeScene: the
                                    // destination starts at (1, 1), the source and the mask at (2,
                                    // 0).
                                    const uint32_t d = d0.Pixel32(1 + x, 1 + y);
                                    const uint32_t s = before.src.Buffer().Pixel32(2 + x, y);
                                    const uint8_t m = before.mask.Buffer().Pixel8(2 + x, y);
                                    uint32_t colour = s, v = opacity;
                                    // Two weights are combined through MulTable in both forms; the
                                    // MMX product applies to the colour channels only.
                                    if (op.slot == SlotBlendAlpha) v = MulTable[opacity][s >> 24];
                                    if (op.slot == SlotFillBlend) colour = p.color, v = p.color >> 24;
                                    if (op.slot == SlotColorMask) colour = p.color, v = MulTable[p.color >> 24][m];
                                    // The returned pixels are rows of width + 3 without gaps. For
                                    // width 17 the first drawn pixel is at 1 * 20 + 1 = 21.
                                    const uint32_t got = out[static_cast<size_t>((1 + y) * (width + 3) + 1 + x)];
                                    ASSERT_EQ(got, RefPixel(mode, d, colour, v, mmx))
                                        << "mode " << mode << " slot " << op.slot << " mmx " << mmx << " opacity "
                                        << opacity << " x " << x << " y " << y;
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

// The compositing rule against the tables, and its two named properties.
TEST(Forms, CompositeRule) {
    for (KernelForm form : {KernelForm::Plain, KernelForm::Mmx}) {
        ScopedKernelForm scoped(form);
        // Steps of 5 and 3 both divide 255, so the ends 0 and 255 are tested for either alpha.
        for (uint32_t a = 0; a < 256; a += 5) {
            for (uint32_t c = 0; c < 256; c += 3) {
                PixelImage d = rt::Solid32(1, 1, (a << 24) | 0x204060);
                const DrawParams p{DrawColor | DrawDestAlpha, 0, (c << 24) | 0xE0C0A0};
                ASSERT_EQ(RasterOps32::Instance().FillComposite(d.Buffer(), nullptr, nullptr, nullptr, &p), c ? 1 : 1);
                const uint32_t got = d.Buffer().Pixel32(0, 0);
                // A transparent colour must leave the pixel as it was, including its alpha.
                if (c == 0) {
                    ASSERT_EQ(got, (a << 24) | 0x204060);
                    continue;
                }
                // The table is indexed by the destination alpha first and the colour's alpha
                // second.
                ASSERT_EQ(got >> 24, OverAlphaTable[a][c]);
                // Over a fully transparent destination the colour arrives unchanged, so nothing of
                // the hidden 0x204060 may show through.
                if (a == 0) {
                    ASSERT_EQ(got, (c << 24) | 0xE0C0A0);
                }
            }
        }
    }
}

}  // namespace

namespace {

// Whole buffers, whose rows lie back to back, and rows long enough for the
// string-store path of the fills.
TEST(Forms, WholeBufferFillAndCopy) {
    for (int width : {1, 17, 799, 800, 1500}) {
        std::vector<uint32_t> reference[2];
        for (KernelForm form : kAllForms) {
            ScopedKernelForm scoped(form);
            PixelImage d(width, 5, 32), s(width, 5, 32);
            rt::Paint32(s.Buffer(), 99, AlphaClass::Random);
            const DrawParams fill{0, 0, 0xC0FFEE11};
            ASSERT_EQ(RasterOps32::Instance().Fill(d.Buffer(), nullptr, nullptr, nullptr, &fill), 1);
            const auto filled = rt::Pixels32(d.Buffer());
            for (uint32_t p : filled) ASSERT_EQ(p, 0xC0FFEE11u) << width;
            // The copy also replaces the filled pixels, so the partial fill below starts from a
            // varied picture and stray writes become visible.
            ASSERT_EQ(RasterOps32::Instance().Copy(d.Buffer(), nullptr, &s.Buffer(), nullptr, nullptr), 1);
            ASSERT_EQ(rt::Pixels32(d.Buffer()), rt::Pixels32(s.Buffer())) << width;
            // A partial rectangle of the same buffer.
            const RECT part{0, 1, width, 4};
            ASSERT_EQ(RasterOps32::Instance().Fill(d.Buffer(), &part, nullptr, nullptr, &fill), 1);
            // The part covers rows 1 to 3, so rows 0 and 4 of the reference still hold the copied
            // picture.
            if (form == KernelForm::Plain) reference[0] = rt::Pixels32(d.Buffer());
            ASSERT_EQ(rt::Pixels32(d.Buffer()), reference[0]) << width;
        }
    }
}

}  // namespace

namespace {

TEST(Forms, TransitionWithRuleImage) {
    for (int width : kWidths) {
        for (uint32_t flags : {uint32_t{DrawTransition}, uint32_t{DrawTransition | DrawSourceAlpha}}) {
            // Levels go beyond 255, so they cannot be kept in a byte: 300 and 511 cover the upper
            // part of the range.
            for (uint32_t level : {1u, 100u, 255u, 300u, 511u}) {
                std::vector<uint32_t> results[2];
                for (int f = 0; f < 2; ++f) {
                    ScopedKernelForm scoped(f ? KernelForm::Mmx : KernelForm::Plain);
                    // The rule picture is four columns and two rows larger than the drawn area, so
                    // its rows have a different length from those of the other pictures.
                    PixelImage d(width, 2, 32), s(width, 2, 32), rule(width + 4, 4, 8);
                    rt::Paint32(d.Buffer(), 5, AlphaClass::Random);
                    rt::Paint32(s.Buffer(), 6, AlphaClass::Sprite);
                    rt::Paint8(rule.Buffer(), 7);
                    // The third value is the level and the last the opacity. At 200 the transition
                    // result is also blended with the destination.
                    const DrawParams p{flags | DrawOpacity, 0, level, 30, 3, 1, &rule.Buffer(), 0, 200};
                    ASSERT_EQ(RasterOps32::Instance().Transition(d.Buffer(), nullptr, &s.Buffer(), nullptr, &p), 1);
                    results[f] = rt::Pixels32(d.Buffer());
                }
                ASSERT_EQ(results[0], results[1]) << width << " " << flags << " " << level;
            }
        }
    }
}

// Invert and gain/offset give the same pixels in both forms; the grey filter
// follows its own luma in each.
TEST(Forms, Filters) {
    for (int width : kWidths) {
        for (uint32_t strength : {0u, 1u, 128u, 255u}) {
            // Indexed by filter (0 invert, 1 gain and offset, 2 grey) and then by form (0 plain, 1
            // MMX).
            std::vector<uint32_t> out[3][2];
            PixelImage s(width, 2, 32);
            rt::Paint32(s.Buffer(), 8, AlphaClass::Random);
            for (int f = 0; f < 2; ++f) {
                ScopedKernelForm scoped(f ? KernelForm::Mmx : KernelForm::Plain);
                const RECT r{0, 0, width, 2};
                const POINT at{0, 0};
                const DrawParams p{DrawEffect, strength, 0x00C00050, 0x101, static_cast<int32_t>(0x0040FFB0), -20};
                for (int k = 0; k < 3; ++k) {
                    // Each filter writes to its own new picture and reads the shared source, so
                    // the filters do not build on one another.
                    PixelImage d(width, 2, 32);
                    const RasterOps& ops = RasterOps32::Instance();
                    if (k == 0) ops.Invert(d.Buffer(), &r, s.Buffer(), &at, &p);
                    if (k == 1) ops.GainOffset(d.Buffer(), &r, s.Buffer(), &at, &p);
                    if (k == 2) ops.Grayscale(d.Buffer(), &r, s.Buffer(), &at, &p);
                    out[k][f] = rt::Pixels32(d.Buffer());
                }
            }
            ASSERT_EQ(out[0][0], out[0][1]) << "invert " << width;
            ASSERT_EQ(out[1][0], out[1][1]) << "gain " << width;
            const auto src = rt::Pixels32(s.Buffer());
            for (size_t i = 0; i < src.size(); ++i) {
                const uint32_t p = src[i], b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
                const uint32_t w = MixWeight(strength);
                auto mixed = [&](uint32_t luma) {
                    uint32_t o = p & 0xFF000000u;
                    for (int sh = 0; sh < 24; sh += 8) {
                        const int c = int((p >> sh) & 0xFF);
                        // The same rounding down as FloorDiv256. Dividing by 256.0 is exact in a
                        // double, so floor sees the true quotient even when the luma is below the
                        // channel.
                        const int v = c + static_cast<int>(std::floor((int(luma) - c) * int(w) / 256.0));
                        o |= uint32_t(v) << sh;
                    }
                    return o;
                };
                // The two forms weigh the channels with different luma functions, so each is
                // checked against its own and they are not compared with each other.
                ASSERT_EQ(out[2][0][i], mixed(Luma(b, g, r))) << i;
                ASSERT_EQ(out[2][1][i], mixed(LumaMmx(b, g, r))) << i;
            }
        }
    }
}

}  // namespace

namespace {

// Source alpha of only 0 and 255 at random, so that groups of four or eight
// pixels hold them mixed, and the same with one pixel in between: each form
// gives the plain form's pixels, at full opacity and below.
TEST(Forms, BlendAlphaOfHardEdgedPictures) {
    // The widths lie at and around groups of four and eight, so full groups, leftovers and rows
    // shorter than a group all occur.
    for (int width : {1, 3, 4, 8, 9, 17, 64, 799}) {
        for (uint32_t opacity : {255u, 254u, 128u}) {
            for (int soft : {0, 1}) {
                std::vector<uint32_t> reference;
                for (KernelForm form : kAllForms) {
                    ScopedKernelForm scoped(form);
                    PixelImage d(width, 4, 32), s(width, 4, 32);
                    rt::Paint32(d.Buffer(), 3, AlphaClass::Random);
                    rt::Paint32(s.Buffer(), 4 + static_cast<uint32_t>(width), AlphaClass::HardEdges);
                    // One half-transparent pixel in row 1 makes a shortcut for groups of only 0
                    // and 255 unusable there, while the other rows can still take it. For width 17
                    // it is column 8, and its colour is kept.
                    if (soft)
                        s.Buffer().Pixel32(width / 2, 1) = (s.Buffer().Pixel32(width / 2, 1) & 0xFFFFFF) | 0x80000000u;
                    const DrawParams p{DrawSourceAlpha | DrawOpacity, 0, 0, 0, 0, 0, nullptr, 0,
                                       static_cast<int32_t>(opacity)};
                    ASSERT_EQ(RasterOps32::Instance().BlendAlpha(d.Buffer(), nullptr, &s.Buffer(), nullptr, &p), 1);
                    // Must run before the comparison, which in the plain pass compares the result
                    // with itself.
                    if (form == KernelForm::Plain) reference = rt::Pixels32(d.Buffer());
                    ASSERT_EQ(rt::Pixels32(d.Buffer()), reference)
                        << "form " << int(form) << " width " << width << " opacity " << opacity << " soft " << soft;
                }
            }
        }
    }
}

}  // namespace
