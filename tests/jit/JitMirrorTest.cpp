/*
 * Checks mirroring by drawing each request twice: once with swapped source edges from the original
 * picture, and once with ordered edges from a picture that was flipped beforehand. Each entry of
 * the table runs with the three mirror combinations on both the generated and the composed
 * routine. The two results must match over the whole destination, and the mirrored draw must also
 * have changed something.
 */
#include <gtest/gtest.h>

#include <utility>

#include "draw/jit/JitBlitter.h"
#include "host/DebugSink.h"
#include "host/headless/CaptureDebugSink.h"
#include "jit/JitTestUtil.h"

using namespace jittest;

namespace {

// The picture turned over in x and/or y.
PixelImage Flipped(const PixelImage& p, bool x, bool y) {
    const PixelBuffer& b = p.Buffer();
    PixelImage out(b.width, b.height, 32);
    // With x set and a width of 9, output column 0 reads column 8 and column 8 reads column 0.
    for (int32_t j = 0; j < b.height; ++j)
        for (int32_t i = 0; i < b.width; ++i)
            out.Buffer().Pixel32(i, j) = b.Pixel32(x ? b.width - 1 - i : i, y ? b.height - 1 - j : j);
    return out;
}

// One request in its unmirrored form; the test derives the mirrored rectangle and the one for the
// flipped picture from src.
struct Walk {
    const char* name;
    RECT src;  // in a 9 x 7 picture, unmirrored
    RECT dst;  // in a 24 x 20 destination
    uint32_t flags;
};

// Mirroring a request draws what the unmirrored request draws from the
// mirrored picture: on the 1:1 walk, the nearest and the bilinear stretch, for
// the whole picture, a part of it and a rectangle reaching past its edges.
TEST(JitMirror, MirroredRequestDrawsTheMirroredPicture) {
    host::CaptureDebugSink sink;
    host::ScopedDebugSink scoped(&sink);
    JitBlitter generated, composed;
    ASSERT_EQ(RefuseFirstCodeRequest(composed), 1);
    // Without this check a blitter still on generated code would be compared under the composed
    // label.
    ASSERT_FALSE(composed.RunsGeneratedCode());
    const Walk walks[] = {
        {"1to1_whole", {0, 0, 9, 7}, {3, 2, 12, 9}, 0},
        {"1to1_part", {2, 1, 7, 5}, {3, 2, 8, 6}, 0},
        {"1to1_outside", {-3, -2, 6, 5}, {3, 2, 12, 9}, 0},
        {"nearest_outside", {-3, -2, 6, 5}, {1, 1, 19, 15}, 0},
        {"bilinear_outside", {-3, -2, 6, 5}, {1, 1, 19, 15}, DrawBilinear},
        {"nearest_whole", {0, 0, 9, 7}, {1, 1, 20, 18}, 0},
        {"nearest_shrink", {0, 0, 9, 7}, {2, 3, 6, 6}, 0},
        {"bilinear_whole", {0, 0, 9, 7}, {1, 1, 22, 19}, DrawBilinear},
        {"bilinear_whole_small", {0, 0, 3, 3}, {0, 0, 8, 8}, DrawBilinear},
        {"bilinear_part", {2, 1, 7, 6}, {2, 0, 19, 17}, DrawBilinear},
        {"bilinear_alpha", {0, 0, 9, 7}, {1, 2, 23, 15}, DrawBilinear | DrawSourceAlpha},
        {"bilinear_grey_composite",
         {1, 0, 9, 6},
         {0, 1, 17, 20},
         DrawBilinear | DrawSourceAlpha | DrawDestAlpha | DrawGrayscale},
    };
    const PixelImage picture = Picture(9, 7, 21);
    for (const Walk& w : walks)
        for (int m = 1; m < 4; ++m) {
            // Bit 0 of m mirrors in x and bit 1 in y. The value 0 is left out because it would
            // compare a request with itself.
            const bool mx = m & 1, my = m & 2;
            DrawParams p;
            p.flags = DrawEffect | DrawOpacity | w.flags | 4;  // screen: every channel shows
            // Compositing with the destination alpha belongs to mode 0 (see ModelPixel), so the
            // screen mode set above is cleared again.
            if (w.flags & DrawDestAlpha) p.flags &= ~7u;
            p.opacity = 230;
            RECT mirrored = w.src;
            if (mx) std::swap(mirrored.left, mirrored.right);
            if (my) std::swap(mirrored.top, mirrored.bottom);
            const PixelImage turned = Flipped(picture, mx, my);
            RECT plain = w.src;
            // The same pixels sit at the opposite distance from the edge in the flipped picture:
            // -3..6 of 9 columns becomes 3..12, so the overhang moves to the other side. The edges
            // are read from w.src, as plain is being overwritten.
            if (mx) plain.left = 9 - w.src.right, plain.right = 9 - w.src.left;
            if (my) plain.top = 7 - w.src.bottom, plain.bottom = 7 - w.src.top;
            for (JitBlitter* blitter : {&generated, &composed}) {
                PixelImage got = Picture(24, 20, 5), want = Picture(24, 20, 5);
                ASSERT_EQ(blitter->Blit(got.Buffer(), &w.dst, &picture.Buffer(), &mirrored, &p), 1);
                ASSERT_EQ(blitter->Blit(want.Buffer(), &w.dst, &turned.Buffer(), &plain, &p), 1);
                const PixelImage before = Picture(24, 20, 5);
                int changed = 0;
                for (int32_t y = 0; y < 20; ++y)
                    for (int32_t x = 0; x < 24; ++x)
                        changed += got.Buffer().Pixel32(x, y) != before.Buffer().Pixel32(x, y);
                // Two draws that both did nothing would compare equal, so at least one pixel has
                // to differ from the starting picture.
                EXPECT_GT(changed, 0) << w.name;
                for (int32_t y = 0; y < 20; ++y)
                    for (int32_t x = 0; x < 24; ++x)
                        ASSERT_EQ(Hex(got.Buffer().Pixel32(x, y)), Hex(want.Buffer().Pixel32(x, y)))
                            << w.name << (mx ? " mirror_x" : "") << (my ? " mirror_y" : "")
                            << (blitter == &composed ? " composed" : " generated") << " at " << x << "," << y;
            }
        }
}

}  // namespace
