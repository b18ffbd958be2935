#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/ScopedInstall.h"

// The font half of the host layer: a catalogue of the installed Japanese
// faces and a glyph rasteriser that behaves the way the text drawing expects
// of GDI: a face opened at a pixel height that is its em, integer advances,
// and ink that stays inside the cell (ascent + descent == the em).
namespace host {

// One rendered glyph. The bitmap is placed relative to the character cell:
// (left, top) is the offset of its first pixel from the pen position at the
// cell's top edge. Coverage is 0..255; a monochrome glyph has only 0 and 255.
struct GlyphImage {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t advance = 0;
    std::vector<uint8_t> coverage;  // width * height bytes, rows top to bottom

    uint8_t At(int32_t x, int32_t y) const { return coverage[static_cast<size_t>(y) * width + x]; }
};

// A face at one pixel size. Characters the face lacks come from a fallback
// face that has them.
class FontFace {
public:
    virtual ~FontFace() = default;
    // The em in pixels; ascent + descent == EmHeight().
    virtual int32_t EmHeight() const = 0;
    virtual int32_t Ascent() const = 0;
    virtual int32_t Descent() const = 0;
    // Integer advance of a character in pixels.
    virtual int32_t Advance(char32_t ch) = 0;
    // Renders a character; false when no face has it (out then holds the
    // advance of the substitute and no ink).
    virtual bool Render(char32_t ch, bool monochrome, GlyphImage& out) = 0;
};

class FontRasterizer {
public:
    virtual ~FontRasterizer() = default;
    // CP932 names of the fixed-pitch Japanese faces, each at most 31 bytes,
    // without repeats, in a stable order.
    virtual std::vector<std::string> Catalogue() = 0;
    // Opens the face a CP932 name stands for (aliases resolved, unknown names
    // given a Japanese face) at a pixel em height of 1 to 4096. Null when no
    // face can be had.
    virtual std::unique_ptr<FontFace> Open(const std::string& faceName, int32_t pixelHeight) = 0;
};

// The process-wide rasteriser (not owned); null until one is installed, and
// then no font can be made. Installing returns the one installed before.
FontRasterizer* GetFontRasterizer();
FontRasterizer* SetFontRasterizer(FontRasterizer* rasterizer);
// Counts the installations, so caches of rendered glyphs can tell one
// rasteriser's glyphs from another's.
uint32_t FontRasterizerGeneration();

using ScopedFontRasterizer = ScopedInstall<FontRasterizer*, SetFontRasterizer>;

}  // namespace host
