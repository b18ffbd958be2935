#pragma once
// The channel arithmetic of the table operations. The plain forms look all
// three channels of a pixel up at once in one level's 32 x 32 block of a
// table: SpreadTable puts a colour's channels 10 bits apart, so the source's
// spread shifted up by 5 beside the destination's holds the three block
// indices (source << 5 | destination). The MMX forms take one channel of four
// pixels at a time into 16-bit lanes and compute.
#include <mmintrin.h>

#include <cstddef>
#include <cstdint>

#include "render16/KernelForms.h"
#include "render16/PixelTables16.h"

constexpr int kChannelBits = 5;
constexpr int kSpreadGroupBits = 10;
constexpr uint32_t kBlockIndexMask = (1u << kSpreadGroupBits) - 1;
// A product of a channel and a level of 0..32, shifted down by this, is the
// channel's share at that level.
constexpr int kLevelBits = 5;
static_assert(1 << kLevelBits == kFullLevel);

// The table operations go pixel by pixel in the plain form: no pairs in a
// word, no row moves.
struct PerPixelOp {
    static constexpr bool kReadsRule = false;
    static constexpr bool kPairs = false;
    static constexpr bool kCopiesSource = false;
};

// ---- plain: the per-channel table step ----

// The bytes of one level of a table, addressed by the spread indices.
template <size_t Levels>
inline const uint8_t* LevelBlock(const uint8_t (&table)[Levels][kChannelValues][kChannelValues], int level) {
    return reinterpret_cast<const uint8_t*>(table[level]);
}

// The block indices of a source and a destination colour.
inline uint32_t SpreadIndex(uint32_t s, uint32_t d) {
    return SpreadTable[s & kColourBits] << kChannelBits | SpreadTable[d & kColourBits];
}
// The same with a destination of 0, for what reads only the source.
inline uint32_t SpreadIndex(uint32_t s) {
    return SpreadTable[s & kColourBits] << kChannelBits;
}

// The colour whose channels are the block's entries at the three indices.
inline uint32_t LookUpChannels(const uint8_t* block, uint32_t index) {
    return block[index & kBlockIndexMask] | block[index >> kSpreadGroupBits & kBlockIndexMask] << kChannelBits |
           block[index >> 2 * kSpreadGroupBits & kBlockIndexMask] << 2 * kChannelBits;
}

// ---- MMX: one channel of four pixels per 16-bit lane ----

constexpr int kChannelShifts[] = {0, kChannelBits, 2 * kChannelBits};  // blue, green, red

// The channel at bit shift of four pixels, 0..31 per lane.
inline __m64 ChannelLanes(__m64 v, int shift) {
    return _mm_and_si64(_mm_srli_pi16(v, shift), Lanes16(kMaxChannel));
}

// The colour of four pixels whose channels f (shift) gives as 0..31 per
// lane: blue, green, then red, each put into its field.
template <class F>
inline __m64 EachChannel(F f) {
    __m64 out = _mm_setzero_si64();
    for (int shift : kChannelShifts) out = _mm_or_si64(out, _mm_slli_pi16(f(shift), shift));
    return out;
}

// The adds and subtracts keep 11 fractional bits: the destination channel
// times 32 * 64 beside the source's share, channel times level times 64,
// both below 65536 for levels up to 32, so that one unsigned saturating add
// or subtract clamps four lanes at once.
constexpr int kFractionBits = 11;
constexpr uint32_t kLevelScale = (1u << kFractionBits) / kFullLevel;

inline __m64 WholeChannel(__m64 channel) {
    return _mm_slli_pi16(channel, kFractionBits);
}
inline __m64 SourceShare(__m64 channel, __m64 scaledLevel) {
    return _mm_mullo_pi16(channel, scaledLevel);
}
inline __m64 FromFraction(__m64 v) {
    return _mm_srli_pi16(v, kFractionBits);
}

// The mixing step of every blend and rule kernel: per lane and channel
// (s * ws + d * (32 - ws)) >> 5 for a source weight ws of 0..32. The sum is
// at most 992, so no lane overflows, and it equals the BlendTable entry of
// level ws. A weight of 32 copies the source's channels exactly.
inline __m64 MixLanes(__m64 s, __m64 d, __m64 ws) {
    const __m64 wd = _mm_sub_pi16(Lanes16(kFullLevel), ws);
    return EachChannel([&](int shift) {
        const __m64 sum =
            _mm_add_pi16(_mm_mullo_pi16(ChannelLanes(s, shift), ws), _mm_mullo_pi16(ChannelLanes(d, shift), wd));
        return _mm_srli_pi16(sum, kLevelBits);
    });
}
