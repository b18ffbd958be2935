#pragma once
// SubtractFlagged: flagged source pixels take their share away from the
// destination, so that a sprite can carry darkening pixels; the others are
// the source darkened by the level. One kernel per flag mode in each form
// (SubtractFlaggedKernel<FlagMode::Set>, SubtractFlaggedKernelMmx<...>).
#include "render16/AddKernels.h"

// Flagged s: max(0, floor((32 * d - s * level) / 32)); unflagged s:
// floor(s * level / 32), whatever the destination. Only key byte 0x04 skips.
struct SubtractFlaggedOp : KeyColourOnlyKeys, PerPixelOp {
    static constexpr uint32_t kCode = PixelOp::SubtractFlagged;
    struct State : ShareState {
        explicit State(const BlitParams& p)
            : ShareState(p.level), subtract(LevelBlock(SubTable, p.level)), darken(LevelBlock(AddTable, p.level)) {}
        const uint8_t *subtract, *darken;
    };
    template <class Word>
    static uint32_t Colour(const State& state, uint32_t s, uint32_t d, uint32_t) {
        if (s & kFlagBit) return LookUpChannels(state.subtract, SpreadIndex(s, d));
        return LookUpChannels(state.darken, SpreadIndex(s));
    }
    static __m64 Colour(const State& state, __m64 s, __m64 d, __m64) {
        const __m64 scale = Lanes16(state.scale);
        const __m64 flagged = FlaggedLanes(s);
        return EachChannel([&](int shift) {
            const __m64 share = SourceShare(ChannelLanes(s, shift), scale);
            const __m64 rest = _mm_subs_pu16(WholeChannel(ChannelLanes(d, shift)), share);
            return FromFraction(SelectLanes(flagged, rest, share));
        });
    }
};

template <uint32_t Flag>
inline constexpr PixelKernel SubtractFlaggedKernel = KernelOf<SubtractFlaggedOp, Flag, PlainForm>;
template <uint32_t Flag>
inline constexpr PixelKernel SubtractFlaggedKernelMmx = KernelOf<SubtractFlaggedOp, Flag, MmxForm>;
