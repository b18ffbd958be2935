#pragma once
#include <cstddef>
#include <cstdint>

#include "draw/raster/DrawParams.h"

// The arguments of a composed effect loop, in the order the loop takes them.
// The generated code gets a pointer to this block (its only argument) and
// reads the fields at fixed offsets; it counts height down and keeps the
// running y fraction of a stretched loop in yFraction.
struct JitBlitArgs {
    uint32_t flags = 0;                 // the effective flags
    uint8_t* dst = nullptr;             // first destination pixel
    const uint8_t* src = nullptr;       // first source sample (last column when mirrored in x)
    ptrdiff_t dstSkip = 0;              // bytes from the end of a destination row to the next
    ptrdiff_t srcSkip = 0;              // the same for the source of the 1:1 loop
    ptrdiff_t srcStride = 0;            // source row to row in walking order (negated when mirrored in y)
    int32_t width = 0;                  // destination pixels per row
    int32_t height = 0;                 // destination rows
    uint32_t opacity = 0;               // 1..255
    uint32_t color = 0;                 // the tint colour and its alpha
    uint32_t channelMask = 0;           // with DrawChannels: the bits taken from the result
    const uint8_t* mulRow = nullptr;    // MulTable[opacity]
    const StretchStep* step = nullptr;  // stepping of the stretched loop
    uint32_t yFraction = 0;             // start y fraction, then the running one
};

namespace jitargs {
constexpr int32_t kFlags = 0;
constexpr int32_t kDst = 8;
constexpr int32_t kSrc = 16;
constexpr int32_t kDstSkip = 24;
constexpr int32_t kSrcSkip = 32;
constexpr int32_t kSrcStride = 40;
constexpr int32_t kWidth = 48;
constexpr int32_t kHeight = 52;
constexpr int32_t kOpacity = 56;
constexpr int32_t kColor = 60;
constexpr int32_t kChannelMask = 64;
constexpr int32_t kMulRow = 72;
constexpr int32_t kStep = 80;
constexpr int32_t kYFraction = 88;
// Inside StretchStep.
constexpr int32_t kStepXFraction = 0;
constexpr int32_t kStepXStepLow = 8;
constexpr int32_t kStepXStepHigh = 12;
constexpr int32_t kStepYStepLow = 16;
constexpr int32_t kStepYStepHigh = 20;
}  // namespace jitargs

static_assert(offsetof(JitBlitArgs, flags) == jitargs::kFlags);
static_assert(offsetof(JitBlitArgs, dst) == jitargs::kDst);
static_assert(offsetof(JitBlitArgs, src) == jitargs::kSrc);
static_assert(offsetof(JitBlitArgs, dstSkip) == jitargs::kDstSkip);
static_assert(offsetof(JitBlitArgs, srcSkip) == jitargs::kSrcSkip);
static_assert(offsetof(JitBlitArgs, srcStride) == jitargs::kSrcStride);
static_assert(offsetof(JitBlitArgs, width) == jitargs::kWidth);
static_assert(offsetof(JitBlitArgs, height) == jitargs::kHeight);
static_assert(offsetof(JitBlitArgs, opacity) == jitargs::kOpacity);
static_assert(offsetof(JitBlitArgs, color) == jitargs::kColor);
static_assert(offsetof(JitBlitArgs, channelMask) == jitargs::kChannelMask);
static_assert(offsetof(JitBlitArgs, mulRow) == jitargs::kMulRow);
static_assert(offsetof(JitBlitArgs, step) == jitargs::kStep);
static_assert(offsetof(JitBlitArgs, yFraction) == jitargs::kYFraction);
static_assert(offsetof(StretchStep, xFraction) == jitargs::kStepXFraction);
static_assert(offsetof(StretchStep, xStep) == jitargs::kStepXStepLow);
static_assert(offsetof(StretchStep, yStep) == jitargs::kStepYStepLow);
