/*
 * Draws a table of flag combinations over a set of scaling, mirroring and clipping walks and
 * checks the pixels in two ways: generated code against the composed routine, and generated code
 * against a model computed per pixel. MakeRequest turns a walk and a width into rectangles and
 * flags, and Draw runs one such request on fresh pictures whose contents depend on the width
 * alone, so two draws of one request can be compared pixel by pixel. SetUp has to push composed_
 * onto its fallback before a test body runs, otherwise both blitters would run the same kind of
 * code.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "draw/jit/JitBlitter.h"
#include "draw/raster/GraphicsEnv.h"
#include "host/DebugSink.h"
#include "host/headless/CaptureDebugSink.h"
#include "jit/JitTestUtil.h"

using namespace jittest;

namespace {

constexpr uint32_t kTint = 0x40;
// The modes as plain flag bits.
constexpr uint32_t kAdd = 1, kSubtract = 2, kMultiply = 3, kScreen = 4, kLighten = 5, kDarken = 6;

// The colour is non-zero only in rows with a colour bit, the mask only in rows with DrawChannels.
struct Combo {
    const char* name;
    uint32_t flags;
    uint32_t opacity;
    uint32_t color;
    uint32_t mask;
};

// The low three bits hold one mode number, not separate switches: kAdd | kSubtract is 3, which is
// kMultiply, so a row takes at most one mode constant.
const Combo kCombos[] = {
    {"normal", 0, 200, 0, 0},
    {"add", kAdd, 200, 0, 0},
    {"subtract", kSubtract, 180, 0, 0},
    {"multiply", kMultiply, 255, 0, 0},
    {"screen", kScreen, 128, 0, 0},
    {"lighten", kLighten, 77, 0, 0},
    {"darken", kDarken, 255, 0, 0},
    {"alpha", DrawSourceAlpha, 255, 0, 0},
    {"alpha_multiply", DrawSourceAlpha | kMultiply, 200, 0, 0},
    {"alpha_screen", DrawSourceAlpha | kScreen, 99, 0, 0},
    {"alpha_add", DrawSourceAlpha | kAdd, 255, 0, 0},
    {"alpha_darken", DrawSourceAlpha | kDarken, 140, 0, 0},
    {"composite", DrawDestAlpha, 170, 0, 0},
    {"composite_alpha", DrawDestAlpha | DrawSourceAlpha, 255, 0, 0},
    {"composite_alpha_opacity", DrawDestAlpha | DrawSourceAlpha, 100, 0, 0},
    {"grey_composite_alpha", DrawGrayscale | DrawDestAlpha | DrawSourceAlpha, 200, 0, 0},
    {"dest_alpha_with_mode", DrawDestAlpha | kSubtract, 150, 0, 0},
    {"grey", DrawGrayscale, 128, 0, 0},
    {"grey_screen", DrawGrayscale | kScreen, 255, 0, 0},
    {"grey_lighten_alpha", DrawGrayscale | kLighten | DrawSourceAlpha, 255, 0, 0},
    {"tint_add", kTint | kAdd, 255, 0x80336699, 0},
    {"tint_grey_alpha_screen", kTint | DrawGrayscale | DrawSourceAlpha | kScreen, 230, 0xC0FF2010, 0},
    {"tint_opaque", kTint, 255, 0xFF102030, 0},
    {"tint_clear_alpha", kTint | DrawSourceAlpha, 255, 0x00FFFFFF, 0},
    {"tint_composite", kTint | DrawDestAlpha, 90, 0x40A0B0C0, 0},
    {"both_colour_bits_lighten", DrawColor | kLighten, 210, 0x9020F0A0, 0},
    {"channels", DrawChannels, 255, 0, 0x00FF00FF},
    {"channels_composite_alpha", DrawChannels | DrawDestAlpha | DrawSourceAlpha, 180, 0, 0xFF00FF00},
    {"channels_tint_darken", DrawChannels | kTint | kDarken, 210, 0x7F00FF00, 0x0000FFFF},
    {"channels_grey_multiply_alpha", DrawChannels | DrawGrayscale | kMultiply | DrawSourceAlpha, 255, 0, 0xFFFF00FF},
};

// The order carries meaning: GeoName indexes its table by the value, IsOneToOne takes everything
// up to Clipped, and the agreement test loops up to BilinearFlat. A new walk needs a name at the
// same place and must not follow BilinearFlat unless that loop end moves too.
enum class Geo {
    OneToOne,
    MirrorX,
    MirrorY,
    MirrorXY,
    Clipped,
    Stretch,
    StretchMirrorX,
    StretchMirrorY,
    Shrink,
    ShrinkMirrorXY,
    Bilinear,
    BilinearMirrorX,
    BilinearMirrorY,
    BilinearMirrorXY,
    StretchClipped,
    BilinearClippedMirrorX,
    BilinearShrink,  // bilinear asked for, but shrunk to half: nearest
    BilinearFlat,    // bilinear asked for, but one source row: nearest
};

const char* GeoName(Geo g) {
    static const char* names[] = {"1to1",
                                  "mirror_x",
                                  "mirror_y",
                                  "mirror_xy",
                                  "clipped",
                                  "stretch",
                                  "stretch_mirror_x",
                                  "stretch_mirror_y",
                                  "shrink",
                                  "shrink_mirror_xy",
                                  "bilinear",
                                  "bilinear_mirror_x",
                                  "bilinear_mirror_y",
                                  "bilinear_mirror_xy",
                                  "stretch_clipped",
                                  "bilinear_clipped_mirror_x",
                                  "bilinear_shrink",
                                  "bilinear_flat"};
    return names[static_cast<int>(g)];
}

bool MirroredX(Geo g) {
    return g == Geo::MirrorX || g == Geo::MirrorXY || g == Geo::StretchMirrorX || g == Geo::ShrinkMirrorXY ||
           g == Geo::BilinearMirrorX || g == Geo::BilinearMirrorXY || g == Geo::BilinearClippedMirrorX;
}
bool MirroredY(Geo g) {
    return g == Geo::MirrorY || g == Geo::MirrorXY || g == Geo::StretchMirrorY || g == Geo::ShrinkMirrorXY ||
           g == Geo::BilinearMirrorY || g == Geo::BilinearMirrorXY;
}
// Says that the walk asks for filtering, not that filtering takes place; the formula test works
// out the latter from the sizes.
bool IsBilinear(Geo g) {
    return g == Geo::Bilinear || g == Geo::BilinearMirrorX || g == Geo::BilinearMirrorY || g == Geo::BilinearMirrorXY ||
           g == Geo::BilinearClippedMirrorX || g == Geo::BilinearShrink || g == Geo::BilinearFlat;
}
bool IsOneToOne(Geo g) {
    return g <= Geo::Clipped;
}

// A request: the destination and source rectangles (the source mirrored by
// swapping edges, as the draw dispatch does) for destination width w.
struct Request {
    RECT dst;
    RECT src;
    RECT clip;  // destination clip
    uint32_t flags;
};

// Builds the plain rectangles first and swaps source edges last. The sizes keep the source inside
// the (2w + 4) x 9 picture of Draw: the widest shrink ends at column 2w + 2 and row 8.
Request MakeRequest(Geo g, int32_t w, uint32_t flags) {
    Request r{};
    r.clip = RECT{0, 0, w + 4, 9};
    if (IsOneToOne(g)) {
        r.dst = RECT{2, 1, 2 + w, 4};
        r.src = RECT{1, 2, 1 + w, 5};
        // Column -1 and row -1 fall outside the picture. With w = 1 the rectangle ends at x = 0,
        // so no pixel is left to draw, and Blit must still return 1.
        if (g == Geo::Clipped) r.dst = RECT{-1, -1, -1 + w, 2};
    } else {
        const bool shrink = g == Geo::Shrink || g == Geo::ShrinkMirrorXY || g == Geo::BilinearShrink;
        // For w = 17 a stretch reads 10 columns and a shrink 35. For w = 1 the stretch formula
        // gives 2 columns for one pixel, so even the walks named bilinear then fall back to
        // nearest unless their destination is widened below.
        const int32_t sw = shrink ? 2 * w + 1 : (w + 1) / 2 + 1;
        const int32_t sh = shrink ? 7 : g == Geo::BilinearFlat ? 1 : 3;
        r.dst = RECT{1, 1, 1 + w, 6};
        r.src = RECT{1, 1, 1 + sw, 1 + sh};
        if (g == Geo::StretchClipped || g == Geo::BilinearClippedMirrorX) {
            // The destination is w + 4 wide and 8 high, but the clip leaves w columns and 5 rows,
            // starting two columns and two rows in. The first drawn pixel therefore needs a sample
            // position already advanced by two steps each way.
            r.dst = RECT{-1, 0, 3 + w, 8};
            r.clip = RECT{1, 2, 1 + w, 7};
        }
        if (IsBilinear(g)) flags |= DrawBilinear;
    }
    if (MirroredX(g)) std::swap(r.src.left, r.src.right);
    if (MirroredY(g)) std::swap(r.src.top, r.src.bottom);
    r.flags = flags;
    return r;
}

class JitBlitterTest : public ::testing::Test {
protected:
    // The fault ends with this method, yet composed_ stays on its fallback for the rest of the
    // test. The sink takes the message that the refusal writes.
    void SetUp() override {
        // The second blitter meets a system that refuses executable memory on
        // its first request and runs the composed routine from then on.
        host::CaptureDebugSink sink;
        host::ScopedDebugSink scoped(&sink);
        ScopedCodeMemoryFault fault(CodeMemoryFault::NoExecute);
        PixelImage a(2, 2, 32), b(2, 2, 32);
        DrawParams p;
        p.flags = DrawEffect;
        ASSERT_EQ(composed_.Blit(a.Buffer(), nullptr, &b.Buffer(), nullptr, &p), 1);
        // Without this check the agreement test could compare generated code with itself and pass.
        ASSERT_FALSE(composed_.RunsGeneratedCode());
    }

    // Draws the request into a copy of dst with the blitter.
    static std::vector<uint32_t> Draw(JitBlitter& blitter, const Combo& c, const Request& r, int32_t w, int* result) {
        // The formula test rebuilds both pictures with these same sizes and seeds, so a change
        // here has to be made there as well.
        PixelImage dst = Picture(w + 4, 9, 7 + w);
        PixelImage src = Picture(2 * w + 4, 9, 3 + w);
        dst.Buffer().SetClip(&r.clip);
        DrawParams p;
        // r.flags already holds the combination's flags plus DrawBilinear where the walk asks for
        // it; c.flags would lose that bit.
        p.flags = DrawEffect | DrawOpacity | r.flags;
        p.opacity = static_cast<int32_t>(c.opacity);
        p.color = c.color;
        p.channelMask = c.mask;
        *result = blitter.Blit(dst.Buffer(), &r.dst, &src.Buffer(), &r.src, &p);
        // The whole picture is returned, not just the rectangle, so a write outside it shows up
        // too. Index i stands for column i % (w + 4) and row i / (w + 4).
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < dst.Buffer().height; ++y)
            for (int32_t x = 0; x < dst.Buffer().width; ++x) out.push_back(dst.Buffer().Pixel32(x, y));
        return out;
    }

    JitBlitter generated_;
    JitBlitter composed_;
};

// Every flag combination, on every walk, at the widths that exercise the
// first, the odd and the many-pixel rows: the generated code and its
// portable twin give the same pixels.
TEST_F(JitBlitterTest, GeneratedCodeAndComposedRoutineAgree) {
    ASSERT_TRUE(generated_.RunsGeneratedCode());
    for (const Combo& c : kCombos)
        for (int g = 0; g <= static_cast<int>(Geo::BilinearFlat); ++g)
            for (int32_t w : {1, 2, 3, 17}) {
                const Request r = MakeRequest(static_cast<Geo>(g), w, c.flags);
                int ra = -1, rb = -1;
                const auto a = Draw(generated_, c, r, w, &ra);
                const auto b = Draw(composed_, c, r, w, &rb);
                // A refused request would leave both pictures untouched and therefore equal, so
                // the results are checked before the pixels.
                ASSERT_EQ(ra, 1);
                ASSERT_EQ(rb, 1);
                for (size_t i = 0; i < a.size(); ++i)
                    ASSERT_EQ(Hex(a[i]), Hex(b[i])) << c.name << " " << GeoName(static_cast<Geo>(g)) << " w=" << w
                                                    << " pixel " << i % (w + 4) << "," << i / (w + 4);
            }
    // A switch to the composed routine during the loop would have made the later comparisons
    // meaningless.
    EXPECT_TRUE(generated_.RunsGeneratedCode());
}

// The pixels also follow the channel formulas, sample by sample, on the walks
// whose sample positions can be written down directly.
TEST_F(JitBlitterTest, PixelsFollowTheChannelFormulas) {
    // The model below does not apply r.clip, so the two clipped stretches and Clipped are absent,
    // and the bilinear walks listed are unmirrored.
    const Geo walks[] = {Geo::OneToOne, Geo::MirrorX,        Geo::MirrorY,        Geo::MirrorXY,
                         Geo::Stretch,  Geo::StretchMirrorX, Geo::StretchMirrorY, Geo::Shrink,
                         Geo::Bilinear, Geo::BilinearShrink, Geo::BilinearFlat};
    for (const Combo& c : kCombos)
        for (Geo g : walks)
            for (int32_t w : {1, 2, 3, 17}) {
                const Request r = MakeRequest(g, w, c.flags);
                int result = -1;
                const auto got = Draw(generated_, c, r, w, &result);
                ASSERT_EQ(result, 1);
                PixelImage dst = Picture(w + 4, 9, 7 + w);
                PixelImage src = Picture(2 * w + 4, 9, 3 + w);
                uint32_t flags = r.flags;
                // A mode overrides compositing: DrawDestAlpha | kSubtract is modelled as kSubtract
                // alone.
                if (flags & 7) flags &= ~static_cast<uint32_t>(DrawDestAlpha);
                const bool mx = MirroredX(g), my = MirroredY(g);
                const int32_t sx0 = std::min(r.src.left, r.src.right), sy0 = std::min(r.src.top, r.src.bottom);
                int32_t sw = std::abs(r.src.right - r.src.left), sh = std::abs(r.src.bottom - r.src.top);
                const int32_t dw = r.dst.right - r.dst.left, dh = r.dst.bottom - r.dst.top;
                // For w = 17, 10 / 2 = 5 is below 17 and 3 / 2 = 1 is below 5, so filtering
                // applies. BilinearShrink has (2w + 1) / 2 = w, which is not below w, and
                // BilinearFlat has only one row.
                bool bilinear = IsBilinear(g) && sw >= 2 && sh >= 2 && sw / 2 < dw && sh / 2 < dh;
                // The last column and row serve only as neighbours. With 10 columns the span
                // becomes 9, the last position for w = 17 is 16 * 9 / 17 = 8.47, and its neighbour
                // 8 + 1 = 9 is still inside the source.
                if (bilinear) --sw, --sh;
                // Steps in 32.32 fixed point; the cast has to precede the shift, which would
                // overflow 32 bits. Three source rows over five destination rows step by 0.6 and
                // give rows 0, 0, 1, 1, 2.
                const uint64_t xs = (static_cast<uint64_t>(sw) << 32) / dw, ys = (static_cast<uint64_t>(sh) << 32) / dh;
                std::vector<uint32_t> want;
                for (int32_t y = 0; y < dst.Buffer().height; ++y)
                    for (int32_t x = 0; x < dst.Buffer().width; ++x) {
                        const uint32_t d = dst.Buffer().Pixel32(x, y);
                        // Pixels outside the rectangle are expected unchanged.
                        if (x < r.dst.left || x >= r.dst.right || y < r.dst.top || y >= r.dst.bottom) {
                            want.push_back(d);
                            continue;
                        }
                        const int32_t i = x - r.dst.left, j = y - r.dst.top;
                        uint32_t sample;
                        if (IsOneToOne(g)) {
                            // Mirroring counts from the far edge: with three columns, i = 0 reads
                            // sx0 + 2.
                            sample = src.Buffer().Pixel32(sx0 + (mx ? sw - 1 - i : i), sy0 + (my ? sh - 1 - j : j));
                        } else {
                            const uint64_t px = i * xs, py = j * ys;
                            const int32_t ix = static_cast<int32_t>(px >> 32), iy = static_cast<int32_t>(py >> 32);
                            const int32_t cx = sx0 + (mx ? sw - 1 - ix : ix), cy = sy0 + (my ? sh - 1 - iy : iy);
                            if (bilinear) {
                                const auto& s = src.Buffer();
                                // The weight is the top byte of the fraction; the cast to 32 bits
                                // drops the whole part. Rows stepping by 0.4 get weights 0, 102
                                // and 204, then 51 at position 1.2.
                                sample = ModelBilinear(
                                    s.Pixel32(cx, cy), s.Pixel32(cx + 1, cy), s.Pixel32(cx, cy + 1),
                                    s.Pixel32(cx + 1, cy + 1), static_cast<int>(static_cast<uint32_t>(px) >> 24),
                                    static_cast<int>(static_cast<uint32_t>(py) >> 24), (flags & DrawSourceAlpha) != 0);
                            } else {
                                sample = src.Buffer().Pixel32(cx, cy);
                            }
                        }
                        want.push_back(
                            ModelPixel(flags, sample, static_cast<int>(sample >> 24), d, c.opacity, c.color, c.mask));
                    }
                for (size_t k = 0; k < got.size(); ++k)
                    ASSERT_EQ(Hex(got[k]), Hex(want[k]))
                        << c.name << " " << GeoName(g) << " w=" << w << " pixel " << k % (w + 4) << "," << k / (w + 4);
            }
}

}  // namespace
