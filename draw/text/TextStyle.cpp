/*
 * Draws one character at a time into a text area, moving the style's cursor as it goes. DrawGlyph
 * wraps the line, scrolls the area if the cursor has left it, then paints the offset copies that
 * GlyphCopies lists for the style's effects and adds the touched pixels to the caller's dirty
 * rectangle. The style's callback is told of each stage and can take over a glyph or the moving of
 * pixels. Cursor coordinates are relative to the area, drawing coordinates to the target.
 */
#include "draw/text/TextStyle.h"

#include <algorithm>
#include <cstring>

#include "draw/surface/DibSurface.h"

namespace {

constexpr uint32_t kNewLine = 10;

void UnionRect(RECT* dst, const RECT& r) {
    if (r.left >= r.right || r.top >= r.bottom) return;
    // An empty rectangle is replaced, as merging with 0, 0, 0, 0 would stretch the result to the
    // origin.
    if (dst->left >= dst->right || dst->top >= dst->bottom) {
        *dst = r;
        return;
    }
    dst->left = std::min(dst->left, r.left);
    dst->top = std::min(dst->top, r.top);
    dst->right = std::max(dst->right, r.right);
    dst->bottom = std::max(dst->bottom, r.bottom);
}

void CutRect(RECT* r, const RECT& bounds) {
    r->left = std::max(r->left, bounds.left);
    r->top = std::max(r->top, bounds.top);
    r->right = std::min(r->right, bounds.right);
    r->bottom = std::min(r->bottom, bounds.bottom);
    // Anything empty becomes all zeros, so testing one axis is enough afterwards.
    if (r->left >= r->right || r->top >= r->bottom) *r = RECT{0, 0, 0, 0};
}

// Moves the area's pixels up by dy rows (the rows scrolled in keep what they
// held; the caller clears them).
void ScrollUp(PixelBuffer& target, const RECT& areaIn, int32_t dy) {
    RECT area = areaIn;
    CutRect(&area, target.Bounds());
    if (area.left >= area.right || dy <= 0) return;
    const size_t bytes = static_cast<size_t>(area.right - area.left) * (target.bitCount / 8);
    const size_t offset = static_cast<size_t>(area.left) * (target.bitCount / 8);
    // Goes from the top down, so a row is read before it is overwritten. With an area of 72 rows
    // and dy 24, rows 0..47 receive rows 24..71.
    for (int32_t row = area.top; row + dy < area.bottom; ++row)
        std::memmove(target.Row(row) + offset, target.Row(row + dy) + offset, bytes);
}

}  // namespace

// Lists the copies back to front: shadow, outline, then the glyph itself, since later ones paint
// over earlier ones. Shadow, outline and bold together give 12 + 11 + 2 = 25 entries, which out
// must have room for.
int GlyphCopies(uint32_t effects, GlyphCopy* out) {
    int n = 0;
    auto add = [&](int dx, int dy, GlyphCopy::Role role) {
        out[n++] = GlyphCopy{static_cast<int8_t>(dx), static_cast<int8_t>(dy), role};
    };
    const bool bold = effects & EffectBold;
    const bool outline = effects & (EffectOutline | EffectHollow);
    if (effects & EffectShadow) {
        add(1, 1, GlyphCopy::Shadow);
        if (outline) {
            // With the copy at (1, 1) this fills the 3 x 3 block of an outlined glyph moved by (1,
            // 1); bold widens it by column 3.
            static const int8_t ring[8][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
            for (const auto& o : ring) add(o[0], o[1], GlyphCopy::Shadow);
            if (bold)
                for (int dy = 0; dy <= 2; ++dy) add(3, dy, GlyphCopy::Shadow);
        } else if (bold) {
            add(2, 1, GlyphCopy::Shadow);
        }
    }
    if (outline) {
        static const int8_t ring[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
        for (const auto& o : ring) add(o[0], o[1], GlyphCopy::Outline);
        if (bold)
            for (int dy = -1; dy <= 1; ++dy) add(2, dy, GlyphCopy::Outline);
    }
    // A hollow glyph is its outline alone, with the middle left unpainted.
    if (!(effects & EffectHollow)) {
        add(0, 0, GlyphCopy::Glyph);
        if (bold) add(1, 0, GlyphCopy::Glyph);
    }
    return n;
}

int DrawGlyph(DibSurface& target, TextStyle& style, uint32_t code, RECT* dirty) {
    code &= 0xFFFF;
    // A callback that answers 1 has dealt with the character: nothing is drawn and the cursor
    // stays put.
    if (style.callback && style.callback(&style, &target, GlyphBefore, code) == 1) return 1;
    const bool doubleByte = code > 0xFF;
    const int32_t areaWidth = style.area.right - style.area.left;
    const int32_t areaHeight = style.area.bottom - style.area.top;

    // Wrap with the step the cursor really takes, so a glyph wider than the
    // rest of the line always moves to the next one.
    if (code != kNewLine) {
        // In an area 100 wide with advance 24 and the cursor at 84, a double-byte character needs
        // 108 and wraps, a single-byte one needs 96 and stays.
        const int32_t step = doubleByte ? style.advance : style.advance / 2;
        if (areaWidth < style.x + step) {
            style.x = 0;
            style.y += style.lineHeight;
            if (style.callback) style.callback(&style, &target, GlyphWrapped, code);
        }
    }

    // Scroll until the cursor's line is inside the area, so nothing is drawn
    // below it (a cursor several lines down scrolls several times).
    while (style.y >= areaHeight) {
        const bool keepPixels = style.callback && style.callback(&style, &target, GlyphScroll, 0) != 0;
        // A callback that returns non-zero replaces the pixel move alone; the bottom strip is
        // still cleared and the cursor still goes up.
        if (!keepPixels) {
            if (PixelBuffer* pixels = target.GetDC()) {
                ScrollUp(*pixels, style.area, style.lineHeight);
                target.ReleaseDC();
            }
        }
        style.y -= style.lineHeight;
        RECT strip{style.area.left, std::max(0, style.area.bottom - style.lineHeight), style.area.right,
                   style.area.bottom};
        target.Fill(&strip, 0);
        if (dirty) UnionRect(dirty, style.area);
        // Without a positive line height the cursor would not move up and the loop would not end.
        if (style.lineHeight <= 0) break;
    }

    if (code == kNewLine) {
        // This may put the cursor below the area. The scroll waits for the next character, so a
        // final line break does not push the text up.
        style.x = 0;
        style.y += style.lineHeight;
        if (style.callback) style.callback(&style, &target, GlyphNewLine, kNewLine);
        return 1;
    }

    // Lead byte first, then the trail byte, with a zero left at the end.
    char glyph[3] = {0, 0, 0};
    if (doubleByte) {
        glyph[0] = static_cast<char>(code >> 8);
        glyph[1] = static_cast<char>(code & 0xFF);
    } else {
        glyph[0] = static_cast<char>(code);
    }
    const int32_t px = style.area.left + style.x, py = style.area.top + style.y;
    GlyphCopy copies[kMaxGlyphCopies];
    const int n = GlyphCopies(style.effects, copies);
    for (int i = 0; i < n; ++i) {
        const uint32_t color = copies[i].role == GlyphCopy::Shadow    ? style.shadowColor
                               : copies[i].role == GlyphCopy::Outline ? style.outlineColor
                                                                      : style.color;
        target.DrawTextColor(px + copies[i].dx, py + copies[i].dy, nullptr, glyph, color);
    }

    style.x += doubleByte ? style.advance : style.advance / 2;

    const bool bold = style.effects & EffectBold, shadow = style.effects & EffectShadow;
    // One pixel more for bold and one for the shadow, plus a border of one on each side when
    // outlined. Advance 24 with all three at px 10 spans 9..37, and the farthest shadow copy, 3 to
    // the right, ends at 37 as well.
    const int32_t w = style.advance + (bold ? 1 : 0) + (shadow ? 1 : 0);
    const int32_t h = style.lineHeight + (shadow ? 1 : 0);
    RECT touched = (style.effects & (EffectOutline | EffectHollow)) ? RECT{px - 1, py - 1, px + 1 + w, py + 1 + h}
                                                                    : RECT{px, py, px + w, py + h};
    if (dirty) {
        UnionRect(dirty, touched);
        CutRect(dirty, RECT{0, 0, target.Width(), target.Height()});
    }
    // Called after the cursor has moved, so the callback sees where the next character goes.
    if (style.callback) style.callback(&style, &target, GlyphDrawn, code);
    return 1;
}
