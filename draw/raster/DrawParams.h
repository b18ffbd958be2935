#pragma once
#include <cstdint>

struct PixelBuffer;

// The bits of DrawParams::flags.
enum DrawFlag : uint32_t {
    DrawBlendMask = 0x7,        // the BlendMode of the blending operations
    DrawOpacity = 0x10,         // the opacity word scales the operation
    DrawDestAlpha = 0x20,       // composite over the destination's alpha
    DrawColor = 0xC0,           // both bits: the colour word replaces the source's colour
    DrawChannels = 0x200,       // only the bits in channelMask are written
    DrawSourceAlpha = 0x800,    // the source's alpha (or 8-bit mask) is per-pixel coverage
    DrawTransition = 0x1000,    // rule-image transition at the level in the colour word
    DrawBilinear = 0x2000,      // bilinear filtering when the source is stretched
    DrawMirrorX = 0x4000,       // mirror horizontally
    DrawMirrorY = 0x8000,       // mirror vertically
    DrawForceBlend = 0x10000,   // run the blending kernel even where it equals a copy or fill
    DrawBlur = 0x20000,         // box blur of the source with blurRadius
    DrawRawBilinear = 0x40000,  // bilinear stretch that interpolates transparent neighbours as they are
    DrawGrayscale = 0x80000,    // grey step of the effect blitter
    DrawEffect = 0x80000000u,   // hand the block to the effect blitter; the filters' strength flag
};

// DrawParams::flags & DrawBlendMask. 7 names no mode: every operation refuses it.
// Plain constants rather than an enumeration so that a mode combines with
// DrawFlag bits in one flags word.
using BlendMode = uint32_t;
inline constexpr BlendMode BlendNormal = 0;
inline constexpr BlendMode BlendAdd = 1;
inline constexpr BlendMode BlendSubtract = 2;
inline constexpr BlendMode BlendMultiply = 3;
inline constexpr BlendMode BlendScreen = 4;
inline constexpr BlendMode BlendLighten = 5;
inline constexpr BlendMode BlendDarken = 6;
inline constexpr BlendMode BlendModeCount = 7;

// The block that tells a drawing call what to do. All zero (or no block at all)
// is a plain copy. Words an operation does not read need not be set.
struct DrawParams {
    uint32_t flags = 0;
    uint32_t channelMask = 0;  // DrawChannels mask; the filters' strength
    uint32_t color = 0;        // ARGB of the colour operations; the transition level 0..512; filter parameters
    int32_t vague = 0;         // soft-edge width of a transition (0..511); filter parameter
    int32_t ruleX = 0;         // rule pixel of source pixel (x, y) is at (x + ruleX, y + ruleY)
    int32_t ruleY = 0;
    const PixelBuffer* ruleImage = nullptr;  // 8-bit rule image of a transition, or null
    int32_t blurRadius = 0;                  // box-blur radius, 0 = none
    int32_t opacity = 0;                     // 0..255, read only with DrawOpacity

    BlendMode Mode() const { return flags & DrawBlendMask; }
    bool HasColor() const { return (flags & DrawColor) == DrawColor; }
};

// Fixed-point stepping of a stretched pair, filled by PixelBuffer::ClipStretchBlit.
// Steps are 32.32 values: (|source size| << 32) / destination size. The start
// fractions are the fractional source position of the first destination pixel
// after clipping.
struct StretchStep {
    uint32_t xFraction = 0;
    uint32_t yFraction = 0;
    uint64_t xStep = 0;
    uint64_t yStep = 0;
};
