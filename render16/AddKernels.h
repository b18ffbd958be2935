#pragma once
// The operations that add a share of the source to the destination or take
// it away, channel by channel: Add, AddFlagged, Brightness and Subtract, each
// with one kernel per flag mode in each form (AddKernel<FlagMode::Set>,
// SubtractKernelMmx<FlagMode::Clear> and so on). The plain forms look up
// AddTable and SubTable; the MMX forms compute and write the same pixels.
// Levels are 0..32, 0..64 for Brightness; Blt lowers larger ones.
#include "render16/ChannelSteps.h"
#include "render16/PixelKernel.h"

// What the MMX forms multiply a source channel by, level * 64: the product
// is the channel's share at 11 fractional bits.
struct ShareState {
    explicit ShareState(int level) : scale(static_cast<uint32_t>(level) * kLevelScale) {}
    uint32_t scale;
};

// min(31, d + floor(s * level / 32)).
struct AddOp : StandardKeys, PerPixelOp {
    static constexpr uint32_t kCode = PixelOp::Add;
    struct State : ShareState {
        explicit State(const BlitParams& p) : ShareState(p.level), block(LevelBlock(AddTable, p.level)) {}
        const uint8_t* block;
    };
    template <class Word>
    static uint32_t Colour(const State& state, uint32_t s, uint32_t d, uint32_t) {
        return LookUpChannels(state.block, SpreadIndex(s, d));
    }
    static __m64 Colour(const State& state, __m64 s, __m64 d, __m64) {
        const __m64 scale = Lanes16(state.scale);
        return EachChannel([&](int shift) {
            return FromFraction(
                _mm_adds_pu16(WholeChannel(ChannelLanes(d, shift)), SourceShare(ChannelLanes(s, shift), scale)));
        });
    }
};

// Flagged source pixels add as Add does; the others are the source darkened
// by the level, whatever the destination. Only key byte 0x04 skips.
struct AddFlaggedOp : KeyColourOnlyKeys, PerPixelOp {
    static constexpr uint32_t kCode = PixelOp::AddFlagged;
    using State = AddOp::State;
    template <class Word>
    static uint32_t Colour(const State& state, uint32_t s, uint32_t d, uint32_t) {
        const uint32_t dest = (s & kFlagBit) ? SpreadTable[d & kColourBits] : 0;
        return LookUpChannels(state.block, SpreadIndex(s) | dest);
    }
    static __m64 Colour(const State& state, __m64 s, __m64 d, __m64) {
        const __m64 scale = Lanes16(state.scale);
        const __m64 flagged = FlaggedLanes(s);
        return EachChannel([&](int shift) {
            const __m64 dest = _mm_and_si64(WholeChannel(ChannelLanes(d, shift)), flagged);
            return FromFraction(_mm_adds_pu16(dest, SourceShare(ChannelLanes(s, shift), scale)));
        });
    }
};

// The source darkened, floor(s * level / 32), up to level 32, and lightened
// toward white above it; the destination's colour is never read.
struct BrightnessOp : StandardKeys, PerPixelOp {
    static constexpr uint32_t kCode = PixelOp::Brightness;
    struct State {
        explicit State(const BlitParams& p) : block(LevelBlock(AddTable, p.level)), level(p.level) {}
        const uint8_t* block;
        uint32_t level;
    };
    template <class Word>
    static uint32_t Colour(const State& state, uint32_t s, uint32_t, uint32_t) {
        return LookUpChannels(state.block, SpreadIndex(s));
    }
    // Levels 0..32 only: the MMX kernel hands higher ones to LightenOp.
    static __m64 Colour(const State& state, __m64 s, __m64, __m64) {
        const __m64 level = Lanes16(state.level);
        return EachChannel(
            [&](int shift) { return _mm_srli_pi16(_mm_mullo_pi16(ChannelLanes(s, shift), level), kLevelBits); });
    }
};

// Brightness at levels 33..64 in the MMX form: the source blended with white,
// floor((s * (64 - level) + 31 * (level - 32)) / 32); the tail of a row looks
// the same blend up in BlendTable, which gives the AddTable entry.
struct LightenOp : StandardKeys, PerPixelOp {
    static constexpr uint32_t kCode = PixelOp::Brightness;
    struct State {
        explicit State(const BlitParams& p)
            : weight(static_cast<uint32_t>(kWhiteLevel - p.level)),
              white(kMaxChannel * static_cast<uint32_t>(p.level - kFullLevel)),
              block(LevelBlock(BlendTable, kWhiteLevel - p.level)) {}
        uint32_t weight, white;
        const uint8_t* block;
    };
    template <class Word>
    static uint32_t Colour(const State& state, uint32_t s, uint32_t, uint32_t) {
        return LookUpChannels(state.block, SpreadIndex(s, kColourBits));
    }
    static __m64 Colour(const State& state, __m64 s, __m64, __m64) {
        const __m64 weight = Lanes16(state.weight), white = Lanes16(state.white);
        return EachChannel([&](int shift) {
            return _mm_srli_pi16(_mm_add_pi16(_mm_mullo_pi16(ChannelLanes(s, shift), weight), white), kLevelBits);
        });
    }
};

// max(0, floor((32 * d - s * level) / 32)): any share above 0 takes at least 1.
struct SubtractOp : StandardKeys, PerPixelOp {
    static constexpr uint32_t kCode = PixelOp::Subtract;
    struct State : ShareState {
        explicit State(const BlitParams& p) : ShareState(p.level), block(LevelBlock(SubTable, p.level)) {}
        const uint8_t* block;
    };
    template <class Word>
    static uint32_t Colour(const State& state, uint32_t s, uint32_t d, uint32_t) {
        return LookUpChannels(state.block, SpreadIndex(s, d));
    }
    static __m64 Colour(const State& state, __m64 s, __m64 d, __m64) {
        const __m64 scale = Lanes16(state.scale);
        return EachChannel([&](int shift) {
            return FromFraction(
                _mm_subs_pu16(WholeChannel(ChannelLanes(d, shift)), SourceShare(ChannelLanes(s, shift), scale)));
        });
    }
};

template <uint32_t Flag>
inline constexpr PixelKernel LightenKernelMmx = &PixelKernelFor<LightenOp, Flag, MmxForm>;

// The MMX brightness kernel: above level 32 the whole call goes to the
// lightening kernel of the same flag mode.
template <uint32_t Flag>
void BrightnessOrLightenMmx(uint16_t* dst, const uint16_t* src, const uint16_t* rule, int32_t width,
                            const BlitParams* params, int32_t dstPitch, int32_t srcPitch, int32_t rulePitch,
                            int32_t height) {
    const PixelKernel kernel =
        params->level > kFullLevel ? LightenKernelMmx<Flag> : &PixelKernelFor<BrightnessOp, Flag, MmxForm>;
    kernel(dst, src, rule, width, params, dstPitch, srcPitch, rulePitch, height);
}

template <uint32_t Flag>
inline constexpr PixelKernel KernelOf<BrightnessOp, Flag, MmxForm> = &BrightnessOrLightenMmx<Flag>;

template <uint32_t Flag>
inline constexpr PixelKernel AddKernel = KernelOf<AddOp, Flag, PlainForm>;
template <uint32_t Flag>
inline constexpr PixelKernel AddKernelMmx = KernelOf<AddOp, Flag, MmxForm>;
template <uint32_t Flag>
inline constexpr PixelKernel AddFlaggedKernel = KernelOf<AddFlaggedOp, Flag, PlainForm>;
template <uint32_t Flag>
inline constexpr PixelKernel AddFlaggedKernelMmx = KernelOf<AddFlaggedOp, Flag, MmxForm>;
template <uint32_t Flag>
inline constexpr PixelKernel BrightnessKernel = KernelOf<BrightnessOp, Flag, PlainForm>;
template <uint32_t Flag>
inline constexpr PixelKernel BrightnessKernelMmx = KernelOf<BrightnessOp, Flag, MmxForm>;
template <uint32_t Flag>
inline constexpr PixelKernel SubtractKernel = KernelOf<SubtractOp, Flag, PlainForm>;
template <uint32_t Flag>
inline constexpr PixelKernel SubtractKernelMmx = KernelOf<SubtractOp, Flag, MmxForm>;
