#pragma once
// The operations that need no lookup table: Copy, AndMask and Xor. Each
// family has one kernel per flag mode in each form: CopyKernel<FlagMode::Set>,
// XorKernelMmx<FlagMode::ToggleDest> and so on.
#include "render16/KernelForms.h"
#include "render16/PixelKernel.h"

// The source colour. With FlagMode::FromSource and no key the plain form
// moves whole rows.
struct CopyOp : StandardKeys {
    static constexpr uint32_t kCode = PixelOp::Copy;
    static constexpr bool kReadsRule = false;
    static constexpr bool kPairs = true;
    static constexpr bool kCopiesSource = true;
    struct State {
        explicit State(const BlitParams&) {}
    };
    template <class Word>
    static uint32_t Colour(const State&, uint32_t s, uint32_t, uint32_t) {
        return s & Word::Lanes(kColourBits);
    }
    static __m64 Colour(const State&, __m64 s, __m64, __m64) { return _mm_and_si64(s, Lanes16(kColourBits)); }
};

// The source colour AND the mask.
struct AndMaskOp : StandardKeys {
    static constexpr uint32_t kCode = PixelOp::AndMask;
    static constexpr bool kReadsRule = false;
    static constexpr bool kPairs = true;
    static constexpr bool kCopiesSource = false;
    struct State {
        explicit State(const BlitParams& p) : mask(p.andMask & kColourBits) {}
        uint32_t mask;
    };
    template <class Word>
    static uint32_t Colour(const State& state, uint32_t s, uint32_t, uint32_t) {
        return s & Word::Lanes(state.mask);
    }
    static __m64 Colour(const State& state, __m64 s, __m64, __m64) { return _mm_and_si64(s, Lanes16(state.mask)); }
};

// The source colour XOR the destination colour.
struct XorOp : StandardKeys {
    static constexpr uint32_t kCode = PixelOp::Xor;
    static constexpr bool kReadsRule = false;
    static constexpr bool kPairs = true;
    static constexpr bool kCopiesSource = false;
    struct State {
        explicit State(const BlitParams&) {}
    };
    template <class Word>
    static uint32_t Colour(const State&, uint32_t s, uint32_t d, uint32_t) {
        return (s ^ d) & Word::Lanes(kColourBits);
    }
    static __m64 Colour(const State&, __m64 s, __m64 d, __m64) {
        return _mm_and_si64(_mm_xor_si64(s, d), Lanes16(kColourBits));
    }
};

template <uint32_t Flag>
inline constexpr PixelKernel CopyKernel = &PixelKernelFor<CopyOp, Flag, PlainForm>;
template <uint32_t Flag>
inline constexpr PixelKernel CopyKernelMmx = &PixelKernelFor<CopyOp, Flag, MmxForm>;
template <uint32_t Flag>
inline constexpr PixelKernel AndMaskKernel = &PixelKernelFor<AndMaskOp, Flag, PlainForm>;
template <uint32_t Flag>
inline constexpr PixelKernel AndMaskKernelMmx = &PixelKernelFor<AndMaskOp, Flag, MmxForm>;
template <uint32_t Flag>
inline constexpr PixelKernel XorKernel = &PixelKernelFor<XorOp, Flag, PlainForm>;
template <uint32_t Flag>
inline constexpr PixelKernel XorKernelMmx = &PixelKernelFor<XorOp, Flag, MmxForm>;
