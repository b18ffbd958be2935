#pragma once
// The oracle of the blit tests: each operation's pixel worked out channel by
// channel from its formula, independently of the kernels and their tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "render16/BlitParams.h"

namespace {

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

inline bool StandardKeyRule(uint32_t keyByte, uint32_t s, uint32_t srcKey) {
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

// AddFlagged and SubtractFlagged: only 0x04 skips, on the colour alone.
inline bool KeyColourOnlyRule(uint32_t keyByte, uint32_t s, uint32_t srcKey) {
    return keyByte == 0x04 && (s & 0x7FFF) == (srcKey & 0x7FFF);
}

// BlendFlagged: whatever the key byte, an unflagged pixel of the key colour.
inline bool UnflaggedKeyRule(uint32_t, uint32_t s, uint32_t srcKey) {
    return s == (srcKey & 0x7FFF);
}

// The arithmetic of the operations, channel by channel.
inline bool SourceFlagged(const ChannelIn& c) {
    return (c.sPixel & 0x8000) != 0;
}
inline bool DestFlagged(const ChannelIn& c) {
    return (c.dPixel & 0x8000) != 0;
}
// floor(s * level / 32): the source's share, also the darkened source.
inline int Share(const ChannelIn& c) {
    return c.s * c.level / 32;
}
inline int Added(const ChannelIn& c) {
    return std::min(31, c.d + Share(c));
}
// max(0, floor((32 d - s level) / 32)); the floor of a negative value is
// negative too, so clamping first gives the same.
inline int Subtracted(const ChannelIn& c) {
    return std::max(0, 32 * c.d - c.s * c.level) / 32;
}
inline int Mixed(int s, int d, int weight) {
    return (s * weight + d * (32 - weight)) / 32;
}
inline int Blended(const ChannelIn& c) {
    return Mixed(c.s, c.d, c.level);
}
// Up to 32 the darkened source; above it the source blended toward white.
inline int Brightened(const ChannelIn& c) {
    return c.level <= 32 ? Share(c) : (31 * (c.level - 32) + c.s * (64 - c.level)) / 32;
}
inline int RuleSoftWeight(const ChannelIn& c) {
    const int ramp = c.rule == 0 ? 0 : c.rule + 1;
    return std::clamp(ramp + c.level - 32, 0, 32);
}
inline int RuleHardWeight(const ChannelIn& c) {
    return c.rule < c.level ? 32 : 0;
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

// Around the ends of each range and well beyond them.
const std::vector<int> kLevels = {0, 1, 15, 16, 31, 32, 33, 40, 63, 64, 65, 255};

const OpRow kOps[] = {
    {"copy", PixelOp::Copy, {0, 255}, 255, [](const ChannelIn& c) { return c.s; }, StandardKeyRule, false},
    {"and_mask",
     PixelOp::AndMask,
     {0, 255},
     255,
     [](const ChannelIn& c) { return c.s & c.mask; },
     StandardKeyRule,
     false},
    {"xor", PixelOp::Xor, {0, 255}, 255, [](const ChannelIn& c) { return c.s ^ c.d; }, StandardKeyRule, false},
    {"add", PixelOp::Add, kLevels, 32, Added, StandardKeyRule, false},
    {"add_flagged", PixelOp::AddFlagged, kLevels, 32,
     [](const ChannelIn& c) { return SourceFlagged(c) ? Added(c) : Share(c); }, KeyColourOnlyRule, false},
    {"brightness", PixelOp::Brightness, kLevels, 64, Brightened, StandardKeyRule, false},
    {"subtract", PixelOp::Subtract, kLevels, 32, Subtracted, StandardKeyRule, false},
    {"subtract_flagged", PixelOp::SubtractFlagged, kLevels, 32,
     [](const ChannelIn& c) { return SourceFlagged(c) ? Subtracted(c) : Share(c); }, KeyColourOnlyRule, false},
    {"blend", PixelOp::Blend, kLevels, 32, Blended, StandardKeyRule, false},
    {"blend_flagged", PixelOp::BlendFlagged, kLevels, 32,
     [](const ChannelIn& c) { return SourceFlagged(c) ? Blended(c) : c.s; }, UnflaggedKeyRule, false},
    {"blend_unflagged_dest", PixelOp::BlendUnflaggedDest, kLevels, 32,
     [](const ChannelIn& c) { return DestFlagged(c) ? c.s : Blended(c); }, StandardKeyRule, false},
    {"blend_on_dest_key", PixelOp::BlendOnDestKey, kLevels, 32,
     [](const ChannelIn& c) { return (c.dPixel & 0x7FFF) == (c.dstKey & 0x7FFF) ? Blended(c) : c.s; }, StandardKeyRule,
     false},
    {"rule_soft", PixelOp::RuleSoft, kLevels, 255,
     [](const ChannelIn& c) { return Mixed(c.s, c.d, RuleSoftWeight(c)); }, StandardKeyRule, true},
    {"rule_hard", PixelOp::RuleHard, kLevels, 255,
     [](const ChannelIn& c) { return Mixed(c.s, c.d, RuleHardWeight(c)); }, StandardKeyRule, true},
};

inline void PrintTo(const OpRow& row, std::ostream* os) {
    *os << row.name;
}

inline const OpRow& OpFor(uint32_t op) {
    for (const OpRow& row : kOps)
        if (row.op == op) return row;
    ADD_FAILURE() << "no oracle for operation " << op;
    return kOps[0];
}

// The pixel a blit with the caller's block p writes over d.
inline uint16_t ExpectedPixel(const OpRow& op, const BlitParams& p, uint32_t s, uint32_t d, uint32_t r) {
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

const char* const kFormNames[] = {"plain", "mmx"};

}  // namespace
