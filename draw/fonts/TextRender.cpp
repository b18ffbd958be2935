/*
 * Turns a CP932 string into an 8-bit coverage mask. MakeTextMask measures the box, clips the
 * rectangles, and looks for a kept mask when the text is one character; otherwise it draws the
 * glyphs into the work surface. Antialiased text is drawn there at four times the size with the
 * large face and then reduced in place. The mask handed back can be the work surface itself, so it
 * must be used before another text is made.
 */
#include "draw/fonts/TextRender.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "draw/fonts/GlyphCache.h"
#include "draw/fonts/TextFont.h"
#include "draw/raster/GraphicsEnv.h"
#include "foundation/Cp932.h"
#include "host/TextConvert.h"

namespace {

// The large face renders monochrome: the 4x4 reduction makes the smoothing.
// The normal face does too, as GDI gives 0 or 255 where it does not smooth.
constexpr bool kMonochrome = true;

// Walks a CP932 text character by character (a lead byte before the end is a
// character on its own, never read past).
template <typename F>
void ForEachChar(const char* text, F&& f) {
    for (const char* p = text; *p;) {
        size_t n = cp932::CharLength(p);
        uint32_t code = static_cast<unsigned char>(p[0]);
        // The lead byte goes high: bytes 0x82 0xA0 give 0x82A0.
        if (n == 2) code = code * 256 + static_cast<unsigned char>(p[1]);
        f(code);
        p += n;
    }
}

int32_t TextWidth(host::FontFace& face, const char* text) {
    int32_t width = 0;
    ForEachChar(text, [&](uint32_t code) { width += face.Advance(host::Cp932ToUnicode(code)); });
    return width;
}

}  // namespace

int MeasureTextBox(TextFont* font, int antialias, const char* text, RECT* box) {
    if (!font || !text || !box) return 0;
    host::FontFace* face = font->Handle(antialias ? 1 : 0);
    if (!face) return 0;
    int32_t width = TextWidth(*face, text);
    int32_t height = face->EmHeight();
    if (antialias) {
        // Rounds up so a partly filled last pixel stays in the box: 49 sub-pixels need 13 pixels.
        width = (width + 3) / 4;
        height = (height + 3) / 4;
    }
    // Italic widens the box by the face's ascent plus descent, brought back to pixels for the
    // large face. It happens before the rotation, so the extra width is turned with the text.
    if (font->description.italic) width += (face->Ascent() + face->Descent()) / (antialias ? 4 : 1);
    int32_t e = font->description.escapement % 3600;
    // The remainder keeps the sign of the angle: -900 becomes 2700 here and takes the exact case
    // below.
    if (e < 0) e += 3600;
    if (e == 0) {
        *box = RECT{0, 0, width, height};
    } else if (e == 2700) {
        *box = RECT{-height, 0, 0, width};
    } else {
        // Tenths of a degree to radians, pi / 1800.
        const double theta = e * 0.0017453292519943296;
        const double c = std::cos(theta), s = std::sin(theta), w = width, h = height;
        auto t = [](double v) { return static_cast<int32_t>(v); };
        // The quadrant decides which rotated corners bound the box. Coordinates are relative to
        // the text's origin, so left and top can be negative; MakeTextMask negates them to place
        // the pen.
        if (e < 900)
            *box = RECT{0, t(-s * w), t(s * h + c * w), t(c * h)};
        else if (e < 1800)
            *box = RECT{t(c * w), t(c * h - s * w), t(s * h), 0};
        else if (e < 2700)
            *box = RECT{t(s * h + c * w), t(c * h), 0, t(-s * w)};
        else
            *box = RECT{t(s * h), 0, t(c * w), t(c * h - s * w)};
    }
    return 1;
}

int32_t RenderTextCoverage(PixelBuffer& work, TextFont& font, int large, int32_t x, int32_t y, const RECT& clipIn,
                           const char* text, uint8_t ink) {
    host::FontFace* face = font.Handle(large);
    if (!face) return x;
    RECT clip = clipIn;
    // Rows are written through raw pointers below, so the clip must lie inside the buffer whatever
    // the caller gave.
    clip.left = std::max(clip.left, 0);
    clip.top = std::max(clip.top, 0);
    clip.right = std::min(clip.right, work.width);
    clip.bottom = std::min(clip.bottom, work.height);
    const int32_t em = face->EmHeight();
    GlyphCache& cache = GlyphCache::Instance();
    // Opaque background: the cells of the whole run are cleared first, so
    // one glyph's overhang is not erased by the next cell.
    {
        const int32_t cl = std::max(x, clip.left), cr = std::min(x + TextWidth(*face, text), clip.right);
        const int32_t ct = std::max(y, clip.top), cb = std::min(y + em, clip.bottom);
        // Without the cl < cr test a run outside the clip would give memset a negative length,
        // converted to a huge one.
        for (int32_t row = ct; row < cb && cl < cr; ++row) std::memset(work.Row(row) + cl, 0, cr - cl);
    }
    int32_t pen = x;
    ForEachChar(text, [&](uint32_t code) {
        const char32_t ch = host::Cp932ToUnicode(code);
        const int32_t advance = face->Advance(ch);
        // Used only until the next character's Get, which may empty the cache or reuse its scratch
        // image.
        const host::GlyphImage& g = cache.Get(*face, font.description.faceName, em, kMonochrome, ch);
        const int32_t gx = pen + g.left, gy = y + g.top;
        const int32_t x0 = std::max(gx, clip.left), x1 = std::min(gx + g.width, clip.right);
        const int32_t y0 = std::max(gy, clip.top), y1 = std::min(gy + g.height, clip.bottom);
        for (int32_t row = y0; row < y1; ++row) {
            uint8_t* dst = work.Row(row);
            // Shifted back by gx so that src and dst share the column index: with gx = 5, column 5
            // reads the first byte of the glyph's row.
            const uint8_t* src = g.coverage.data() + static_cast<size_t>(row - gy) * g.width - gx;
            for (int32_t col = x0; col < x1; ++col) {
                const unsigned c = src[col];
                if (!c) continue;
                // Scales with rounding: coverage 128 at ink 15 gives (1920 + 127) / 255 = 8.
                const uint8_t v = c >= 255 ? ink : static_cast<uint8_t>((c * ink + 127) / 255);
                // Overlapping glyphs keep the larger value instead of adding up, so no pixel
                // exceeds ink.
                if (v > dst[col]) dst[col] = v;
            }
        }
        pen += advance;
    });
    return pen;
}

void DownsampleCoverage(uint8_t* top, ptrdiff_t stride, int32_t w, int32_t h) {
    for (int32_t k = 0; k < h; ++k) {
        // Working in place is sound because output (i, k) is written after its block at (4i, 4k)
        // is read, and later blocks lie further on.
        uint8_t* out = top + static_cast<ptrdiff_t>(k) * stride;
        const uint8_t* r0 = top + static_cast<ptrdiff_t>(4 * k) * stride;
        const uint8_t* r1 = r0 + stride;
        const uint8_t* r2 = r1 + stride;
        const uint8_t* r3 = r2 + stride;
        for (int32_t i = 0; i < w; ++i) {
            const int32_t c = 4 * i;
            // The sum wraps in 8 bits, as the reduction's arithmetic does.
            uint8_t s = static_cast<uint8_t>(r0[c] + r0[c + 1] + r0[c + 2] + r0[c + 3] + r1[c] + r1[c + 1] + r1[c + 2] +
                                             r1[c + 3] + r2[c] + r2[c + 1] + r2[c + 2] + r2[c + 3] + r3[c] + r3[c + 1] +
                                             r3[c + 2] + r3[c + 3]);
            // Fills the low three bits from the higher ones: eight sub-pixels of 15 sum to 120,
            // and 120 | 7 gives 127.
            out[i] = static_cast<uint8_t>(s | ((s >> 3) & 7));
        }
    }
}

int MakeTextMask(TextFont* font, int antialias, int32_t x, int32_t y, const RECT* clip, const char* text,
                 const PixelBuffer** mask, RECT* dstRect, RECT* srcRect) {
    *mask = nullptr;
    if (!font) return 0;
    RECT box;
    if (!MeasureTextBox(font, antialias, text, &box)) return 0;
    const int32_t w = box.right - box.left, h = box.bottom - box.top;
    // An empty box is a success with a null mask, unlike the 0 of a missing font or face.
    if (w <= 0 || h <= 0) return 1;
    *dstRect = RECT{x, y, x + w, y + h};
    *srcRect = RECT{0, 0, w, h};
    // The clip narrows only the rectangles. The mask is still made for the whole box, so a kept
    // one serves under another clip.
    if (clip && !ClipBlitRects(dstRect, srcRect, clip, nullptr)) return 1;
    host::FontFace* face = font->Handle(antialias ? 1 : 0);
    if (!face) return 0;
    // One character alone (every glyph copy of typed text) is drawn from its
    // finished mask once it has been made.
    GlyphCache& cache = GlyphCache::Instance();
    const size_t length = cp932::CharLength(text);
    const bool single = text[length] == '\0';
    uint32_t code = static_cast<unsigned char>(text[0]);
    if (length == 2) code = code * 256 + static_cast<unsigned char>(text[1]);
    const char* faceName = font->description.faceName;
    const int32_t em = face->EmHeight();
    if (single) {
        const PixelBuffer* kept = cache.FindMask(faceName, em, antialias != 0, code);
        // Italic changes the box but is not in the key, so a kept mask of another size is passed
        // over and later replaced.
        if (kept && kept->width == w && kept->height == h) {
            *mask = kept;
            return 1;
        }
    }
    const int32_t scale = antialias ? 4 : 1;
    PixelBuffer* work = GraphicsEnv::Instance()->WorkSurface(w * scale, h * scale);
    if (!work) return 0;
    // Everything that is reduced or drawn is cleared, so pixels of an earlier
    // text never reach this one (nor overflow the 4x4 sums).
    for (int32_t row = 0; row < h * scale; ++row) std::memset(work->Row(row), 0, static_cast<size_t>(w * scale));
    const RECT area{0, 0, w * scale, h * scale};
    if (antialias) {
        // Ink 15 is the largest that fits the reduction: 16 x 15 = 240, while 16 x 16 = 256 would
        // wrap to 0.
        RenderTextCoverage(*work, *font, 1, -4 * box.left, -4 * box.top, area, text, 15);
        DownsampleCoverage(work->top, work->stride, w, h);
    } else {
        RenderTextCoverage(*work, *font, 0, -box.left, -box.top, area, text, 255);
    }
    // Stored after the reduction, when the top-left w x h holds the finished mask.
    if (single) cache.StoreMask(faceName, em, antialias != 0, code, *work, w, h);
    *mask = work;
    return 1;
}
