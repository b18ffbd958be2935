#pragma once
#include <cstdint>

#include "draw/raster/Geometry.h"

class DibSurface;

// What DrawGlyph tells its observer.
enum GlyphEvent : int {
    GlyphBefore = 0,   // before drawing; a result of 1 consumes the character
    GlyphDrawn = 1,    // drawn
    GlyphWrapped = 2,  // wrapped to a new line
    GlyphNewLine = 3,  // newline character handled
    GlyphScroll = 4,   // scroll needed; non-zero = do not move the pixels
};

// The bits of TextStyle::effects.
enum TextEffect : uint32_t {
    EffectBold = 0x1,
    EffectShadow = 0x2,
    EffectOutline = 0x4,
    EffectHollow = 0x8,  // the outline without the glyph itself
};

struct TextStyle;
using GlyphCallback = int (*)(TextStyle* style, DibSurface* target, GlyphEvent event, uint32_t code);

// The character-cell state of text typed into an area of a surface.
struct TextStyle {
    RECT area{0, 0, 0, 0};  // on the surface
    int32_t x = 0;          // cursor inside the area
    int32_t y = 0;
    uint32_t color = 0xFFFFFFFF;
    uint32_t shadowColor = 0xFF000000;
    uint32_t outlineColor = 0xFF000000;
    uint32_t effects = 0;
    int32_t advance = 16;  // of a double-byte character; single-byte ones take half
    int32_t lineHeight = 16;
    int32_t spare1 = 0;
    int32_t spare2 = 0;
    GlyphCallback callback = nullptr;

    void Init() { *this = TextStyle{}; }
};

// One copy of a glyph that the effects call for.
struct GlyphCopy {
    enum Role : uint8_t { Shadow = 0, Outline = 1, Glyph = 2 };
    int8_t dx;
    int8_t dy;
    Role role;
};

// The copies of a glyph for the effect bits, in drawing order (shadow,
// outline, glyph); out holds up to kMaxGlyphCopies. Returns the count.
constexpr int kMaxGlyphCopies = 32;
int GlyphCopies(uint32_t effects, GlyphCopy* out);

// Draws one character (a byte, 10 = newline, or lead * 256 + trail) at the
// cursor with the surface's font, moves the cursor, wraps and scrolls, and
// unions the touched rectangle into dirty (cut to the surface). Returns 1.
int DrawGlyph(DibSurface& target, TextStyle& style, uint32_t code, RECT* dirty);
