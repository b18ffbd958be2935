#pragma once
// The rule transitions: a third surface, the rule image, turns the level
// into a weight per pixel. Its blue channel is the rule value r (31 - r under
// BlitFlag::InvertRule, through the XOR mask Blt passes). RuleSoft mixes
// source and destination with a weight that grows with the level over a
// ramp 32 levels wide, high rule values first; RuleHard shows the source
// where r is below the level, low rule values first. Every level 0..255 is
// valid: the weight is confined to 0..32 before any lookup. One kernel per
// flag mode in each form (RuleSoftKernel<FlagMode::Set>, ...).
#include <algorithm>

#include "render16/ChannelSteps.h"
#include "render16/PixelKernel.h"

struct RuleState {
    explicit RuleState(const BlitParams& p) : level(p.level), ruleXor(p.ruleXor) {}
    int level;
    uint64_t ruleXor;  // four lanes of the mask
};

struct RuleOp : StandardKeys, PerPixelOp {
    static constexpr bool kReadsRule = true;
    using State = RuleState;
    static uint32_t RuleValue(const State& state, uint32_t rule) {
        return (rule ^ static_cast<uint32_t>(state.ruleXor)) & kMaxChannel;
    }
    static __m64 RuleLanes(const State& state, __m64 rule) {
        __m64 mask;
        std::memcpy(&mask, &state.ruleXor, sizeof mask);
        return _mm_and_si64(_mm_xor_si64(rule, mask), Lanes16(kMaxChannel));
    }
    static uint32_t Mixed(uint32_t s, uint32_t d, int weight) {
        return LookUpChannels(LevelBlock(BlendTable, weight), SpreadIndex(s, d));
    }
};

// Weight: r' + level - 32 within 0..32, where r' is 0 for r = 0 and r + 1
// otherwise, so that the values 1..31 reach 2..32 at level 32.
struct RuleSoftOp : RuleOp {
    static constexpr uint32_t kCode = PixelOp::RuleSoft;
    template <class Word>
    static uint32_t Colour(const State& state, uint32_t s, uint32_t d, uint32_t rule) {
        const int r = static_cast<int>(RuleValue(state, rule));
        const int ramp = r == 0 ? 0 : r + 1;
        return Mixed(s, d, std::clamp(ramp + state.level - kFullLevel, 0, kFullLevel));
    }
    static __m64 Colour(const State& state, __m64 s, __m64 d, __m64 rule) {
        const __m64 r = RuleLanes(state, rule);
        const __m64 ramp = _mm_sub_pi16(r, _mm_cmpgt_pi16(r, _mm_setzero_si64()));  // + 1 where above 0
        const __m64 full = Lanes16(kFullLevel);
        const __m64 weight = _mm_subs_pu16(_mm_add_pi16(ramp, Lanes16(static_cast<uint32_t>(state.level))), full);
        return MixLanes(s, d, SelectLanes(_mm_cmpgt_pi16(weight, full), full, weight));
    }
};

// Weight 32 where r < level, else 0.
struct RuleHardOp : RuleOp {
    static constexpr uint32_t kCode = PixelOp::RuleHard;
    template <class Word>
    static uint32_t Colour(const State& state, uint32_t s, uint32_t d, uint32_t rule) {
        return Mixed(s, d, static_cast<int>(RuleValue(state, rule)) < state.level ? kFullLevel : 0);
    }
    static __m64 Colour(const State& state, __m64 s, __m64 d, __m64 rule) {
        const __m64 shows = _mm_cmpgt_pi16(Lanes16(static_cast<uint32_t>(state.level)), RuleLanes(state, rule));
        return MixLanes(s, d, _mm_and_si64(shows, Lanes16(kFullLevel)));
    }
};

template <uint32_t Flag>
inline constexpr PixelKernel RuleSoftKernel = KernelOf<RuleSoftOp, Flag, PlainForm>;
template <uint32_t Flag>
inline constexpr PixelKernel RuleSoftKernelMmx = KernelOf<RuleSoftOp, Flag, MmxForm>;
template <uint32_t Flag>
inline constexpr PixelKernel RuleHardKernel = KernelOf<RuleHardOp, Flag, PlainForm>;
template <uint32_t Flag>
inline constexpr PixelKernel RuleHardKernelMmx = KernelOf<RuleHardOp, Flag, MmxForm>;
