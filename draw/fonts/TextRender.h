#pragma once
#include <cstddef>
#include <cstdint>

#include "draw/raster/DrawParams.h"
#include "draw/raster/Geometry.h"
#include "draw/raster/PixelBuffer.h"

class TextFont;

// Text is drawn as an 8-bit coverage mask made in the graphics environment's
// work surface (or kept by the glyph cache), which the surface then draws
// with the caller's block (DibSurface::DrawText). Texts are zero-terminated
// CP932.

// The flags of DibSurface::DrawTextColor's block: the mask composited in a
// colour over the destination's alpha.
constexpr uint32_t kTextColorFlags = DrawSourceAlpha | DrawColor | DrawDestAlpha;

// The text's box in pixels at the font and antialias setting: 1, or 0
// without a font or when its face cannot be made.
int MeasureTextBox(TextFont* font, int antialias, const char* text, RECT* box);

// The mask of a text whose box's top-left lands at (x, y), clipped by clip
// when given: 1 with *mask, *dstRect and *srcRect set (*mask null: nothing to
// draw), 0 without a font, face or work surface.
int MakeTextMask(TextFont* font, int antialias, int32_t x, int32_t y, const RECT* clip, const char* text,
                 const PixelBuffer** mask, RECT* dstRect, RECT* srcRect);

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
