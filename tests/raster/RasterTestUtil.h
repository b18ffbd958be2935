/*
 * Makes repeatable test pictures and reads them back for comparison. The seeded generator and an
 * alpha pattern fill an existing buffer pixel by pixel, while the one-colour helpers build and
 * return a new image. The readers list the pixels row by row from row 0, without any row padding,
 * so results from buffers with different pitches can be compared directly.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "draw/raster/PixelBuffer.h"

namespace rt {

// A deterministic pseudo-random sequence for test pictures.
struct Lcg {
    uint32_t state;
    explicit Lcg(uint32_t seed) : state(seed) {}
    // The state advances modulo 2^32. The low bits of such a sequence repeat quickly, so the
    // result folds the upper bits into them; the stored state stays unfolded.
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state ^ (state >> 15);
    }
};

// How the alpha bytes of a test picture are chosen.
// HardEdges: only 0 and 255, at random per pixel (text, cut-out pictures).
enum class AlphaClass { Transparent, Opaque, Ramp, Random, Sprite, HardEdges };

inline uint32_t AlphaFor(AlphaClass c, int x, int y, uint32_t random) {
    switch (c) {
        case AlphaClass::Transparent:
            return 0;
        case AlphaClass::Opaque:
            return 255;
        case AlphaClass::Ramp:
            return static_cast<uint32_t>((x * 7 + y * 13) & 0xFF);
        case AlphaClass::Random:
            return random >> 24;
        case AlphaClass::Sprite: {
            // Runs of eight pixels that shift by one run per row. In row 0, x 0 to 15 is
            // transparent, 16 to 23 opaque, and x = 24 starts the ramp with 24 * 11 & 0xFF = 8.
            const int k = (x / 8 + y) % 4;
            return k < 2 ? 0 : k == 2 ? 255 : static_cast<uint32_t>((x * 11) & 0xFF);
        }
        case AlphaClass::HardEdges:
            return random & 0x01000000 ? 255 : 0;
    }
    return 0;
}

inline void Paint32(PixelBuffer& b, uint32_t seed, AlphaClass alpha) {
    Lcg g(seed);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const uint32_t r = g.Next();
            // The second draw happens even when the alpha class ignores it, so one seed gives the
            // same colours under every class.
            b.Pixel32(x, y) = (r & 0x00FFFFFF) | (AlphaFor(alpha, x, y, g.Next()) << 24);
        }
}

inline void Paint8(PixelBuffer& b, uint32_t seed) {
    Lcg g(seed);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const uint32_t r = g.Next();
            // Runs of 0 and 255 next to partial coverage, like glyph masks.
            const uint32_t k = static_cast<uint32_t>((x / 8 + y) % 4);
            b.Pixel8(x, y) = static_cast<uint8_t>(k == 0 ? 0 : k == 1 ? 255 : (r >> 8) & 0xFF);
        }
}

inline std::vector<uint32_t> Pixels32(const PixelBuffer& b) {
    std::vector<uint32_t> out;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) out.push_back(b.Pixel32(x, y));
    return out;
}

inline std::vector<uint8_t> Pixels8(const PixelBuffer& b) {
    std::vector<uint8_t> out;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) out.push_back(b.Pixel8(x, y));
    return out;
}

// A one-colour 32-bit picture.
inline PixelImage Solid32(int w, int h, uint32_t color) {
    PixelImage image(w, h, 32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.Buffer().Pixel32(x, y) = color;
    return image;
}

inline PixelImage Solid8(int w, int h, uint8_t value) {
    PixelImage image(w, h, 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.Buffer().Pixel8(x, y) = value;
    return image;
}

}  // namespace rt
