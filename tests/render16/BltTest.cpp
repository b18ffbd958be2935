// Surface16::Blt with the plain and the MMX kernels against the oracle, over
// every operation, level, flag mode, key byte, width, height and row order,
// with guard pixels around the drawn rectangle; kernels called directly; and
// the kernel tables' shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "BltOracle.h"
#include "Surface16TestUtil.h"
#include "render16/AddKernels.h"
#include "render16/BlendKernels.h"
#include "render16/CopyKernels.h"
#include "render16/RuleKernels.h"
#include "render16/SubtractFlaggedKernels.h"

namespace {

// ---- one blit, checked ----

struct Scene {
    // The scene owns its surfaces, and BlitParams borrows the rule as a raw pointer, so the scene
    // must outlive each blit that uses it. The rule stays null for operations that read none.
    std::unique_ptr<Surface16> dst, src, rule;
    // Selects the pixels of the source and of the rule alike; right and bottom are exclusive.
    RECT srcRect;
    int32_t x, y;
};

// Rule values running through 0..31 from a random start, so that a wide
// rectangle meets every one, with random green, red and flag bits.
void PaintRule(Surface16& s, std::mt19937& g) {
    // Only the low five bits of the counter are used, and it runs on from one row to the next: a
    // start ending in 30 gives 30, 31, 0, 1. Any 32 consecutive pixels of a row therefore hold
    // each rule value once.
    uint32_t value = g();
    const int32_t w = s.Width(), h = s.Height();
    for (int32_t y = 0; y < h; ++y) {
        uint16_t* row = s.PixelAddress(0, y);
        for (int32_t x = 0; x < w; ++x) row[x] = static_cast<uint16_t>((g() & ~0x1Fu) | (value++ & 0x1F));
    }
}

// Destination and source with a border of guard pixels around the drawn
// rectangles, which start at odd columns.
Scene MakeScene(int32_t width, int32_t height, bool dstBottomUp, bool srcBottomUp, bool withRule, std::mt19937& g) {
    Scene s;
    // The blit lands at (1, 1), which leaves one guard column on the left, three on the right, and
    // one row above and below. A kernel that writes a whole group of pixels past the end of a row
    // hits a guard.
    s.dst = MakeSurface(width + 4, height + 2, dstBottomUp);
    // The source rectangle starts at (3, 1), so two columns on the right and two rows below stay
    // outside it. As one of width + 4 and width + 5 is odd, one of the two surfaces has padded
    // rows.
    s.src = MakeSurface(width + 5, height + 3, srcBottomUp);
    PaintRandom(*s.dst, g);
    PaintRandom(*s.src, g);
    if (withRule) {
        // The rule runs in the opposite row order to the source, so their pitches differ in sign.
        // A kernel that steps the rule by the source's pitch reads wrong rows and fails the
        // comparison.
        s.rule = MakeSurface(width + 5, height + 3, !srcBottomUp);
        PaintRule(*s.rule, g);
    }
    s.srcRect = RECT{3, 1, 3 + width, 1 + height};
    s.x = 1;
    s.y = 1;
    return s;
}

// Source pixels of the key colour (with either flag) and destination pixels
// of the destination key among the random ones.
void PlantKeys(Scene& s, const BlitParams& p, std::mt19937& g) {
    // Keys are planted on diagonals inside the source rectangle only. In its first row, y = 1, the
    // first is at x = 5, the third drawn column; in the next row it is at x = 4, and then at x =
    // 3. A 1 x 1 blit thus meets no planted source key.
    for (int32_t y = s.srcRect.top; y < s.srcRect.bottom; ++y) {
        uint16_t* row = s.src->PixelAddress(0, y);
        for (int32_t x = s.srcRect.left; x < s.srcRect.right; ++x)
            if ((x + y) % 3 == 0) row[x] = static_cast<uint16_t>((p.srcKey & 0x7FFF) | (g() & 0x8000));
    }
    // The whole destination is covered, guards included, so a guard of the key colour must survive
    // too. Row 1 gets keys at x = 1, 6, 11, row 2 at x = 3, 8 and row 3 at x = 2, 7. The first
    // drawn pixel, (1, 1), is always one of them, so even a 1 x 1 blit meets the destination key.
    const int32_t w = s.dst->Width(), h = s.dst->Height();
    for (int32_t y = 0; y < h; ++y) {
        uint16_t* row = s.dst->PixelAddress(0, y);
        for (int32_t x = 0; x < w; ++x)
            if ((x * y) % 5 == 1) row[x] = static_cast<uint16_t>((p.dstKey & 0x7FFF) | (g() & 0x8000));
    }
}

// Blt of the scene with p in one form; "" when the destination (guards
// included), the source, the rule, the dirty rectangle and the block are as
// they must be.
std::string BlitAndCheck(Scene& s, const BlitParams& p, const std::vector<uint16_t>& expected, int32_t form) {
    // The copies must be taken before the blit, since the surfaces are compared with them
    // afterwards.
    const std::vector<uint16_t> srcBefore = PixelsOf(*s.src);
    const std::vector<uint16_t> ruleBefore = s.rule ? PixelsOf(*s.rule) : std::vector<uint16_t>{};
    const BlitParams given = p;
    int result;
    {
        // The inner block ends the chosen form's scope right after the blit, before the checks
        // run.
        ScopedPixelMmx mmx(form);
        result = s.dst->Blt(s.x, s.y, s.src.get(), &s.srcRect, nullptr, &p);
    }
    // The checks run in a fixed order and the first that fails gives the message, so a wrong pixel
    // is reported ahead of a wrong dirty rectangle.
    if (result != 1) return "Blt returned " + std::to_string(result);
    std::string diff = FirstDifference(PixelsOf(*s.dst), expected, s.dst->Width());
    if (!diff.empty()) return "destination " + diff;
    if (PixelsOf(*s.src) != srcBefore) return "the source changed";
    if (s.rule && PixelsOf(*s.rule) != ruleBefore) return "the rule changed";
    // A new surface starts with an empty dirty rectangle, so after this one blit it must equal the
    // drawn rectangle exactly. A 5 x 2 scene gives (1, 1, 6, 3).
    const RECT drawn{s.x, s.y, s.x + s.srcRect.right - s.srcRect.left, s.y + s.srcRect.bottom - s.srcRect.top};
    if (!RectEqual(s.dst->dirty, drawn)) return "dirty " + RectText(s.dst->dirty) + ", not " + RectText(drawn);
    if (std::memcmp(&given, &p, sizeof p) != 0) return "the caller's block changed";
    return "";
}

std::vector<uint16_t> Expected(const OpRow& op, const Scene& s, const BlitParams& p) {
    // Starting from the destination as it is keeps the guards in the expected result. This must
    // therefore run after PlantKeys and before the blit.
    std::vector<uint16_t> out = PixelsOf(*s.dst);
    const int32_t w = s.srcRect.right - s.srcRect.left, h = s.srcRect.bottom - s.srcRect.top;
    for (int32_t y = 0; y < h; ++y) {
        // Each row's address is asked for anew, so the row order of the surfaces doesn't matter
        // here; the result itself always runs from the top.
        const uint16_t* src = s.src->PixelAddress(s.srcRect.left, s.srcRect.top + y);
        const uint16_t* rule = s.rule ? s.rule->PixelAddress(s.srcRect.left, s.srcRect.top + y) : nullptr;
        for (int32_t x = 0; x < w; ++x) {
            // The index counts from the top left of the whole destination. With a width of 5 the
            // destination is 9 wide, so drawn pixel (2, 1) is entry (1 + 1) * 9 + 1 + 2 = 21.
            uint16_t& d = out[static_cast<size_t>(s.y + y) * s.dst->Width() + s.x + x];
            // The old destination value is passed in before the result replaces it, because
            // operations may mix the two.
            d = ExpectedPixel(op, p, src[x], d, rule ? rule[x] : 0);
        }
    }
    return out;
}

// 0x81 and 0xFF also set bits above the low three.
const uint32_t kKeyBytes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x81, 0xFF};
// An MMX register holds four 16-bit pixels, so 1 to 9 meet every remainder of a division by four,
// with no, one and two whole groups. At 800 a row of the rule holds each of its 32 values 25
// times.
const int32_t kWidths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 800};

// Each operation on its own, so that they run side by side. The key bytes
// come in pairs with and without 0x02, which is BlitFlag::InvertRule: the
// rule operations run every key case with the rule inverted and not.
class BltOracle : public ::testing::TestWithParam<OpRow> {};

TEST_P(BltOracle, MatchesInBothForms) {
    const OpRow& op = GetParam();
    // FormsToRun also fills the lookup tables, so it has to come before the first blit.
    const std::vector<int32_t> forms = FormsToRun();
    for (int level : op.levels) {
        // Each level and flag mode makes 10 key bytes x 10 widths x 3 heights x 4 row orders =
        // 1200 blits in each form.
        for (uint32_t flagMode = 0; flagMode < FlagMode::Count; ++flagMode) {
            for (uint32_t keyByte : kKeyBytes) {
                for (int32_t width : kWidths) {
                    for (int32_t height = 1; height <= 3; ++height) {
                        for (int order = 0; order < 4; ++order) {
                            // Bit 0 of order turns the destination and bit 1 the source: 0 is both
                            // top-down, 1 only the destination bottom-up, 2 only the source, 3
                            // both.
                            const bool dstBottomUp = order & 1, srcBottomUp = order & 2;
                            for (int32_t form : forms) {
                                const std::string name =
                                    std::string(op.name) + " level " + std::to_string(level) + " flag mode " +
                                    std::to_string(flagMode) + " key " + Hex(keyByte) + " " + std::to_string(width) +
                                    "x" + std::to_string(height) +
                                    (dstBottomUp ? " onto bottom-up" : " onto top-down") +
                                    (srcBottomUp ? " from bottom-up " : " from top-down ") + kFormNames[form];
                                // The seed comes from the case's own name, so its pixels don't
                                // depend on which cases ran before it. The name includes the form,
                                // so the two forms draw different pixels; each is held against the
                                // oracle, not against the other.
                                std::mt19937 g(static_cast<uint32_t>(std::hash<std::string>{}(name)));
                                Scene s = MakeScene(width, height, dstBottomUp, srcBottomUp, op.readsRule, g);
                                BlitParams p;
                                p.flags = BlitFlags(op.op, flagMode, keyByte);
                                p.level = static_cast<uint8_t>(level);
                                // The keys keep all 16 random bits, so they may carry the flag bit
                                // themselves, while PlantKeys takes only their low 15.
                                p.srcKey = static_cast<uint16_t>(g());
                                p.dstKey = static_cast<uint16_t>(g());
                                p.andMask = static_cast<uint16_t>(g());
                                p.rule = s.rule.get();
                                // The keys must be chosen before they are planted, and planted
                                // before the expected pixels are worked out. A later change to the
                                // destination would make the expected result stale.
                                PlantKeys(s, p, g);
                                const std::vector<uint16_t> expected = Expected(op, s, p);
                                // The first mismatch ends this operation's test, and the name
                                // tells which case to repeat; the other operations still run as
                                // tests of their own.
                                ASSERT_EQ(BlitAndCheck(s, p, expected, form), "") << name;
                            }
                        }
                    }
                }
            }
        }
    }
}

// The operation's name becomes part of the test's name, so each row of kOps needs a unique one
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryOperation, BltOracle, ::testing::ValuesIn(kOps),
                         [](const ::testing::TestParamInfo<OpRow>& row) { return std::string(row.param.name); });

TEST(Blt, NullBlockCopiesTheSourceWholeFlagIncluded) {
    for (int32_t form : FormsToRun()) {
        std::mt19937 g(7);
        // The source is bottom-up and the destination top-down, so a copy of the raw memory would
        // come out upside down. Both are painted at random first, so a match can only come from
        // the blit.
        auto s = MakeSurface(11, 3), d = MakeSurface(11, 3, false);
        PaintRandom(*s, g);
        PaintRandom(*d, g);
        ScopedPixelMmx mmx(form);
        ASSERT_EQ(d->Blt(0, 0, s.get(), nullptr, nullptr, nullptr), 1);
        EXPECT_EQ(PixelsOf(*d), PixelsOf(*s)) << kFormNames[form];
    }
}

// Called directly, a kernel compares the whole key byte: 0x02 and 0x07 are
// no key mode at all and draw as without a key byte.
TEST(Blt, KernelsCalledDirectlyDrawEveryPixelUnderKeyBytes02And07) {
    for (int32_t form : FormsToRun()) {
        const PixelKernelTable& table = form ? PixelKernelTableMmx : PixelKernelTablePlain;
        for (const OpRow& row : kOps) {
            const uint32_t op = row.op;
            for (uint32_t flagMode = 0; flagMode < FlagMode::Count; ++flagMode) {
                for (uint32_t keyByte : {0x02u, 0x07u}) {
                    // The form is left out of the seed, so the plain and the MMX kernel get the
                    // same pixels.
                    std::mt19937 g(op * 97 + flagMode * 13 + keyByte);
                    auto s = MakeSurface(9, 2), keyed = MakeSurface(9, 2), unkeyed = MakeSurface(9, 2);
                    PaintRandom(*s, g);
                    PaintRandom(*keyed, g);
                    // Random pixels would seldom equal the key. These two make sure that a kernel
                    // which wrongly applied a key mode would treat at least one pixel differently
                    // from the run without a key byte.
                    At(*s, 1, 0) = 0x8000 | 0x1234;  // flagged and of the key colour
                    At(*s, 2, 1) = 0x1234;
                    // Both destinations must start out equal, since the test compares only what
                    // the two calls leave in them.
                    for (int32_t y = 0; y < 2; ++y)
                        for (int32_t x = 0; x < 9; ++x) At(*unkeyed, x, y) = At(*keyed, x, y);
                    BlitParams p;
                    p.srcKey = 0x1234;
                    p.andMask = 0xFFFF;
                    p.level = 16;
                    // The rule operations read the source as their rule.
                    const uint16_t* rule = row.readsRule ? s->PixelAddress(0, 0) : nullptr;
                    const int32_t rulePitch = row.readsRule ? s->Pitch() : 0;
                    // Operation and flag mode alone pick the table entry; the key byte is no part
                    // of the index and reaches the kernel through the block.
                    const PixelKernel kernel = table[BlitFlags(op, flagMode)];
                    ASSERT_NE(kernel, nullptr);
                    // This first run is the reference, made before the key byte is put into the
                    // block.
                    kernel(unkeyed->PixelAddress(0, 0), s->PixelAddress(0, 0), rule, 9, &p, unkeyed->Pitch(),
                           s->Pitch(), rulePitch, 2);
                    // The key byte sits in bits 16 to 23, so 0x07 gives 0x00070000. The operation
                    // and flag mode bits stay 0, as the kernel has already been chosen.
                    p.flags = keyByte << 16;
                    kernel(keyed->PixelAddress(0, 0), s->PixelAddress(0, 0), rule, 9, &p, keyed->Pitch(), s->Pitch(),
                           rulePitch, 2);
                    // MMX registers share their state with the x87 floating-point unit. It must be
                    // released after direct kernel calls, or later floating-point code could go
                    // wrong.
                    _mm_empty();
                    EXPECT_EQ(PixelsOf(*keyed), PixelsOf(*unkeyed))
                        << "operation " << op << " flag mode " << flagMode << " key " << Hex(keyByte) << " "
                        << kFormNames[form];
                }
            }
        }
    }
}

// ---- the tables ----

TEST(KernelTables, EachFamilyMemberSitsInItsRowAndColumn) {
    struct Entry {
        uint32_t op, flagMode;
        PixelKernel plain, mmx;
    };
    // The 14 operations times 4 flag modes give 56 entries, and each template argument must match
    // the flag mode beside it. A new operation needs four lines here and a wider column limit in
    // the last loop.
    const Entry entries[] = {
        {PixelOp::Copy, 0, CopyKernel<0>, CopyKernelMmx<0>},
        {PixelOp::Copy, 1, CopyKernel<1>, CopyKernelMmx<1>},
        {PixelOp::Copy, 2, CopyKernel<2>, CopyKernelMmx<2>},
        {PixelOp::Copy, 3, CopyKernel<3>, CopyKernelMmx<3>},
        {PixelOp::AndMask, 0, AndMaskKernel<0>, AndMaskKernelMmx<0>},
        {PixelOp::AndMask, 1, AndMaskKernel<1>, AndMaskKernelMmx<1>},
        {PixelOp::AndMask, 2, AndMaskKernel<2>, AndMaskKernelMmx<2>},
        {PixelOp::AndMask, 3, AndMaskKernel<3>, AndMaskKernelMmx<3>},
        {PixelOp::Xor, 0, XorKernel<0>, XorKernelMmx<0>},
        {PixelOp::Xor, 1, XorKernel<1>, XorKernelMmx<1>},
        {PixelOp::Xor, 2, XorKernel<2>, XorKernelMmx<2>},
        {PixelOp::Xor, 3, XorKernel<3>, XorKernelMmx<3>},
        {PixelOp::Brightness, 0, BrightnessKernel<0>, BrightnessKernelMmx<0>},
        {PixelOp::Brightness, 1, BrightnessKernel<1>, BrightnessKernelMmx<1>},
        {PixelOp::Brightness, 2, BrightnessKernel<2>, BrightnessKernelMmx<2>},
        {PixelOp::Brightness, 3, BrightnessKernel<3>, BrightnessKernelMmx<3>},
        {PixelOp::Blend, 0, BlendKernel<0>, BlendKernelMmx<0>},
        {PixelOp::Blend, 1, BlendKernel<1>, BlendKernelMmx<1>},
        {PixelOp::Blend, 2, BlendKernel<2>, BlendKernelMmx<2>},
        {PixelOp::Blend, 3, BlendKernel<3>, BlendKernelMmx<3>},
        {PixelOp::Add, 0, AddKernel<0>, AddKernelMmx<0>},
        {PixelOp::Add, 1, AddKernel<1>, AddKernelMmx<1>},
        {PixelOp::Add, 2, AddKernel<2>, AddKernelMmx<2>},
        {PixelOp::Add, 3, AddKernel<3>, AddKernelMmx<3>},
        {PixelOp::Subtract, 0, SubtractKernel<0>, SubtractKernelMmx<0>},
        {PixelOp::Subtract, 1, SubtractKernel<1>, SubtractKernelMmx<1>},
        {PixelOp::Subtract, 2, SubtractKernel<2>, SubtractKernelMmx<2>},
        {PixelOp::Subtract, 3, SubtractKernel<3>, SubtractKernelMmx<3>},
        {PixelOp::RuleSoft, 0, RuleSoftKernel<0>, RuleSoftKernelMmx<0>},
        {PixelOp::RuleSoft, 1, RuleSoftKernel<1>, RuleSoftKernelMmx<1>},
        {PixelOp::RuleSoft, 2, RuleSoftKernel<2>, RuleSoftKernelMmx<2>},
        {PixelOp::RuleSoft, 3, RuleSoftKernel<3>, RuleSoftKernelMmx<3>},
        {PixelOp::RuleHard, 0, RuleHardKernel<0>, RuleHardKernelMmx<0>},
        {PixelOp::RuleHard, 1, RuleHardKernel<1>, RuleHardKernelMmx<1>},
        {PixelOp::RuleHard, 2, RuleHardKernel<2>, RuleHardKernelMmx<2>},
        {PixelOp::RuleHard, 3, RuleHardKernel<3>, RuleHardKernelMmx<3>},
        {PixelOp::AddFlagged, 0, AddFlaggedKernel<0>, AddFlaggedKernelMmx<0>},
        {PixelOp::AddFlagged, 1, AddFlaggedKernel<1>, AddFlaggedKernelMmx<1>},
        {PixelOp::AddFlagged, 2, AddFlaggedKernel<2>, AddFlaggedKernelMmx<2>},
        {PixelOp::AddFlagged, 3, AddFlaggedKernel<3>, AddFlaggedKernelMmx<3>},
        {PixelOp::SubtractFlagged, 0, SubtractFlaggedKernel<0>, SubtractFlaggedKernelMmx<0>},
        {PixelOp::SubtractFlagged, 1, SubtractFlaggedKernel<1>, SubtractFlaggedKernelMmx<1>},
        {PixelOp::SubtractFlagged, 2, SubtractFlaggedKernel<2>, SubtractFlaggedKernelMmx<2>},
        {PixelOp::SubtractFlagged, 3, SubtractFlaggedKernel<3>, SubtractFlaggedKernelMmx<3>},
        {PixelOp::BlendFlagged, 0, BlendFlaggedKernel<0>, BlendFlaggedKernelMmx<0>},
        {PixelOp::BlendFlagged, 1, BlendFlaggedKernel<1>, BlendFlaggedKernelMmx<1>},
        {PixelOp::BlendFlagged, 2, BlendFlaggedKernel<2>, BlendFlaggedKernelMmx<2>},
        {PixelOp::BlendFlagged, 3, BlendFlaggedKernel<3>, BlendFlaggedKernelMmx<3>},
        {PixelOp::BlendUnflaggedDest, 0, BlendUnflaggedDestKernel<0>, BlendUnflaggedDestKernelMmx<0>},
        {PixelOp::BlendUnflaggedDest, 1, BlendUnflaggedDestKernel<1>, BlendUnflaggedDestKernelMmx<1>},
        {PixelOp::BlendUnflaggedDest, 2, BlendUnflaggedDestKernel<2>, BlendUnflaggedDestKernelMmx<2>},
        {PixelOp::BlendUnflaggedDest, 3, BlendUnflaggedDestKernel<3>, BlendUnflaggedDestKernelMmx<3>},
        {PixelOp::BlendOnDestKey, 0, BlendOnDestKeyKernel<0>, BlendOnDestKeyKernelMmx<0>},
        {PixelOp::BlendOnDestKey, 1, BlendOnDestKeyKernel<1>, BlendOnDestKeyKernelMmx<1>},
        {PixelOp::BlendOnDestKey, 2, BlendOnDestKeyKernel<2>, BlendOnDestKeyKernelMmx<2>},
        {PixelOp::BlendOnDestKey, 3, BlendOnDestKeyKernel<3>, BlendOnDestKeyKernelMmx<3>},
    };
    // Marks the entries the list above covers, so that a missing line is noticed too.
    std::vector<bool> filled(kPixelKernelCount, false);
    for (const Entry& e : entries) {
        // A row is a flag mode and has 16 columns, one for each operation number: flag mode 2 with
        // operation 5 is entry 37.
        const uint32_t index = e.flagMode * 16 + e.op;
        EXPECT_EQ(PixelKernelTablePlain[index], e.plain) << "entry " << index;
        EXPECT_EQ(PixelKernelTableMmx[index], e.mmx) << "entry " << index;
        EXPECT_NE(e.plain, e.mmx);
        filled[index] = true;
    }
    // Columns 0 to 13 of every row hold a kernel; the others, 14 and 15, are
    // empty.
    for (uint32_t i = 0; i < kPixelKernelCount; ++i) {
        // This checks the list rather than the tables: a line left out, or one given twice in
        // place of another, leaves a column below 14 unmarked.
        EXPECT_EQ(filled[i], i % 16 < 14) << "entry " << i;
        if (filled[i]) continue;
        EXPECT_EQ(PixelKernelTablePlain[i], nullptr) << "entry " << i;
        EXPECT_EQ(PixelKernelTableMmx[i], nullptr) << "entry " << i;
    }
}

}  // namespace
