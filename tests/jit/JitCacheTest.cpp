/*
 * Checks when JitBlitter generates code, what it refuses, how it falls back without executable
 * memory, and what selected pixel steps and emitted bytes look like. A Blit result of 1 covers
 * both a drawn request and one with nothing to draw, while 0 is a refusal that must leave the
 * destination as it was. A blitter keeps code for one key at a time, so the expected Generations()
 * counts depend on the order of the calls. Pictures with equal size and seed are equal, which lets
 * a fresh one serve as the untouched state. Fault objects act while in scope, so reference
 * pictures are drawn before them.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "draw/jit/JitBlitter.h"
#include "draw/jit/NullBlitter.h"
#include "draw/raster/GraphicsEnv.h"
#include "host/DebugSink.h"
#include "host/headless/CaptureDebugSink.h"
#include "jit/JitTestUtil.h"

using namespace jittest;

namespace {

// DrawOpacity is set in each request built here, so the opacity counts even where a test passes no
// other flag; the default of 200 makes it a partial blend.
DrawParams Effect(uint32_t flags, int32_t opacity = 200, uint32_t color = 0) {
    DrawParams p;
    p.flags = DrawEffect | DrawOpacity | flags;
    p.opacity = opacity;
    p.color = color;
    return p;
}

// The loops run over the size of a, so b must be at least as large.
bool Same(const PixelImage& a, const PixelImage& b) {
    for (int32_t y = 0; y < a.Buffer().height; ++y)
        for (int32_t x = 0; x < a.Buffer().width; ++x)
            if (a.Buffer().Pixel32(x, y) != b.Buffer().Pixel32(x, y)) return false;
    return true;
}

TEST(JitCache, GeneratesOncePerKey) {
    JitBlitter blitter;
    PixelImage dst = Picture(16, 8, 1), src = Picture(16, 8, 2);
    // All three source rectangles cover the same 8 x 4 pixels at one-to-one scale; mirrored swaps
    // left and right, flipped swaps top and bottom.
    const RECT d{0, 0, 8, 4}, s{1, 1, 9, 5}, mirrored{9, 1, 1, 5}, flipped{1, 5, 9, 1};
    DrawParams p = Effect(DrawSourceAlpha | 4);
    ASSERT_EQ(blitter.Blit(dst.Buffer(), &d, &src.Buffer(), &s, &p), 1);
    EXPECT_EQ(blitter.Generations(), 1);
    ASSERT_EQ(blitter.Blit(dst.Buffer(), &d, &src.Buffer(), &s, &p), 1);
    EXPECT_EQ(blitter.Generations(), 1);

    // Opacity, colour, rectangles and mirroring in y are arguments.
    p.opacity = 17;
    p.color = 0x12345678;
    // Both are 7 x 5. Unequal sizes would turn this into a stretch and so into another key.
    const RECT d2{3, 2, 10, 7}, s2{0, 0, 7, 5};
    ASSERT_EQ(blitter.Blit(dst.Buffer(), &d2, &src.Buffer(), &s2, &p), 1);
    ASSERT_EQ(blitter.Blit(dst.Buffer(), &d, &src.Buffer(), &flipped, &p), 1);
    EXPECT_EQ(blitter.Generations(), 1);

    // Mirroring in x walks the other way: new code, and again on the way back.
    ASSERT_EQ(blitter.Blit(dst.Buffer(), &d, &src.Buffer(), &mirrored, &p), 1);
    EXPECT_EQ(blitter.Generations(), 2);
    ASSERT_EQ(blitter.Blit(dst.Buffer(), &d, &src.Buffer(), &mirrored, &p), 1);
    EXPECT_EQ(blitter.Generations(), 2);
    ASSERT_EQ(blitter.Blit(dst.Buffer(), &d, &src.Buffer(), &s, &p), 1);
    EXPECT_EQ(blitter.Generations(), 3);

    // Stretching and other flags are new keys.
    const RECT big{0, 0, 12, 6};
    // 8 x 4 pixels onto 12 x 6 leaves the one-to-one walk, with the flags unchanged.
    ASSERT_EQ(blitter.Blit(dst.Buffer(), &big, &src.Buffer(), &s, &p), 1);
    EXPECT_EQ(blitter.Generations(), 4);
    DrawParams q = Effect(DrawGrayscale);
    ASSERT_EQ(blitter.Blit(dst.Buffer(), &big, &src.Buffer(), &s, &q), 1);
    EXPECT_EQ(blitter.Generations(), 5);

    // A blend mode clears DrawDestAlpha: with and without it the key is one.
    DrawParams m1 = Effect(3), m2 = Effect(3 | DrawDestAlpha);
    // Back at one-to-one scale with new flags, this call moves the count from 5 to 6, and the next
    // one must leave it there.
    ASSERT_EQ(blitter.Blit(dst.Buffer(), &d, &src.Buffer(), &s, &m1), 1);
    EXPECT_EQ(blitter.Generations(), 6);
    ASSERT_EQ(blitter.Blit(dst.Buffer(), &d, &src.Buffer(), &s, &m2), 1);
    EXPECT_EQ(blitter.Generations(), 6);
}

// Bilinear filtering that does not apply (a shrink to half, a one-row
// source) is cleared from the effective flags: it makes no key of its own.
TEST(JitCache, BilinearThatDoesNotApplyIsNoKeyOfItsOwn) {
    JitBlitter blitter;
    PixelImage dst = Picture(16, 8, 1), src = Picture(16, 8, 2);
    // Eight columns onto four fail the size rule, since 8 / 2 is not below 4, and row is a single
    // source line. The first three requests are thus all nearest stretches from left to right, and
    // they share code although their scales differ.
    const RECT half{0, 0, 4, 2}, s{0, 0, 8, 4}, wide{0, 0, 12, 6}, row{0, 3, 8, 4};
    DrawParams plain = Effect(DrawSourceAlpha), bilinear = Effect(DrawSourceAlpha | DrawBilinear);
    ASSERT_EQ(blitter.Blit(dst.Buffer(), &half, &src.Buffer(), &s, &plain), 1);
    ASSERT_EQ(blitter.Blit(dst.Buffer(), &half, &src.Buffer(), &s, &bilinear), 1);
    ASSERT_EQ(blitter.Blit(dst.Buffer(), &wide, &src.Buffer(), &row, &bilinear), 1);
    EXPECT_EQ(blitter.Generations(), 1);
    // Here 8 / 2 = 4 is below 12 and 4 / 2 = 2 is below 6, so filtering applies and needs code of
    // its own.
    ASSERT_EQ(blitter.Blit(dst.Buffer(), &wide, &src.Buffer(), &s, &bilinear), 1);
    EXPECT_EQ(blitter.Generations(), 2);
}

TEST(JitCache, NothingToDrawGeneratesNothing) {
    JitBlitter blitter;
    PixelImage dst = Picture(8, 8, 1), src = Picture(8, 8, 2);
    const PixelImage before = Picture(8, 8, 1);
    // The rectangle begins at 20 in a picture 8 wide, so clipping leaves nothing.
    const RECT outside{20, 20, 28, 28}, s{0, 0, 8, 8};
    DrawParams p = Effect(0);
    EXPECT_EQ(blitter.Blit(dst.Buffer(), &outside, &src.Buffer(), &s, &p), 1);
    // The second argument is the opacity: at 0 the request succeeds without touching a pixel.
    DrawParams zero = Effect(0, 0);
    EXPECT_EQ(blitter.Blit(dst.Buffer(), nullptr, &src.Buffer(), nullptr, &zero), 1);
    EXPECT_EQ(blitter.Generations(), 0);
    EXPECT_TRUE(Same(dst, before));
}

struct Refusal {
    const char* name;
    uint32_t flags;
    // Signed, so that a case can hold -1, which reads as 0xFFFFFFFF when taken as unsigned.
    int32_t opacity;
};

TEST(JitRefusals, RefusedRequestsDrawNothing) {
    const Refusal cases[] = {
        {"opacity 256", 0, 256},
        {"opacity -1 (unsigned: above 255)", DrawSourceAlpha, -1},
        {"mode 7 names no mode", 7, 255},
    };
    for (const Refusal& c : cases) {
        // A new blitter for each case makes the zero generation count speak for that case alone.
        JitBlitter blitter;
        PixelImage dst = Picture(8, 8, 1), src = Picture(8, 8, 2);
        const PixelImage before = Picture(8, 8, 1);
        DrawParams p = Effect(c.flags, c.opacity);
        EXPECT_EQ(blitter.Blit(dst.Buffer(), nullptr, &src.Buffer(), nullptr, &p), 0) << c.name;
        EXPECT_TRUE(Same(dst, before)) << c.name;
        EXPECT_EQ(blitter.Generations(), 0) << c.name;
    }
}

TEST(JitRefusals, EightBitSourceIsRefused) {
    JitBlitter blitter;
    // Only the source has 8 bits per pixel; the sizes match, so the depth is the one thing to
    // refuse.
    PixelImage dst = Picture(8, 8, 1), mask(8, 8, 8);
    DrawParams p = Effect(DrawSourceAlpha);
    EXPECT_EQ(blitter.Blit(dst.Buffer(), nullptr, &mask.Buffer(), nullptr, &p), 0);
    EXPECT_TRUE(Same(dst, Picture(8, 8, 1)));
}

TEST(JitRefusals, WithoutMmxEveryRequestIsRefused) {
    // The plain form is in force from before the blitter is built until after its last Blit.
    // Unlike refused executable memory, it leads to a refusal and not to the composed routine.
    ScopedKernelForm plain(KernelForm::Plain);
    JitBlitter blitter;
    PixelImage dst = Picture(8, 8, 1), src = Picture(8, 8, 2);
    for (uint32_t flags : {0u, DrawSourceAlpha | 4u, DrawGrayscale | DrawDestAlpha}) {
        DrawParams p = Effect(flags);
        EXPECT_EQ(blitter.Blit(dst.Buffer(), nullptr, &src.Buffer(), nullptr, &p), 0);
    }
    EXPECT_TRUE(Same(dst, Picture(8, 8, 1)));
}

TEST(JitRefusals, NullBlitterRefusesEverything) {
    NullBlitter blitter;
    PixelImage dst(8, 8, 8), src(8, 8, 8);
    DrawParams p = Effect(0);
    EXPECT_EQ(blitter.Blit(dst.Buffer(), nullptr, &src.Buffer(), nullptr, &p), 0);
    // Null source and null parameters must come back as 0 too, so NullBlitter may not read them.
    EXPECT_EQ(blitter.Blit(dst.Buffer(), nullptr, nullptr, nullptr, nullptr), 0);
}

// No memory for the code: the request is refused, nothing is written.
TEST(JitRefusals, NoCodeMemoryRefuses) {
    // Failure to get memory at all ends in result 0, whereas NoExecute still draws through the
    // composed routine with result 1.
    ScopedCodeMemoryFault fault(CodeMemoryFault::NoMemory);
    JitBlitter blitter;
    PixelImage dst = Picture(8, 8, 1), src = Picture(8, 8, 2);
    DrawParams p = Effect(DrawSourceAlpha);
    EXPECT_EQ(blitter.Blit(dst.Buffer(), nullptr, &src.Buffer(), nullptr, &p), 0);
    EXPECT_TRUE(Same(dst, Picture(8, 8, 1)));
}

// Refused executable memory: the composed routine draws the same pixels, and
// the refusal is said once however many blitters meet it.
TEST(JitFallback, RefusedExecutableMemoryRunsTheComposedRoutine) {
    host::CaptureDebugSink sink;
    host::ScopedDebugSink scoped(&sink);
    // The reference has to come from generated code, so it is drawn before the fault below begins.
    PixelImage want = Picture(8, 8, 1), src = Picture(8, 8, 2);
    DrawParams p = Effect(DrawSourceAlpha | DrawGrayscale | 4);
    JitBlitter generated;
    ASSERT_EQ(generated.Blit(want.Buffer(), nullptr, &src.Buffer(), nullptr, &p), 1);
    EXPECT_TRUE(generated.RunsGeneratedCode());

    ScopedCodeMemoryFault fault(CodeMemoryFault::NoExecute);
    JitBlitter first, second;
    PixelImage a = Picture(8, 8, 1), b = Picture(8, 8, 1);
    EXPECT_EQ(first.Blit(a.Buffer(), nullptr, &src.Buffer(), nullptr, &p), 1);
    EXPECT_EQ(second.Blit(b.Buffer(), nullptr, &src.Buffer(), nullptr, &p), 1);
    EXPECT_FALSE(first.RunsGeneratedCode());
    EXPECT_FALSE(second.RunsGeneratedCode());
    EXPECT_TRUE(Same(a, want));
    EXPECT_TRUE(Same(b, want));
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_NE(sink.lines[0].find("executable memory refused"), std::string::npos);
}

// ---- edge cases of the pixel steps ----

TEST(JitSteps, GreyAtHalfOpacityOverBlack) {
    JitBlitter blitter;
    PixelImage dst(4, 2, 32), src(4, 2, 32);
    for (int32_t x = 0; x < 4; ++x) src.Buffer().Pixel32(x, 0) = src.Buffer().Pixel32(x, 1) = 0xFFFFFFFF;
    for (int32_t x = 0; x < 4; ++x) dst.Buffer().Pixel32(x, 0) = dst.Buffer().Pixel32(x, 1) = 0xFF000000;
    DrawParams p = Effect(DrawGrayscale, 128);
    ASSERT_EQ(blitter.Blit(dst.Buffer(), nullptr, &src.Buffer(), nullptr, &p), 1);
    // White has luma 255, and 255 * 128 / 255 = 128 = 0x80 over black. Dividing by 256 and
    // truncating would give 7F, so the value also pins the rounding. The alpha is the
    // destination's own FF.
    EXPECT_EQ(Hex(dst.Buffer().Pixel32(2, 1)), "FF808080");
}

TEST(JitSteps, TintAlphaZeroLeavesTheSourceAndFullAlphaReplacesIt) {
    PixelImage src = Picture(6, 3, 5);
    for (uint32_t color : {0x00FF00FFu, 0xFF20A040u}) {
        JitBlitter blitter;
        PixelImage dst = Picture(6, 3, 9);
        DrawParams p = Effect(0x40, 255, color);
        p.flags |= DrawForceBlend;
        ASSERT_EQ(blitter.Blit(dst.Buffer(), nullptr, &src.Buffer(), nullptr, &p), 1);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 6; ++x) {
                const uint32_t d = Picture(6, 3, 9).Buffer().Pixel32(x, y);
                // This choice is enough because the two colours have alpha 0 and 255; a tint alpha
                // in between would need a mix of both.
                const uint32_t colour = (color >> 24) ? color : src.Buffer().Pixel32(x, y);
                // Opacity 255 in mode 0 gives the (tinted) source colour over the destination alpha.
                EXPECT_EQ(Hex(dst.Buffer().Pixel32(x, y)), Hex((colour & 0x00FFFFFF) | (d & 0xFF000000)));
            }
    }
}

// Flags the generator has no step for change nothing but the cache key.
TEST(JitSteps, BlurTransitionAndRawBilinearAreDrawnWithout) {
    PixelImage src = Picture(9, 7, 3);
    // The null source rectangle below means the whole 9 x 7 picture, so this is a real enlargement
    // on which bilinear filtering applies.
    const RECT d{0, 0, 13, 11};
    PixelImage plain = Picture(13, 11, 4), extra = Picture(13, 11, 4);
    JitBlitter a, b;
    DrawParams p = Effect(DrawBilinear | DrawSourceAlpha | 3, 190);
    DrawParams q = p;
    q.flags |= DrawBlur | DrawTransition | DrawRawBilinear;
    q.blurRadius = 3;
    ASSERT_EQ(a.Blit(plain.Buffer(), &d, &src.Buffer(), nullptr, &p), 1);
    ASSERT_EQ(b.Blit(extra.Buffer(), &d, &src.Buffer(), nullptr, &q), 1);
    EXPECT_TRUE(Same(plain, extra));
}

// A grey picture composited over a destination with alpha takes its coverage
// from the picture's alpha, not from its grey value.
TEST(JitSteps, GreyCompositeCoverageIsTheSourceAlpha) {
    JitBlitter blitter;
    PixelImage dst(1, 1, 32), src(1, 1, 32);
    src.Buffer().Pixel32(0, 0) = 0x40FFFFFF;  // white (luma 255), a quarter covered
    dst.Buffer().Pixel32(0, 0) = 0x00000000;  // fully transparent
    // With opacity 255 the coverage stays 0x40. Taken from the grey value it would be 255, and the
    // result FFFFFFFF.
    DrawParams p = Effect(DrawGrayscale | DrawDestAlpha | DrawSourceAlpha, 255);
    ASSERT_EQ(blitter.Blit(dst.Buffer(), nullptr, &src.Buffer(), nullptr, &p), 1);
    // Over alpha 0 the colour is copied and the alpha becomes the coverage.
    EXPECT_EQ(Hex(dst.Buffer().Pixel32(0, 0)), "40FFFFFF");
}

// A transparent neighbour does not pull its black into a bilinear edge.
TEST(JitSteps, BilinearSourceAlphaKeepsTheEdgeColour) {
    JitBlitter blitter;
    PixelImage dst(8, 2, 32);
    // Opaque red left, transparent black right: the stretch fades the alpha only.
    PixelImage big(3, 3, 32, false);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x) big.Buffer().Pixel32(x, y) = x == 0 ? 0xFFFF0000 : 0x00000000;
    for (int32_t x = 0; x < 8; ++x) dst.Buffer().Pixel32(x, 0) = dst.Buffer().Pixel32(x, 1) = 0x00000000;
    DrawParams p = Effect(DrawBilinear | DrawSourceAlpha | DrawDestAlpha, 255);
    // Three columns give a span of 2 over 8 pixels, a step of 0.25: x = 0 falls exactly on the red
    // column, and x = 4 exactly on the transparent one beside it.
    const RECT d{0, 0, 8, 2}, s{0, 0, 3, 3};
    ASSERT_EQ(blitter.Blit(dst.Buffer(), &d, &big.Buffer(), &s, &p), 1);
    for (int32_t x = 0; x < 8; ++x) {
        const uint32_t px = dst.Buffer().Pixel32(x, 0);
        // From x = 4 on both neighbours are transparent, and a pixel with alpha 0 has no colour
        // worth checking.
        if (px >> 24) {
            EXPECT_EQ(px & 0x00FFFFFF, 0x00FF0000u) << x;
        }
    }
    EXPECT_EQ(dst.Buffer().Pixel32(0, 0), 0xFFFF0000u);
    EXPECT_LT(dst.Buffer().Pixel32(7, 0) >> 24, 0xFFu);
}

// ---- the code itself ----

TEST(JitCode, BranchIsJnzWithDisplacementFromTheNextInstruction) {
    uint8_t code[16] = {};
    // The first argument is where the branch is written, the second its target. The result points
    // past the six bytes, to 8 + 6 = 14.
    uint8_t* after = JitBlitter::EmitBranch(code + 8, code + 2);
    EXPECT_EQ(after, code + 14);
    const uint8_t want[6] = {0x0F, 0x85, 0xF4, 0xFF, 0xFF, 0xFF};  // 2 - 14 = -12
    for (int i = 0; i < 6; ++i) EXPECT_EQ(code[8 + i], want[i]) << i;
    JitBlitter::EmitBranch(code, code + 16);
    // A forward branch: 16 - 6 = 10, found in the lowest displacement byte, right after the two
    // opcode bytes.
    EXPECT_EQ(code[2], 10);
}

TEST(JitCode, TheLargestLoopFitsAndATooSmallBufferIsRefused) {
    // Combines filtering, source alpha, grey, tint, channel mask and a mode. The code is only
    // written into a plain array here and not run.
    const uint32_t largest = DrawEffect | DrawBilinear | DrawSourceAlpha | DrawGrayscale | 0x40 | DrawChannels | 4;
    uint8_t buffer[CodeBuffer::kCapacity];
    const size_t stretched = JitBlitter::GenerateStretched(buffer, sizeof buffer, largest, true);
    // The mode bits are cleared first, because a mode and DrawDestAlpha do not go together.
    const size_t composite =
        JitBlitter::GenerateStretched(buffer, sizeof buffer, (largest & ~7u) | DrawDestAlpha, true);
    EXPECT_GT(stretched, 0u);
    EXPECT_LT(stretched, CodeBuffer::kCapacity / 2);
    EXPECT_LT(composite, CodeBuffer::kCapacity / 2);
    const size_t oneToOne = JitBlitter::Generate(buffer, sizeof buffer, largest, false);
    EXPECT_GT(oneToOne, 0u);
    // One byte less than the reported size must fail as a whole with 0, so the returned length is
    // exactly what the generator needs.
    EXPECT_EQ(JitBlitter::Generate(buffer, oneToOne - 1, largest, false), 0u);
    EXPECT_EQ(JitBlitter::GenerateStretched(buffer, 64, largest, false), 0u);
}

// The lock is held from the buffer's lock until the code has returned: two
// threads that share a blitter and keep changing its key still get their
// own effect's pixels.
TEST(JitConcurrency, SharedBlitterNeverRunsRewrittenCode) {
    JitBlitter blitter;
    const PixelImage src = Picture(24, 12, 11);
    // Each reference comes from a blitter of its own, which no other thread shares.
    auto expected = [&](uint32_t flags) {
        JitBlitter own;
        PixelImage out = Picture(24, 12, 12);
        DrawParams p = Effect(flags, 180);
        own.Blit(out.Buffer(), nullptr, &src.Buffer(), nullptr, &p);
        return out;
    };
    // The flags differ, so whenever the threads alternate on the shared blitter its code has to be
    // generated anew.
    const uint32_t flagsA = DrawSourceAlpha | 4, flagsB = DrawGrayscale | 1;
    const PixelImage wantA = expected(flagsA), wantB = expected(flagsB);
    // One counter per thread, so the workers share no element; they are read after both joins.
    std::vector<int> bad(2, 0);
    auto worker = [&](int id, uint32_t flags, const PixelImage& want) {
        for (int i = 0; i < 200; ++i) {
            PixelImage out = Picture(24, 12, 12);
            DrawParams p = Effect(flags, 180);
            // Counts a refusal as well as wrong pixels. The picture is new in each round, so an
            // earlier round's result cannot pass for this one's.
            if (blitter.Blit(out.Buffer(), nullptr, &src.Buffer(), nullptr, &p) != 1 || !Same(out, want)) ++bad[id];
        }
    };
    // std::thread copies its arguments, and std::cref passes the reference pictures without a
    // copy. They outlive the threads because both are joined below.
    std::thread a(worker, 0, flagsA, std::cref(wantA)), b(worker, 1, flagsB, std::cref(wantB));
    a.join();
    b.join();
    EXPECT_EQ(bad[0], 0);
    EXPECT_EQ(bad[1], 0);
}

}  // namespace

namespace {

// A blitter whose buffer already holds code and then meets the refusal on a
// new key never runs the old code for the new request.
TEST(JitFallback, RefusalAfterCodeRanNeverRunsTheOldCode) {
    host::CaptureDebugSink sink;
    host::ScopedDebugSink scoped(&sink);
    const PixelImage src = Picture(8, 8, 2);
    // Two different keys: code left over from first would draw plain colour at opacity 200, where
    // second asks for grey, source alpha and a mode.
    DrawParams first = Effect(0), second = Effect(DrawSourceAlpha | DrawGrayscale | 3);
    PixelImage want = Picture(8, 8, 1);
    JitBlitter reference;
    ASSERT_EQ(reference.Blit(want.Buffer(), nullptr, &src.Buffer(), nullptr, &second), 1);

    JitBlitter blitter;
    PixelImage scratch = Picture(8, 8, 1), got = Picture(8, 8, 1);
    ASSERT_EQ(blitter.Blit(scratch.Buffer(), nullptr, &src.Buffer(), nullptr, &first), 1);
    // Makes sure that code for first is really in the buffer; otherwise the refusal below would
    // meet an empty blitter and prove nothing about old code.
    ASSERT_TRUE(blitter.RunsGeneratedCode());
    // Begins only after the reference and the first request have been drawn with generated code.
    ScopedCodeMemoryFault fault(CodeMemoryFault::NoExecute);
    ASSERT_EQ(blitter.Blit(got.Buffer(), nullptr, &src.Buffer(), nullptr, &second), 1);
    EXPECT_FALSE(blitter.RunsGeneratedCode());
    EXPECT_TRUE(Same(got, want));
    EXPECT_EQ(sink.lines.size(), 1u);
}

}  // namespace
