#pragma once
#include <cstddef>
#include <cstdint>

#include "draw/DrawParams.h"
#include "draw/Geometry.h"
#include "draw/PixelBuffer.h"

class TextFont;

// The text state of a surface: its current font (not owned) and whether text
// is rendered at 4x and reduced. Text is drawn as an 8-bit coverage mask in
// the graphics environment's work surface, then drawn onto the surface with
// the caller's block. Texts are zero-terminated CP932.
class SurfaceText {
public:
    TextFont* SetFont(TextFont* font);
    int SetAntialias(int antialias);
    TextFont* Font() const { return font_; }
    int Antialias() const { return antialias_; }

    // The text's box in pixels at the current font and antialias setting:
    // 1, or 0 without a font or when its face cannot be made.
    int MeasureText(const char* text, RECT* box) const;
    // Puts the box's top-left corner at (x, y) of dst (plus its origin),
    // clipped by clip when given, and draws the mask with params.
    int DrawText(PixelBuffer& dst, int32_t x, int32_t y, const RECT* clip, const char* text,
                 const DrawParams* params) const;
    // DrawText compositing the mask in argb over the destination's alpha.
    int DrawTextColor(PixelBuffer& dst, int32_t x, int32_t y, const RECT* clip, const char* text, uint32_t argb) const;

    // The flags of DrawTextColor's block.
    static constexpr uint32_t kColorFlags = DrawSourceAlpha | DrawColor | DrawDestAlpha;

private:
    TextFont* font_ = nullptr;
    int antialias_ = 0;
};

// Reduces the top-left 4w x 4h sub-pixels of an 8-bit buffer to w x h
// coverage in place: each output pixel is the 8-bit sum s of its 16
// sub-pixels stored as s | ((s >> 3) & 7), so 16 sub-pixels of 15 give 246.
void DownsampleCoverage(uint8_t* top, ptrdiff_t stride, int32_t w, int32_t h);

// Renders the glyphs of text into an 8-bit buffer as GDI's opaque text
// output does: the pen starts at (x, y) (the cell's top-left), the cells are
// cleared to 0 and the ink is drawn in value ink, all clipped to clip. Glyphs
// of monochrome faces have only 0 and ink. Returns the pen's end x.
int32_t RenderTextCoverage(PixelBuffer& work, TextFont& font, int large, int32_t x, int32_t y, const RECT& clip,
                           const char* text, uint8_t ink);
