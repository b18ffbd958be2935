// What Blt and Fill refuse, cut or lower: flag modes and operations without a
// kernel, clips and source rectangles outside their surfaces, rule surfaces
// that are missing or too small, levels above an operation's range, fills
// outside the surface, surfaces without pixels, corners at the 32-bit limits.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <random>

#include "BltOracle.h"
#include "Surface16TestUtil.h"

namespace {

// A copy blit onto a surface; the drawn area must be the source's pixels
// from (srcLeft, srcTop) on, and everything else unchanged.
struct BlitCase {
    const char* name;
    int32_t dstW, dstH, srcW, srcH;
    int32_t x, y;
    // srcRect is in source coordinates and clip in destination coordinates; an empty optional is
    // passed to Blt as a null pointer. The top-left corner of srcRect, even outside the source, is
    // what lands on (x, y).
    std::optional<RECT> srcRect, clip;
    // Bits 0 to 3 hold the operation and bits 4 to 7 the flag mode, so 0x3F is operation 15 with
    // flag mode 3.
    uint32_t flags;
    // The expected result of Blt. A blit that is cut away completely still gives 1; 0 is for
    // operations and modes without a kernel.
    int want;
    RECT drawn;  // also the dirty rectangle
    int32_t srcLeft, srcTop;
};

// Columns cut from the left of the source move the drawn area right. In the row with the source
// cut first, srcRect starts at -4, so source column 0 lands on x = 4 and the clip ends the area at
// 6. The rows near the integer limits need wider arithmetic than 32 bits: INT_MAX - 1 minus
// (INT_MIN + 1) is 2^32 - 3, which would wrap to -3 and wrongly put source column 3 on x = 0.
const BlitCase kBlitCases[] = {
    {"a source overlapping the top-left corner", 800, 600, 16, 16, -4, -4, {}, {}, 0, 1, {0, 0, 12, 12}, 4, 4},
    {"flag mode 4 has no kernel", 8, 8, 4, 4, 0, 0, {}, {}, 0x40, 0, {0, 0, 0, 0}, 0, 0},
    {"flag mode 15 has no kernel", 8, 8, 4, 4, 0, 0, {}, {}, 0xF0, 0, {0, 0, 0, 0}, 0, 0},
    {"operation 14 has no kernel", 8, 8, 4, 4, 0, 0, {}, {}, 14, 0, {0, 0, 0, 0}, 0, 0},
    {"operation 15 has no kernel", 8, 8, 4, 4, 0, 0, {}, {}, 0x3F, 0, {0, 0, 0, 0}, 0, 0},
    {"a blit clipped away", 8, 8, 4, 4, 0, 0, {}, RECT{5, 5, 5, 9}, 0, 1, {0, 0, 0, 0}, 0, 0},
    {"a blit beside the surface", 8, 8, 4, 4, 8, 0, {}, {}, 0, 1, {0, 0, 0, 0}, 0, 0},
    {"a clip larger than the surface", 8, 8, 16, 16, 0, 0, {}, RECT{0, 0, 10, 10}, 0, 1, {0, 0, 8, 8}, 0, 0},
    {"a clip reaching out on every side", 8, 8, 16, 16, -3, -3, {}, RECT{-5, -5, 20, 20}, 0, 1, {0, 0, 8, 8}, 3, 3},
    {"a clip inside", 8, 8, 16, 16, 0, 0, {}, RECT{2, 3, 5, 7}, 0, 1, {2, 3, 5, 7}, 2, 3},
    {"a clip beside the surface", 8, 8, 16, 16, 0, 0, {}, RECT{8, 0, 20, 8}, 0, 1, {0, 0, 0, 0}, 0, 0},
    {"a source rectangle over the source's top-left",
     20,
     20,
     4,
     4,
     10,
     10,
     RECT{-2, -3, 6, 5},
     {},
     0,
     1,
     {12, 13, 16, 17},
     0,
     0},
    {"a source rectangle over the source's bottom-right",
     16,
     16,
     4,
     4,
     1,
     2,
     RECT{2, 1, 9, 9},
     {},
     0,
     1,
     {1, 2, 3, 5},
     2,
     1},
    {"a source rectangle outside the source", 16, 16, 4, 4, 0, 0, RECT{4, 0, 8, 4}, {}, 0, 1, {0, 0, 0, 0}, 0, 0},
    {"a mirrored source rectangle draws nothing", 16, 16, 4, 4, 0, 0, RECT{4, 0, 0, 4}, {}, 0, 1, {0, 0, 0, 0}, 0, 0},
    {"the source cut first, then the clip",
     16,
     16,
     8,
     8,
     0,
     0,
     RECT{-4, 0, 8, 8},
     RECT{0, 0, 6, 16},
     0,
     1,
     {4, 0, 6, 8},
     0,
     0},
    {"at the largest corner", 8, 8, 4, 4, INT_MAX, INT_MAX, {}, {}, 0, 1, {0, 0, 0, 0}, 0, 0},
    {"at the smallest corner", 8, 8, 4, 4, INT_MIN, INT_MIN, {}, {}, 0, 1, {0, 0, 0, 0}, 0, 0},
    {"just inside the largest corner",
     8,
     8,
     4,
     4,
     INT_MAX - 1,
     0,
     RECT{INT_MIN + 1, 0, 4, 4},
     {},
     0,
     1,
     {0, 0, 0, 0},
     0,
     0},
    {"a source rectangle over everything",
     8,
     8,
     16,
     16,
     INT_MIN,
     INT_MIN,
     RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX},
     {},
     0,
     1,
     {0, 0, 8, 8},
     0,
     0},
    {"the same placed far away",
     8,
     8,
     16,
     16,
     0,
     0,
     RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX},
     {},
     0,
     1,
     {0, 0, 0, 0},
     0,
     0},
    {"a clip over everything",
     8,
     8,
     16,
     16,
     -4,
     -4,
     {},
     RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX},
     0,
     1,
     {0, 0, 8, 8},
     4,
     4},
    {"a source rectangle to the largest corner",
     8,
     8,
     16,
     16,
     -2,
     -2,
     RECT{2, 2, INT_MAX, INT_MAX},
     {},
     0,
     1,
     {0, 0, 8, 8},
     4,
     4},
    {"placed at the largest corner",
     8,
     8,
     16,
     16,
     INT_MAX,
     INT_MAX,
     RECT{2, 2, INT_MAX, INT_MAX},
     {},
     0,
     1,
     {0, 0, 0, 0},
     0,
     0},
};

TEST(BltFaults, ClipsCutsAndRefusals) {
    for (const BlitCase& c : kBlitCases) {
        for (int32_t form : FormsToRun()) {
            std::mt19937 g(11);
            auto dst = MakeSurface(c.dstW, c.dstH), src = MakeSurface(c.srcW, c.srcH, false);
            PaintRandom(*dst, g);
            PaintRandom(*src, g);
            // Taken before the blit, so pixels outside the drawn area must keep their old values.
            // An empty drawn area leaves this copy as the whole expectation.
            std::vector<uint16_t> want = PixelsOf(*dst);
            for (int32_t y = c.drawn.top; y < c.drawn.bottom; ++y)
                for (int32_t x = c.drawn.left; x < c.drawn.right; ++x)
                    want[static_cast<size_t>(y) * c.dstW + x] =
                        At(*src, c.srcLeft + x - c.drawn.left, c.srcTop + y - c.drawn.top);
            BlitParams p;
            p.flags = c.flags;
            // The chosen form applies until the end of this pass, so this has to stand before the
            // Blt.
            ScopedPixelMmx mmx(form);
            EXPECT_EQ(dst->Blt(c.x, c.y, src.get(), c.srcRect ? &*c.srcRect : nullptr, c.clip ? &*c.clip : nullptr, &p),
                      c.want)
                << c.name;
            EXPECT_EQ(FirstDifference(PixelsOf(*dst), want, c.dstW), "") << c.name;
            // A blit that draws nothing may leave any empty rectangle, not just {0, 0, 0, 0}.
            EXPECT_TRUE(RectEqual(dst->dirty, c.drawn) || (RectEmpty(c.drawn) && RectEmpty(dst->dirty)))
                << c.name << ": dirty " << RectText(dst->dirty);
        }
    }
}

// ---- what reaches the kernel ----

class KernelCallTest : public ::testing::Test {
protected:
    // The recording is a global that outlives a test, so each test starts with a blank one.
    void SetUp() override {
        InitPixelTables();
        g_kernelCall = KernelCall();
    }
    // Blt of the source's (1, 2, 5, 6) to (3, 1) of the destination with a
    // recording kernel in the block's entry of the plain table.
    int BlitRecorded(BlitParams& p, const RECT* srcRect = nullptr) {
        // Form 0 is the plain one, so Blt picks its kernel from the table patched on the next
        // line. Both guards last until the return.
        ScopedPixelMmx plain(0);
        // The index is the operation with the flag mode above it, taken from the low byte, so
        // p.flags must be set before the call.
        ScopedKernelEntry entry(PixelKernelTablePlain, p.flags & 0xFF, RecordingKernel);
        const RECT r{1, 2, 5, 6};
        return dst->Blt(3, 1, src.get(), srcRect ? srcRect : &r, nullptr, &p);
    }

    std::unique_ptr<Surface16> dst = MakeSurface(10, 10), src = MakeSurface(8, 8, false);
};

// Blt hands the kernel an adjusted copy of the caller's block. Key byte 0x07 arrives as 0x05, its
// bit 0x02 having become a ruleXor of all ones, and the area {1, 2, 5, 6} arrives as a start
// address plus a size of 4 by 4.
TEST_F(KernelCallTest, TheWorkingCopy) {
    BlitParams p;
    p.flags = BlitFlags(PixelOp::Copy, FlagMode::Set, 0x07);
    p.andMask = 0x1234;
    p.rule = src.get();
    const BlitParams given = p;
    ASSERT_EQ(BlitRecorded(p), 1);
    ASSERT_EQ(g_kernelCall.calls, 1);
    EXPECT_EQ(g_kernelCall.params.flags, BlitFlags(PixelOp::Copy, FlagMode::Set, 0x05)) << "InvertRule cleared";
    EXPECT_EQ(g_kernelCall.params.ruleXor, ~uint64_t{0});
    // Bit 15 is added to the mask (0x1234 | 0x8000), so an AND with it leaves a pixel's flag bit
    // alone.
    EXPECT_EQ(g_kernelCall.params.andMask, 0x9234);
    EXPECT_EQ(std::memcmp(&given, &p, sizeof p), 0) << "the caller's block stays";
    EXPECT_EQ(g_kernelCall.dst, dst->PixelAddress(3, 1));
    EXPECT_EQ(g_kernelCall.src, src->PixelAddress(1, 2));
    EXPECT_EQ(g_kernelCall.rule, nullptr) << "only the rule operations get the rule";
    EXPECT_EQ(g_kernelCall.rulePitch, 0);
    EXPECT_EQ(g_kernelCall.width, 4);
    EXPECT_EQ(g_kernelCall.height, 4);
    EXPECT_EQ(g_kernelCall.dstPitch, dst->Pitch());
    EXPECT_EQ(g_kernelCall.srcPitch, src->Pitch());

    // Without bit 0x02 ruleXor must be zero. The recording still holds all ones from the first
    // call, so a kernel that was not called would fail the check.
    p.flags = BlitFlags(PixelOp::Copy, FlagMode::Set, 0x05);
    ASSERT_EQ(BlitRecorded(p), 1);
    EXPECT_EQ(g_kernelCall.params.ruleXor, 0u);
}

// The kernel must see the smaller of the level and the operation's limit: 32 for the add, subtract
// and blend operations, 64 for Brightness. The rule operations and Copy get the byte as given.
TEST_F(KernelCallTest, LevelsAreLoweredToTheOperationsRange) {
    struct Case {
        uint32_t op;
        int level, seen;
    };
    const Case cases[] = {
        {PixelOp::Add, 32, 32},
        {PixelOp::Add, 33, 32},
        {PixelOp::Add, 255, 32},
        {PixelOp::AddFlagged, 40, 32},
        {PixelOp::Subtract, 33, 32},
        {PixelOp::SubtractFlagged, 64, 32},
        {PixelOp::Blend, 255, 32},
        {PixelOp::BlendFlagged, 33, 32},
        {PixelOp::BlendUnflaggedDest, 100, 32},
        {PixelOp::BlendOnDestKey, 33, 32},
        {PixelOp::Brightness, 40, 40},
        {PixelOp::Brightness, 64, 64},
        {PixelOp::Brightness, 65, 64},
        {PixelOp::Brightness, 255, 64},
        {PixelOp::RuleSoft, 255, 255},
        {PixelOp::RuleHard, 200, 200},
        {PixelOp::Copy, 255, 255},
    };
    for (const Case& c : cases) {
        BlitParams p;
        p.flags = BlitFlags(c.op, FlagMode::FromSource);
        p.level = static_cast<uint8_t>(c.level);
        // Only the two rule operations need this; without a rule surface their Blt would return 0
        // and stop the test.
        p.rule = src.get();
        // Cleared per case, so a level left from the case before cannot pass for this one.
        g_kernelCall = KernelCall();
        ASSERT_EQ(BlitRecorded(p), 1) << "operation " << c.op;
        EXPECT_EQ(g_kernelCall.params.level, c.seen) << "operation " << c.op << " level " << c.level;
        EXPECT_EQ(p.level, c.level) << "the caller's block stays";
    }
}

// The rule is read at the source's own coordinates, so it must reach the right and bottom edges of
// the source area, not merely match its size. The area {1, 2, 5, 6} is 4 wide but needs 5 columns
// and 6 rows: 4 by 8 is refused and 5 by 6 is enough.
TEST_F(KernelCallTest, TheRuleSurfaceMustCoverTheSourceArea) {
    auto small = MakeSurface(4, 8), exact = MakeSurface(5, 6, false), empty = std::make_unique<Surface16>();
    struct Case {
        const char* name;
        Surface16* rule;
        int want;
    };
    const Case cases[] = {
        {"no rule surface", nullptr, 0},
        {"a rule surface without pixels", empty.get(), 0},
        {"a rule surface one column short", small.get(), 0},
        {"a rule surface just large enough", exact.get(), 1},
        {"the source itself", src.get(), 1},
    };
    for (uint32_t op : {PixelOp::RuleSoft, PixelOp::RuleHard}) {
        for (const Case& c : cases) {
            BlitParams p;
            p.flags = BlitFlags(op, FlagMode::Clear) | BlitFlag::InvertRule;
            p.rule = c.rule;
            g_kernelCall = KernelCall();
            // The destination is shared by all the cases, so the mark of an earlier successful
            // blit has to go before the check that a refused one marks nothing.
            dst->dirty = RECT{0, 0, 0, 0};
            EXPECT_EQ(BlitRecorded(p), c.want) << c.name;
            EXPECT_EQ(g_kernelCall.calls, c.want) << c.name;
            EXPECT_TRUE(c.want || RectEmpty(dst->dirty)) << c.name << ": nothing marked";
            // After a refusal there is no recording to look at, and c.rule may be null.
            if (!c.want) continue;
            EXPECT_EQ(g_kernelCall.rule, c.rule->PixelAddress(1, 2)) << c.name << ": at the source's position";
            EXPECT_EQ(g_kernelCall.rulePitch, c.rule->Pitch()) << c.name;
            EXPECT_EQ(g_kernelCall.params.ruleXor, ~uint64_t{0}) << c.name;
        }
    }
    // The rule is compared with the source area that is left after cutting.
    BlitParams p;
    p.flags = BlitFlags(PixelOp::RuleHard, FlagMode::Clear);
    p.rule = small.get();
    const RECT overhanging{0, 0, 12, 12};
    dst->dirty = RECT{0, 0, 0, 0};
    EXPECT_EQ(BlitRecorded(p, &overhanging), 0) << "the source's 8 columns against the rule's 4";
    // Cut to {0, 0, 4, 8}, exactly the size of the small rule. The two lost columns move the
    // target to x = 5, where 4 by 8 pixels still fit the 10 by 10 destination.
    const RECT leftPart{-2, 0, 4, 12};
    EXPECT_EQ(BlitRecorded(p, &leftPart), 1);
    EXPECT_EQ(g_kernelCall.rule, small->PixelAddress(0, 0));
    EXPECT_EQ(g_kernelCall.width, 4);
    EXPECT_EQ(g_kernelCall.height, 8);
}

// The rule kernels read rule pixels only inside the area Blt checked, in
// the four-pixel steps and in the row tails alike. The rule surface here ends
// at the area's right and bottom edges and its rows have no padding, so a
// read past the area leaves the surface's memory at the last row in memory
// (the top row of a bottom-up surface, the bottom row of a top-down one),
// which the sanitizer build reports.
TEST(BltFaults, RuleKernelsReadOnlyTheCheckedRuleArea) {
    for (uint32_t op : {PixelOp::RuleSoft, PixelOp::RuleHard}) {
        const OpRow& row = OpFor(op);
        for (int32_t form : FormsToRun()) {
            for (int32_t width = 1; width <= 9; ++width) {
                for (int32_t height = 1; height <= 3; ++height) {
                    for (bool bottomUp : {true, false}) {
                        std::mt19937 g(static_cast<uint32_t>(op * 1000 + width * 10 + height + bottomUp));
                        // Makes left + width even, so a row of 16-bit pixels fills whole 4-byte
                        // units and needs no padding: width 5 gives 3 + 5 = 8 pixels, 16 bytes.
                        // The two ASSERTs on the pitch check this premise.
                        const int32_t left = width % 2 ? 3 : 2;  // an even row length
                        const RECT area{left, 1, left + width, 1 + height};
                        auto dst = MakeSurface(width, height), src = MakeSurface(area.right, area.bottom, !bottomUp),
                             rule = MakeSurface(area.right, area.bottom, bottomUp);
                        ASSERT_EQ(rule->Pitch() % 4, 0);
                        ASSERT_EQ(std::abs(rule->Pitch()), area.right * 2);
                        PaintRandom(*dst, g);
                        PaintRandom(*src, g);
                        PaintRandom(*rule, g);
                        BlitParams p;
                        p.flags = BlitFlags(op, FlagMode::ToggleDest);
                        // Level 20 makes both outcomes possible: RuleHard draws the source where
                        // the rule value is below 20, and RuleSoft has weight 0 up to rule value
                        // 11, rising to 20 at 31.
                        p.level = 20;
                        p.rule = rule.get();
                        std::vector<uint16_t> want = PixelsOf(*dst);
                        for (int32_t y = 0; y < height; ++y)
                            for (int32_t x = 0; x < width; ++x) {
                                // A reference into the expectation: the old destination pixel goes
                                // into the formula before the result replaces it.
                                uint16_t& d = want[static_cast<size_t>(y) * width + x];
                                d = ExpectedPixel(row, p, At(*src, left + x, 1 + y), d, At(*rule, left + x, 1 + y));
                            }
                        ScopedPixelMmx mmx(form);
                        ASSERT_EQ(dst->Blt(0, 0, src.get(), &area, nullptr, &p), 1);
                        EXPECT_EQ(FirstDifference(PixelsOf(*dst), want, width), "")
                            << row.name << " " << width << " x " << height << " " << kFormNames[form];
                    }
                }
            }
        }
    }
}

// ---- surfaces without pixels ----

TEST(BltFaults, AFailedInitLeavesNothingToDrawIntoOrFrom) {
    struct Sides {
        int32_t w, h;
    };
    // The limit is 16384 per side. A negative height is accepted within it, as the last lines of
    // the test show, but a negative width is not. INT_MIN has no positive counterpart in an int,
    // so negating it cannot bring it into range.
    const Sides refused[] = {{0, 5},      {5, 0},       {-1, 5},      {16385, 1},        {1, 16385},
                             {1, -16385}, {INT_MIN, 1}, {1, INT_MIN}, {INT_MAX, INT_MAX}};
    for (const Sides& sides : refused) {
        Surface16 bad;
        EXPECT_EQ(bad.Init(sides.w, sides.h, 16), 0) << sides.w << " x " << sides.h;
        EXPECT_TRUE(RectEqual(bad.bounds, RECT{0, 0, 0, 0}));
        EXPECT_EQ(bad.Width() | bad.Height() | bad.Pitch(), 0);
        EXPECT_EQ(bad.Header(), nullptr);
        EXPECT_EQ(bad.PixelAddress(0, 0), nullptr);
        EXPECT_EQ(bad.GetDC(), nullptr);

        auto good = MakeSurface(4, 4);
        const std::vector<uint16_t> before = PixelsOf(*good);
        EXPECT_EQ(bad.Blt(0, 0, good.get(), nullptr, nullptr, nullptr), 0) << "as destination";
        EXPECT_EQ(good->Blt(0, 0, &bad, nullptr, nullptr, nullptr), 0) << "as source";
        EXPECT_EQ(good->Blt(0, 0, nullptr, nullptr, nullptr, nullptr), 0) << "no source";
        BlitParams p;
        p.flags = PixelOp::RuleSoft;
        p.rule = &bad;
        // Source and destination are good here, so only the rule surface can be the reason for the
        // 0.
        EXPECT_EQ(good->Blt(0, 0, good.get(), nullptr, nullptr, &p), 0) << "as rule";
        bad.Fill(nullptr, 0x1234, 1);
        bad.Fill(&good->bounds, 0x1234, 0);
        EXPECT_TRUE(RectEmpty(bad.dirty));
        EXPECT_TRUE(RectEmpty(good->dirty));
        EXPECT_EQ(PixelsOf(*good), before);
    }
    // The largest sides are still taken.
    Surface16 tall, wide;
    EXPECT_EQ(tall.Init(1, -16384, 16), 1);
    EXPECT_EQ(wide.Init(16384, 1, 16), 1);
}

// ---- fills ----

TEST(FillFaults, FillsAreCutToTheSurface) {
    struct Case {
        const char* name;
        // An empty optional becomes a null rectangle, which fills the whole surface.
        std::optional<RECT> rect;
        RECT filled;
    };
    const Case cases[] = {
        {"outside", RECT{900, 900, 1000, 1000}, {0, 0, 0, 0}},
        {"empty", RECT{5, 5, 5, 9}, {0, 0, 0, 0}},
        {"upside down", RECT{6, 6, 2, 2}, {0, 0, 0, 0}},
        {"over the top-left corner", RECT{-3, -3, 2, 2}, {0, 0, 2, 2}},
        {"over the bottom-right corner", RECT{6, 5, 20, 20}, {6, 5, 8, 6}},
        {"over everything", RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 8, 6}},
        {"null", {}, {0, 0, 8, 6}},
    };
    for (const Case& c : cases) {
        for (int32_t form : FormsToRun()) {
            std::mt19937 g(5);
            auto s = MakeSurface(8, 6);
            PaintRandom(*s, g);
            std::vector<uint16_t> want = PixelsOf(*s);
            // Fill is given 0x9234 but 0x1234 must be stored: bit 15 does not come from the colour
            // here.
            for (int32_t y = c.filled.top; y < c.filled.bottom; ++y)
                for (int32_t x = c.filled.left; x < c.filled.right; ++x) want[static_cast<size_t>(y) * 8 + x] = 0x1234;
            ScopedPixelMmx mmx(form);
            s->Fill(c.rect ? &*c.rect : nullptr, 0x9234, 1);
            EXPECT_EQ(FirstDifference(PixelsOf(*s), want, 8), "") << c.name;
            EXPECT_TRUE(RectEqual(s->dirty, c.filled) || (RectEmpty(c.filled) && RectEmpty(s->dirty)))
                << c.name << ": dirty " << RectText(s->dirty);
        }
    }
}

}  // namespace
