#pragma once
#include <cstdint>

class Surface16;

// The pixel operation of a blit: bits 0-3 of BlitParams::flags, the column of
// the kernel tables. 14 and 15 name no operation.
struct PixelOp {
    static constexpr uint32_t Copy = 0;
    static constexpr uint32_t Brightness = 1;
    static constexpr uint32_t Blend = 2;
    static constexpr uint32_t Add = 3;
    static constexpr uint32_t Subtract = 4;
    static constexpr uint32_t RuleSoft = 5;
    static constexpr uint32_t RuleHard = 6;
    static constexpr uint32_t AddFlagged = 7;
    static constexpr uint32_t SubtractFlagged = 8;
    static constexpr uint32_t BlendFlagged = 9;
    static constexpr uint32_t Xor = 10;
    static constexpr uint32_t BlendUnflaggedDest = 11;
    static constexpr uint32_t BlendOnDestKey = 12;
    static constexpr uint32_t AndMask = 13;
    static constexpr uint32_t Count = 16;  // columns of a kernel table
    static constexpr uint32_t Mask = 0xF;
};

// What bit 15 of every written pixel becomes: bits 4-7 of the flags, the row
// of the kernel tables. Only 0 to 3 have a row.
struct FlagMode {
    static constexpr uint32_t FromSource = 0;  // the source pixel's bit 15
    static constexpr uint32_t Clear = 1;
    static constexpr uint32_t Set = 2;
    static constexpr uint32_t ToggleDest = 3;  // the inverse of the destination's bit 15
    static constexpr uint32_t Count = 4;
    static constexpr uint32_t Shift = 4;
};

// Which source pixels a blit skips: the key byte (bits 16-23 of the flags),
// compared as a whole once Surface16::Blt has cleared BlitFlag::InvertRule.
// Any other value skips nothing.
struct KeyMode {
    static constexpr uint32_t SkipFlagged = 0x01;       // bit 15 set
    static constexpr uint32_t SkipKeyColour = 0x04;     // low 15 bits equal srcKey's
    static constexpr uint32_t SkipFlaggedOrKey = 0x05;  // either
    static constexpr uint32_t Shift = 16;
    static constexpr uint32_t Mask = 0xFF;
};

struct BlitFlag {
    // The rule operations read 31 - r instead of the rule value r.
    static constexpr uint32_t InvertRule = 0x20000;
};

// The blit block: which operation, and what it reads. All zero is a plain copy.
struct BlitParams {
    uint32_t flags = 0;         // PixelOp | FlagMode << 4 | key byte << 16
    uint8_t level = 0;          // 0-32 for the adds, subtracts and blends, 0-64 for Brightness, any for the rules
    uint16_t srcKey = 0;        // source key colour; its low 15 bits are compared
    uint16_t dstKey = 0;        // destination key colour (BlendOnDestKey)
    uint16_t andMask = 0;       // the mask of AndMask; Blt sets bit 15 in its working copy
    Surface16* rule = nullptr;  // rule image of RuleSoft and RuleHard
    uint64_t ruleXor = 0;       // written by Blt: all ones under BlitFlag::InvertRule, else 0
};

// Flags of a blit.
constexpr uint32_t BlitFlags(uint32_t op, uint32_t flagMode, uint32_t keyByte = 0) {
    return op | flagMode << FlagMode::Shift | keyByte << KeyMode::Shift;
}
