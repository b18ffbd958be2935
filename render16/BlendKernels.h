#pragma once
// The operations that mix the source into the destination at the level,
// floor((s * level + d * (32 - level)) / 32) per channel: Blend everywhere,
// BlendFlagged where the source is flagged, BlendUnflaggedDest where the
// destination is not, BlendOnDestKey where the destination has the
// destination key colour; elsewhere they copy the source colour. One kernel
// per flag mode in each form (BlendKernel<FlagMode::Set>, ...). The plain
// forms look up BlendTable; the MMX forms mix with a source weight per lane,
// 32 in the lanes that copy. Levels are 0..32; Blt lowers larger ones.
#include "render16/ChannelSteps.h"
#include "render16/PixelKernel.h"

struct BlendState {
    explicit BlendState(const BlitParams& p) : block(LevelBlock(BlendTable, p.level)), level(p.level) {}
    const uint8_t* block;
    uint32_t level;
};

struct BlendOp : StandardKeys, PerPixelOp {
    static constexpr uint32_t kCode = PixelOp::Blend;
    using State = BlendState;
    template <class Word>
    static uint32_t Colour(const State& state, uint32_t s, uint32_t d, uint32_t) {
        return LookUpChannels(state.block, SpreadIndex(s, d));
    }
    static __m64 Colour(const State& state, __m64 s, __m64 d, __m64) { return MixLanes(s, d, Lanes16(state.level)); }
};

// The key byte is not read: an unflagged source pixel of the key colour is
// always skipped, a flagged one mixed.
struct BlendFlaggedOp : UnflaggedKeyAlways, PerPixelOp {
    static constexpr uint32_t kCode = PixelOp::BlendFlagged;
    using State = BlendState;
    template <class Word>
    static uint32_t Colour(const State& state, uint32_t s, uint32_t d, uint32_t) {
        return (s & kFlagBit) ? LookUpChannels(state.block, SpreadIndex(s, d)) : s & kColourBits;
    }
    // Unflagged lanes copy; those of the key colour are skipped after.
    static __m64 Colour(const State& state, __m64 s, __m64 d, __m64) {
        return MixLanes(s, d, SelectLanes(FlaggedLanes(s), Lanes16(state.level), Lanes16(kFullLevel)));
    }
};

struct BlendUnflaggedDestOp : StandardKeys, PerPixelOp {
    static constexpr uint32_t kCode = PixelOp::BlendUnflaggedDest;
    using State = BlendState;
    template <class Word>
    static uint32_t Colour(const State& state, uint32_t s, uint32_t d, uint32_t) {
        return (d & kFlagBit) ? s & kColourBits : LookUpChannels(state.block, SpreadIndex(s, d));
    }
    static __m64 Colour(const State& state, __m64 s, __m64 d, __m64) {
        return MixLanes(s, d, SelectLanes(FlaggedLanes(d), Lanes16(kFullLevel), Lanes16(state.level)));
    }
};

// The destination's low 15 bits against the destination key's.
struct BlendOnDestKeyOp : StandardKeys, PerPixelOp {
    static constexpr uint32_t kCode = PixelOp::BlendOnDestKey;
    struct State : BlendState {
        explicit State(const BlitParams& p) : BlendState(p), dstKey(p.dstKey & kColourBits) {}
        uint32_t dstKey;
    };
    template <class Word>
    static uint32_t Colour(const State& state, uint32_t s, uint32_t d, uint32_t) {
        return (d & kColourBits) == state.dstKey ? LookUpChannels(state.block, SpreadIndex(s, d)) : s & kColourBits;
    }
    static __m64 Colour(const State& state, __m64 s, __m64 d, __m64) {
        const __m64 keyed = _mm_cmpeq_pi16(_mm_and_si64(d, Lanes16(kColourBits)), Lanes16(state.dstKey));
        return MixLanes(s, d, SelectLanes(keyed, Lanes16(state.level), Lanes16(kFullLevel)));
    }
};

template <uint32_t Flag>
inline constexpr PixelKernel BlendKernel = KernelOf<BlendOp, Flag, PlainForm>;
template <uint32_t Flag>
inline constexpr PixelKernel BlendKernelMmx = KernelOf<BlendOp, Flag, MmxForm>;
template <uint32_t Flag>
inline constexpr PixelKernel BlendFlaggedKernel = KernelOf<BlendFlaggedOp, Flag, PlainForm>;
template <uint32_t Flag>
inline constexpr PixelKernel BlendFlaggedKernelMmx = KernelOf<BlendFlaggedOp, Flag, MmxForm>;
template <uint32_t Flag>
inline constexpr PixelKernel BlendUnflaggedDestKernel = KernelOf<BlendUnflaggedDestOp, Flag, PlainForm>;
template <uint32_t Flag>
inline constexpr PixelKernel BlendUnflaggedDestKernelMmx = KernelOf<BlendUnflaggedDestOp, Flag, MmxForm>;
template <uint32_t Flag>
inline constexpr PixelKernel BlendOnDestKeyKernel = KernelOf<BlendOnDestKeyOp, Flag, PlainForm>;
template <uint32_t Flag>
inline constexpr PixelKernel BlendOnDestKeyKernelMmx = KernelOf<BlendOnDestKeyOp, Flag, MmxForm>;
