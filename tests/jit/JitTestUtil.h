/*
 * Supplies the blitter tests with repeatable input, a way to force the composed routine, and
 * reference arithmetic. ModelBilinear turns four neighbouring pixels into one sample, and
 * ModelPixel applies the effect's steps to a sample and a destination pixel. The small integer
 * helpers fix the rounding that both depend on, so changing one of them shifts the expected
 * pixels.
 */
#pragma once
// Pictures and a per-channel model of the effect loop for the blitter tests.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "draw/jit/CodeBuffer.h"
#include "draw/jit/JitBlitter.h"
#include "draw/raster/DrawParams.h"
#include "draw/raster/PixelBuffer.h"
#include "draw/raster/PixelTables.h"

namespace jittest {

// A deterministic pseudo-random picture: alphas include 0 and 255 often.
inline PixelImage Picture(int32_t w, int32_t h, uint32_t seed, bool bottomUp = true) {
    PixelImage img(w, h, 32, bottomUp);
    // The multiplier spreads neighbouring seeds apart, and the added constant keeps seed 0 from
    // giving the zero state that xorshift never leaves.
    uint32_t x = seed * 2654435761u + 12345u;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t i = 0; i < w; ++i) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            uint32_t p = x;
            // About one pixel in five becomes fully transparent and one in five opaque. The change
            // is made to the copy p, so the random sequence in x is not disturbed.
            switch ((x >> 7) % 5) {
                case 0:
                    p &= 0x00FFFFFF;
                    break;
                case 1:
                    p |= 0xFF000000u;
                    break;
                default:
                    break;
            }
            img.Buffer().Pixel32(i, y) = p;
        }
    return img;
}

// Sends the blitter's first request to a system that refuses executable
// memory, so that it runs the composed routine from then on. Returns what
// that request returned.
inline int RefuseFirstCodeRequest(JitBlitter& blitter) {
    // The fault lasts until this function returns, so it covers just this one request. The blitter
    // must not have drawn before, or its code may already exist.
    ScopedCodeMemoryFault fault(CodeMemoryFault::NoExecute);
    PixelImage a(1, 1, 32), b(1, 1, 32);
    DrawParams p;
    p.flags = DrawEffect;
    return blitter.Blit(a.Buffer(), nullptr, &b.Buffer(), nullptr, &p);
}

inline std::string Hex(uint32_t v) {
    char b[16];
    snprintf(b, sizeof b, "%08X", v);
    return b;
}

// Rounds towards minus infinity, unlike C++ division: -1 gives -1 and -257 gives -2, as an
// arithmetic shift right by 8 would.
inline int FloorDiv256(int v) {
    return v >= 0 ? v / 256 : -((-v + 255) / 256);
}
// Weight 0 returns d and weight 256 returns s exactly. Falling values round down: d = 10, s = 0, w
// = 129 gives 10 - 6 = 4.
inline int Mix(int d, int s, int w) {
    return d + FloorDiv256((s - d) * w);
}
// Stretches 0..255 to 0 and 2..256, so that 255 counts as full weight in a division by 256.
inline int Weight(int v) {
    return v ? v + 1 : 0;
}
// The second step restores full scale: 255 * 255 >> 8 is 254, and adding 254 >> 7 makes it 255.
inline int Product(int a, int b) {
    const int x = (a * b) >> 8;
    return x + (x >> 7);
}
inline int Ch(uint32_t p, int i) {
    return static_cast<int>((p >> (8 * i)) & 0xFF);
}

// The loop's steps for one sample over one destination pixel, channel by
// channel as the formulas say (not lane by lane as the loops do).
inline uint32_t ModelPixel(uint32_t flags, uint32_t sample, int sampleAlpha, uint32_t d, uint32_t opacity,
                           uint32_t color, uint32_t mask) {
    int s[4] = {Ch(sample, 0), Ch(sample, 1), Ch(sample, 2), Ch(sample, 3)};
    if (flags & DrawGrayscale) {
        // The factors add up to 256, so white stays 255. The sample's alpha arrives separately in
        // sampleAlpha, so overwriting s[3] does not alter the blend weight.
        const int l = (29 * s[0] + 150 * s[1] + 77 * s[2]) >> 8;
        s[0] = s[1] = s[2] = s[3] = l;
    }
    // Comes after the grey step, so with both flags the colour is laid over the grey value.
    if (flags & 0x40) {
        const int w = Weight(static_cast<int>(color >> 24));
        for (int i = 0; i < 3; ++i) s[i] = Mix(s[i], Ch(color, i), w);
    }
    const int mode = static_cast<int>(flags & 7);
    const bool sa = flags & DrawSourceAlpha;
    uint32_t r = 0;
    // The destination alpha takes part in mode 0 only; with any other mode the flag is ignored and
    // the branch below keeps that alpha.
    if (mode == 0 && (flags & DrawDestAlpha)) {
        const int c = sa ? MulTable[opacity][sampleAlpha] : static_cast<int>(opacity);
        const int a = Ch(d, 3);
        // Both tables are indexed by destination alpha first and source coverage second; one gives
        // the colour weight, the other the resulting alpha.
        const int w = Weight(OverWeightTable[a][c]);
        for (int i = 0; i < 3; ++i) r |= static_cast<uint32_t>(Mix(Ch(d, i), s[i], w)) << (8 * i);
        r |= static_cast<uint32_t>(OverAlphaTable[a][c]) << 24;
    } else {
        const int w = Weight(sa ? MulTable[opacity][sampleAlpha] : static_cast<int>(opacity));
        for (int i = 0; i < 3; ++i) {
            const int dc = Ch(d, i), sc = s[i];
            int out = 0;
            switch (mode) {
                case 0:
                    out = Mix(dc, sc, w);
                    break;
                case 1:
                    out = std::min(255, dc + ((sc * w) >> 8));
                    break;
                case 2:
                    out = std::max(0, dc - ((sc * w) >> 8));
                    break;
                case 3:
                    out = Mix(dc, Product(sc, dc), w);
                    break;
                case 4:
                    out = Mix(dc, 255 - Product(255 - sc, 255 - dc), w);
                    break;
                case 5:
                    out = Mix(dc, std::max(sc, dc), w);
                    break;
                case 6:
                    out = Mix(dc, std::min(sc, dc), w);
                    break;
            }
            r |= static_cast<uint32_t>(out) << (8 * i);
        }
        r |= d & 0xFF000000u;
    }
    // Works bit by bit on the finished pixel: a mask of 0x00FF00FF takes channels 0 and 2 from the
    // result and leaves 1 and 3 as they were.
    if (flags & DrawChannels) r = (r & mask) | (d & ~mask);
    return r;
}

// The transparent-neighbour rule and the bilinear sample of four pixels.
inline uint32_t ModelBilinear(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int fx, int fy, bool rule) {
    if (rule) {
        auto A = [](uint32_t p) { return p >> 24; };
        // A transparent pixel borrows the colour of its row neighbour but keeps alpha 0, so its
        // own hidden colour does not bleed into the sample.
        if (A(tl) == 0)
            tl = tr & 0xFFFFFF;
        else if (A(tr) == 0)
            tr = tl & 0xFFFFFF;
        if (A(bl) == 0)
            bl = br & 0xFFFFFF;
        else if (A(br) == 0)
            br = bl & 0xFFFFFF;
        // Both alphas are still 0 only if the whole row was transparent; it then takes the other
        // row's colours. This has to follow the row steps, so that the colours copied are already
        // filled in.
        if (A(tl) == 0 && A(tr) == 0)
            tl = bl & 0xFFFFFF, tr = br & 0xFFFFFF;
        else if (A(bl) == 0 && A(br) == 0)
            bl = tl & 0xFFFFFF, br = tr & 0xFFFFFF;
    }
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        // Each row is blended and rounded before the two rows are, and swapping the order could
        // change the last bit. With 10 and 20 and fx = 128 the row gives 15.
        const int top = Ch(tl, i) + FloorDiv256((Ch(tr, i) - Ch(tl, i)) * fx);
        const int bottom = Ch(bl, i) + FloorDiv256((Ch(br, i) - Ch(bl, i)) * fx);
        out |= static_cast<uint32_t>(top + FloorDiv256((bottom - top) * fy)) << (8 * i);
    }
    return out;
}

}  // namespace jittest
