/*
 * Draws 400 pseudo-random stretch requests with two blitters, one on generated code and one pushed
 * onto its composed routine, and compares the results pixel by pixel. Both start from equal
 * pictures and take the same rectangles, clip and parameters, so a difference can only come from
 * the routines. The refused request has to come before the loop, since it settles which routine
 * the second blitter uses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "draw/jit/JitBlitter.h"
#include "host/DebugSink.h"
#include "host/headless/CaptureDebugSink.h"
#include "jit/JitTestUtil.h"

using namespace jittest;

namespace {

// Rectangles reaching past both pictures, mirrored and stretched every way,
// under a destination clip: the composed routine reads only inside the source
// (the sanitizer build checks its every read) and the generated code, which
// walks the same samples, gives the same pixels.
TEST(JitGeometry, RequestsPastTheEdgesStayInsideAndAgree) {
    host::CaptureDebugSink sink;
    host::ScopedDebugSink scoped(&sink);
    JitBlitter generated, composed;
    ASSERT_EQ(RefuseFirstCodeRequest(composed), 1);
    uint32_t seed = 99;
    auto next = [&](int32_t n) {
        // The xorshift state starts from a fixed non-zero value, so a failing case number comes up
        // again on the next run.
        seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
        return static_cast<int32_t>(seed % static_cast<uint32_t>(n));
    };
    const uint32_t flagSets[] = {DrawSourceAlpha | DrawBilinear, DrawBilinear | 4, DrawDestAlpha | DrawSourceAlpha,
                                 DrawGrayscale | 0x40 | 1, 0};
    const PixelImage untouched = Picture(10, 9, 7);
    for (int i = 0; i < 400; ++i) {
        const int32_t sw = 1 + next(9), sh = 1 + next(7);
        const PixelImage src = Picture(sw, sh, 30 + i);
        // With sw = 9 the left edge falls in -2..10 and the width in 1..11, so the rectangle can
        // hang over either side or miss the picture.
        RECT s{next(sw + 4) - 2, next(sh + 4) - 2, 0, 0};
        s.right = s.left + 1 + next(sw + 2);
        s.bottom = s.top + 1 + next(sh + 2);
        // Swapping after both edges are set mirrors the request and keeps its size, which is never
        // zero.
        if (next(2)) std::swap(s.left, s.right);
        if (next(2)) std::swap(s.top, s.bottom);
        RECT d{next(14) - 4, next(12) - 4, 0, 0};
        d.right = d.left + 1 + next(next(2) ? 4 : 16);
        d.bottom = d.top + 1 + next(next(2) ? 4 : 12);
        // The clip is never empty and stays within the 10 x 9 picture: left is 0..2 and right
        // 8..10.
        const RECT clip{next(3), next(3), 8 + next(3), 7 + next(3)};
        DrawParams p;
        p.flags = DrawEffect | DrawOpacity | flagSets[i % 5];
        p.opacity = 1 + next(255);
        p.color = 0x80A04020;
        PixelImage a = Picture(10, 9, 7), b = Picture(10, 9, 7);
        a.Buffer().SetClip(&clip);
        b.Buffer().SetClip(&clip);
        ASSERT_EQ(generated.Blit(a.Buffer(), &d, &src.Buffer(), &s, &p), 1);
        ASSERT_EQ(composed.Blit(b.Buffer(), &d, &src.Buffer(), &s, &p), 1);
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 10; ++x) {
                ASSERT_EQ(Hex(a.Buffer().Pixel32(x, y)), Hex(b.Buffer().Pixel32(x, y)))
                    << "case " << i << " at " << x << "," << y;
                const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                if (!inside) {
                    // Both results are already known to be equal at this pixel, so checking one
                    // covers both blitters.
                    ASSERT_EQ(a.Buffer().Pixel32(x, y), untouched.Buffer().Pixel32(x, y)) << i;
                }
            }
    }
}

}  // namespace
