// Surface16::Blt with the plain and the MMX kernels against an oracle that
// works channel by channel from the operations' formulas, over every flag
// mode, key byte, width, height and row order; and the kernel tables' shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Surface16TestUtil.h"
#include "render16/CopyKernels.h"

namespace {

// ---- the oracle ----

// What an operation sees for one channel of one pixel (channels 0..31), and
// the whole pixels for the operations that decide by a flag or a key.
struct ChannelIn {
    int s, d;   // the channel of the source and of the destination
    int mask;   // the channel of the AND mask
    int rule;   // the rule value 0..31, already inverted under BlitFlag::InvertRule
    int level;  // the level, lowered to the operation's range
    uint32_t sPixel, dPixel;
    uint32_t dstKey;
};
using ChannelRule = int (*)(const ChannelIn&);

// Whether a source pixel stays undrawn under a key byte (the one the kernel
// gets: bit 0x02 is BlitFlag::InvertRule, which Blt clears).
using KeyRule = bool (*)(uint32_t keyByte, uint32_t s, uint32_t srcKey);

bool StandardKeyRule(uint32_t keyByte, uint32_t s, uint32_t srcKey) {
    const bool flagged = (s & 0x8000) != 0;
    const bool keyed = (s & 0x7FFF) == (srcKey & 0x7FFF);
    switch (keyByte) {
        case 0x05:
            return flagged || keyed;
        case 0x04:
            return keyed;
        case 0x01:
            return flagged;
        default:
            return false;
    }
}

// One operation of the harness: the levels it is drawn at, the highest
// level it takes, its channel result and its key rule.
struct OpRow {
    const char* name;
    uint32_t op;
    std::vector<int> levels;
    int maxLevel;
    ChannelRule channel;
    KeyRule skips;
    bool readsRule;
};

const OpRow kOps[] = {
    {"copy", PixelOp::Copy, {0, 255}, 255, [](const ChannelIn& c) { return c.s; }, StandardKeyRule, false},
    {"and mask",
     PixelOp::AndMask,
     {0, 255},
     255,
     [](const ChannelIn& c) { return c.s & c.mask; },
     StandardKeyRule,
     false},
    {"xor", PixelOp::Xor, {0, 255}, 255, [](const ChannelIn& c) { return c.s ^ c.d; }, StandardKeyRule, false},
};

const OpRow& OpFor(uint32_t op) {
    for (const OpRow& row : kOps)
        if (row.op == op) return row;
    ADD_FAILURE() << "no oracle for operation " << op;
    return kOps[0];
}

// The pixel a blit with the caller's block p writes over d.
uint16_t ExpectedPixel(const OpRow& op, const BlitParams& p, uint32_t s, uint32_t d, uint32_t r) {
    const uint32_t keyByte = ((p.flags >> 16) & 0xFF) & ~0x02u;
    if (op.skips(keyByte, s, p.srcKey)) return static_cast<uint16_t>(d);
    const bool invert = (p.flags & 0x20000) != 0;
    uint32_t colour = 0;
    for (int shift : {0, 5, 10}) {
        const int rv = static_cast<int>(r & 31);
        const ChannelIn c{static_cast<int>((s >> shift) & 31),
                          static_cast<int>((d >> shift) & 31),
                          static_cast<int>((p.andMask >> shift) & 31),
                          invert ? 31 - rv : rv,
                          std::min<int>(p.level, op.maxLevel),
                          s,
                          d,
                          p.dstKey};
        const int v = op.channel(c);
        EXPECT_TRUE(v >= 0 && v <= 31) << op.name << " gives channel " << v;
        colour |= static_cast<uint32_t>(v & 31) << shift;
    }
    uint32_t flag = 0;
    switch ((p.flags >> 4) & 0xF) {
        case 0:
            flag = s & 0x8000;
            break;
        case 1:
            flag = 0;
            break;
        case 2:
            flag = 0x8000;
            break;
        case 3:
            flag = ~d & 0x8000;
            break;
    }
    return static_cast<uint16_t>(colour | flag);
}

// ---- one blit, checked ----

struct Scene {
    std::unique_ptr<Surface16> dst, src, rule;
    RECT srcRect;
    int32_t x, y;
};

// Destination and source with a border of guard pixels around the drawn
// rectangles, which start at odd columns.
Scene MakeScene(int32_t width, int32_t height, bool dstBottomUp, bool srcBottomUp, bool withRule, std::mt19937& g) {
    Scene s;
    s.dst = MakeSurface(width + 4, height + 2, dstBottomUp);
    s.src = MakeSurface(width + 5, height + 3, srcBottomUp);
    PaintRandom(*s.dst, g);
    PaintRandom(*s.src, g);
    if (withRule) {
        s.rule = MakeSurface(width + 5, height + 3, !srcBottomUp);
        PaintRandom(*s.rule, g);
    }
    s.srcRect = RECT{3, 1, 3 + width, 1 + height};
    s.x = 1;
    s.y = 1;
    return s;
}

// Source pixels of the key colour (with either flag) and destination pixels
// of the destination key among the random ones.
void PlantKeys(Scene& s, const BlitParams& p, std::mt19937& g) {
    for (int32_t y = s.srcRect.top; y < s.srcRect.bottom; ++y)
        for (int32_t x = s.srcRect.left; x < s.srcRect.right; ++x)
            if ((x + y) % 3 == 0) At(*s.src, x, y) = static_cast<uint16_t>((p.srcKey & 0x7FFF) | (g() & 0x8000));
    for (int32_t y = 0; y < s.dst->Height(); ++y)
        for (int32_t x = 0; x < s.dst->Width(); ++x)
            if ((x * y) % 5 == 1) At(*s.dst, x, y) = static_cast<uint16_t>((p.dstKey & 0x7FFF) | (g() & 0x8000));
}

// Blt of the scene with p in one form; "" when the destination (guards
// included), the source, the rule, the dirty rectangle and the block are as
// they must be.
std::string BlitAndCheck(Scene& s, const BlitParams& p, const std::vector<uint16_t>& expected, int32_t form) {
    const std::vector<uint16_t> srcBefore = PixelsOf(*s.src);
    const std::vector<uint16_t> ruleBefore = s.rule ? PixelsOf(*s.rule) : std::vector<uint16_t>{};
    const BlitParams given = p;
    int result;
    {
        ScopedPixelMmx mmx(form);
        result = s.dst->Blt(s.x, s.y, s.src.get(), &s.srcRect, nullptr, &p);
    }
    if (result != 1) return "Blt returned " + std::to_string(result);
    std::string diff = FirstDifference(PixelsOf(*s.dst), expected, s.dst->Width());
    if (!diff.empty()) return "destination " + diff;
    if (PixelsOf(*s.src) != srcBefore) return "the source changed";
    if (s.rule && PixelsOf(*s.rule) != ruleBefore) return "the rule changed";
    const RECT drawn{s.x, s.y, s.x + s.srcRect.right - s.srcRect.left, s.y + s.srcRect.bottom - s.srcRect.top};
    if (!RectEqual(s.dst->dirty, drawn)) return "dirty " + RectText(s.dst->dirty) + ", not " + RectText(drawn);
    if (std::memcmp(&given, &p, sizeof p) != 0) return "the caller's block changed";
    return "";
}

std::vector<uint16_t> Expected(const OpRow& op, const Scene& s, const BlitParams& p) {
    std::vector<uint16_t> out = PixelsOf(*s.dst);
    const int32_t w = s.srcRect.right - s.srcRect.left, h = s.srcRect.bottom - s.srcRect.top;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const int32_t sx = s.srcRect.left + x, sy = s.srcRect.top + y;
            const uint32_t r = s.rule ? *s.rule->PixelAddress(sx, sy) : 0;
            uint16_t& d = out[static_cast<size_t>(s.y + y) * s.dst->Width() + s.x + x];
            d = ExpectedPixel(op, p, *s.src->PixelAddress(sx, sy), d, r);
        }
    }
    return out;
}

const uint32_t kKeyBytes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x81, 0xFF};
const int32_t kWidths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 800};
const char* const kFormNames[] = {"plain", "mmx"};

TEST(Blt, EveryOperationMatchesTheOracleInBothForms) {
    const std::vector<int32_t> forms = FormsToRun();
    for (const OpRow& op : kOps) {
        for (int level : op.levels) {
            for (uint32_t flagMode = 0; flagMode < FlagMode::Count; ++flagMode) {
                for (uint32_t keyByte : kKeyBytes) {
                    for (int32_t width : kWidths) {
                        for (int32_t height = 1; height <= 3; ++height) {
                            for (int order = 0; order < 4; ++order) {
                                const bool dstBottomUp = order & 1, srcBottomUp = order & 2;
                                for (int32_t form : forms) {
                                    const std::string name =
                                        std::string(op.name) + " level " + std::to_string(level) + " flag mode " +
                                        std::to_string(flagMode) + " key " + Hex(keyByte) + " " +
                                        std::to_string(width) + "x" + std::to_string(height) +
                                        (dstBottomUp ? " onto bottom-up" : " onto top-down") +
                                        (srcBottomUp ? " from bottom-up " : " from top-down ") + kFormNames[form];
                                    std::mt19937 g(static_cast<uint32_t>(std::hash<std::string>{}(name)));
                                    Scene s = MakeScene(width, height, dstBottomUp, srcBottomUp, op.readsRule, g);
                                    BlitParams p;
                                    p.flags = BlitFlags(op.op, flagMode, keyByte);
                                    p.level = static_cast<uint8_t>(level);
                                    p.srcKey = static_cast<uint16_t>(g());
                                    p.dstKey = static_cast<uint16_t>(g());
                                    p.andMask = static_cast<uint16_t>(g());
                                    p.rule = s.rule.get();
                                    PlantKeys(s, p, g);
                                    const std::vector<uint16_t> expected = Expected(op, s, p);
                                    ASSERT_EQ(BlitAndCheck(s, p, expected, form), "") << name;
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

// ---- the worked examples ----

struct Example {
    const char* name;
    uint32_t flags;
    uint16_t srcKey, andMask;
    std::vector<uint16_t> src, dst, want;
};

const Example kExamples[] = {
    {"copy, key 0x01: the flagged pixel stays",
     BlitFlags(PixelOp::Copy, FlagMode::FromSource, 0x01),
     0,
     0,
     {0x8123, 0x0456},
     {0x1111, 0x2222},
     {0x1111, 0x0456}},
    {"copy, key 0x04: a flagged pixel of the key colour stays",
     BlitFlags(PixelOp::Copy, FlagMode::FromSource, 0x04),
     0x0123,
     0,
     {0x8123, 0x0456},
     {0x1111, 0x2222},
     {0x1111, 0x0456}},
    {"copy, key 0x05: flagged and key colour both stay",
     BlitFlags(PixelOp::Copy, FlagMode::FromSource, 0x05),
     0x0456,
     0,
     {0x8123, 0x0456},
     {0x1111, 0x2222},
     {0x1111, 0x2222}},
    {"key 0x07 reaches the kernel as 0x05",
     BlitFlags(PixelOp::Copy, FlagMode::FromSource, 0x07),
     0x0456,
     0,
     {0x8123, 0x0456},
     {0x1111, 0x2222},
     {0x1111, 0x2222}},
    {"key 0x03 reaches the kernel as 0x01",
     BlitFlags(PixelOp::Copy, FlagMode::FromSource, 0x03),
     0,
     0,
     {0x8123, 0x0456},
     {0x1111, 0x2222},
     {0x1111, 0x0456}},
    {"key 0x02 reaches the kernel as no key",
     BlitFlags(PixelOp::Copy, FlagMode::FromSource, 0x02),
     0x0456,
     0,
     {0x8123, 0x0456},
     {0x1111, 0x2222},
     {0x8123, 0x0456}},
    {"only the key colour's low 15 bits count",
     BlitFlags(PixelOp::Copy, FlagMode::FromSource, 0x04),
     0x8456,
     0,
     {0x8123, 0x0456},
     {0x1111, 0x2222},
     {0x8123, 0x2222}},
    {"copy toggling the destination's flag",
     BlitFlags(PixelOp::Copy, FlagMode::ToggleDest),
     0,
     0,
     {0x0456, 0x0456},
     {0x9999, 0x1999},
     {0x0456, 0x8456}},
    {"copy setting the flag",
     BlitFlags(PixelOp::Copy, FlagMode::Set),
     0,
     0,
     {0x0456, 0x8456},
     {0x1111, 0x9111},
     {0x8456, 0x8456}},
    {"copy clearing the flag",
     BlitFlags(PixelOp::Copy, FlagMode::Clear),
     0,
     0,
     {0x0456, 0x8456},
     {0x1111, 0x9111},
     {0x0456, 0x0456}},
    {"and mask keeps the source's flag",
     BlitFlags(PixelOp::AndMask, FlagMode::FromSource),
     0,
     0x001F,
     {0xFC3F},
     {0x1234},
     {0x801F}},
    {"and mask clearing the flag",
     BlitFlags(PixelOp::AndMask, FlagMode::Clear),
     0,
     0x001F,
     {0xFC3F},
     {0x1234},
     {0x001F}},
    {"xor under key 0x04 takes bit 15 from the source",
     BlitFlags(PixelOp::Xor, FlagMode::FromSource, 0x04),
     0,
     0,
     {0x03CA},
     {0xFD9A},
     {0x7E50}},
    {"xor without a key", BlitFlags(PixelOp::Xor, FlagMode::FromSource), 0, 0, {0x03CA}, {0xFD9A}, {0x7E50}},
    {"xor toggling the destination's flag",
     BlitFlags(PixelOp::Xor, FlagMode::ToggleDest),
     0,
     0,
     {0x03CA, 0x83CA},
     {0xFD9A, 0x7D9A},
     {0x7E50, 0xFE50}},
};

// The example's row repeated to 9 pixels or more and 2 rows, so that the MMX
// form runs it through whole four-pixel steps and through the row's tail.
std::vector<uint16_t> Tiled(const std::vector<uint16_t>& row, int32_t width) {
    std::vector<uint16_t> out;
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < width; ++x) out.push_back(row[static_cast<size_t>(x) % row.size()]);
    return out;
}

TEST(Blt, WorkedExamples) {
    for (const Example& e : kExamples) {
        const int32_t n = static_cast<int32_t>(e.src.size());
        const int32_t width = (9 + n - 1) / n * n;
        const std::vector<uint16_t> src = Tiled(e.src, width), dst = Tiled(e.dst, width), want = Tiled(e.want, width);
        BlitParams p;
        p.flags = e.flags;
        p.srcKey = e.srcKey;
        p.andMask = e.andMask;
        for (size_t i = 0; i < src.size(); ++i)
            ASSERT_EQ(ExpectedPixel(OpFor(e.flags & 0xF), p, src[i], dst[i], 0), want[i]) << e.name << ": the oracle";
        for (int32_t form : FormsToRun()) {
            auto s = MakeSurface(width, 2), d = MakeSurface(width, 2);
            for (int32_t i = 0; i < width * 2; ++i) {
                At(*s, i % width, i / width) = src[static_cast<size_t>(i)];
                At(*d, i % width, i / width) = dst[static_cast<size_t>(i)];
            }
            ScopedPixelMmx mmx(form);
            ASSERT_EQ(d->Blt(0, 0, s.get(), nullptr, nullptr, &p), 1) << e.name;
            EXPECT_EQ(FirstDifference(PixelsOf(*d), want, width), "") << e.name << " " << kFormNames[form];
        }
    }
}

TEST(Blt, NullBlockCopiesTheSourceWholeFlagIncluded) {
    for (int32_t form : FormsToRun()) {
        std::mt19937 g(7);
        auto s = MakeSurface(11, 3), d = MakeSurface(11, 3, false);
        PaintRandom(*s, g);
        PaintRandom(*d, g);
        ScopedPixelMmx mmx(form);
        ASSERT_EQ(d->Blt(0, 0, s.get(), nullptr, nullptr, nullptr), 1);
        EXPECT_EQ(PixelsOf(*d), PixelsOf(*s)) << kFormNames[form];
    }
}

// Called directly, a kernel compares the whole key byte: 0x02 and 0x07 are
// no key mode at all and draw every pixel.
TEST(Blt, KernelsCalledDirectlyDrawEveryPixelUnderKeyBytes02And07) {
    const uint32_t kOpsWithKernels[] = {PixelOp::Copy, PixelOp::AndMask, PixelOp::Xor};
    for (int32_t form : FormsToRun()) {
        const PixelKernelTable& table = form ? PixelKernelTableMmx : PixelKernelTablePlain;
        for (uint32_t op : kOpsWithKernels) {
            for (uint32_t flagMode = 0; flagMode < FlagMode::Count; ++flagMode) {
                for (uint32_t keyByte : {0x02u, 0x07u}) {
                    std::mt19937 g(op * 97 + flagMode * 13 + keyByte);
                    auto s = MakeSurface(9, 2), keyed = MakeSurface(9, 2), unkeyed = MakeSurface(9, 2);
                    PaintRandom(*s, g);
                    PaintRandom(*keyed, g);
                    At(*s, 1, 0) = 0x8000 | 0x1234;  // flagged and of the key colour
                    At(*s, 2, 1) = 0x1234;
                    for (int32_t y = 0; y < 2; ++y)
                        for (int32_t x = 0; x < 9; ++x) At(*unkeyed, x, y) = At(*keyed, x, y);
                    BlitParams p;
                    p.srcKey = 0x1234;
                    p.andMask = 0xFFFF;
                    const PixelKernel kernel = table[BlitFlags(op, flagMode)];
                    ASSERT_NE(kernel, nullptr);
                    kernel(unkeyed->PixelAddress(0, 0), s->PixelAddress(0, 0), nullptr, 9, &p, unkeyed->Pitch(),
                           s->Pitch(), 0, 2);
                    p.flags = keyByte << 16;
                    kernel(keyed->PixelAddress(0, 0), s->PixelAddress(0, 0), nullptr, 9, &p, keyed->Pitch(), s->Pitch(),
                           0, 2);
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
    };
    std::vector<bool> filled(kPixelKernelCount, false);
    for (const Entry& e : entries) {
        const uint32_t index = e.flagMode * 16 + e.op;
        EXPECT_EQ(PixelKernelTablePlain[index], e.plain) << "entry " << index;
        EXPECT_EQ(PixelKernelTableMmx[index], e.mmx) << "entry " << index;
        EXPECT_NE(e.plain, e.mmx);
        filled[index] = true;
    }
    // Every other entry is empty, columns 14 and 15 above all.
    for (uint32_t i = 0; i < kPixelKernelCount; ++i) {
        if (filled[i]) continue;
        EXPECT_EQ(PixelKernelTablePlain[i], nullptr) << "entry " << i;
        EXPECT_EQ(PixelKernelTableMmx[i], nullptr) << "entry " << i;
    }
}

}  // namespace
