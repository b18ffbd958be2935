#pragma once
#include <cstdint>
#include <memory>

#include "host/FontRasterizer.h"

// The font request a TextFont keeps (the fields of a GDI logical font that
// the text drawing reads). Heights follow the GDI rule: negative = the
// character height (em) in pixels.
struct FontDescription {
    int32_t height = 0;
    int32_t width = 0;
    int32_t escapement = 0;  // tenths of a degree
    int32_t orientation = 0;
    int32_t weight = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    char faceName[32] = {};
};

// A font and its two rasteriser faces: one at the described size and one at
// four times that size for the antialiased path. The faces are made on first
// use and owned.
class TextFont {
public:
    TextFont(const char* faceName, int32_t height);
    ~TextFont();
    TextFont(const TextFont&) = delete;
    TextFont& operator=(const TextFont&) = delete;

    // Drops both faces; 1 when there was one to drop, else 0.
    int DeleteHandles();
    // The face of that size (large = 4x), made when missing; null when the
    // rasteriser cannot give one (nothing is cached then).
    host::FontFace* Handle(int large);

    // The em in pixels of a height as GDI reads it (0 = the default size).
    static int32_t EmOf(int32_t height);

    FontDescription description;
    std::unique_ptr<host::FontFace> normal;
    std::unique_ptr<host::FontFace> large;
    int32_t changed = 0;
};
