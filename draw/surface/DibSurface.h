#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "draw/jit/CodeBuffer.h"
#include "draw/raster/DrawParams.h"
#include "draw/raster/Geometry.h"
#include "draw/raster/PixelBuffer.h"
#include "draw/surface/BitmapInfo.h"
#include "draw/surface/DibView.h"

class RasterOps;
class TextFont;

// A picture in memory that the system draws on in software: 8-bit grey (masks,
// rule images, text coverage) or 32-bit ARGB, bottom-up rows padded to 4 bytes
// in the DIB layout, with a drawing origin and a clip that the display tree sets
// around every node it draws. Every drawing call goes through Draw, which picks
// one of the raster operations of the surface's bit count (or the effect
// blitter) from the flags of a DrawParams block.
class DibSurface {
public:
    // 8 bits per pixel, or 32 for any other value. No pixels until Create.
    explicit DibSurface(int32_t bitCount);
    virtual ~DibSurface();
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;

    // Makes the zeroed w x h pixels (the 8-bit grey palette for 8 bits) and sets
    // the clip to the whole surface. 1 on success; 0 when a side is outside
    // 1..16384, the memory cannot be had, or the surface has pixels already.
    virtual int Create(int32_t w, int32_t h);

    // Draws into 32-bit pixels it does not own (a window's backing image: rows
    // `stride` bytes apart from the top row) until the next call; null top
    // leaves it without pixels. 0, changing nothing, for an 8-bit surface, one
    // with pixels of its own, or rows shorter than the width.
    int Borrow(uint8_t* top, ptrdiff_t stride, int32_t w, int32_t h);

    // Creates the surface at the size of a DIB (top-down ones included) and
    // converts its pixels in. The DIB is a header block of `infoSize` bytes
    // with the pixels right after the colour table, or, when `pixels` is
    // given, rows of `pixelSize` bytes there. 0 when the header is refused,
    // creation fails or no converter exists.
    int CreateFromDib(const BITMAPINFO* info, size_t infoSize, const void* pixels = nullptr, size_t pixelSize = 0);
    // Creates the surface at the view's size, converts its pixels and copies
    // its colour table (where both have one).
    int CreateFromView(const DibView& view);
    // Converts a rectangle (null = all) of a DIB to (x, y); 0 for an invalid header.
    int CopyDib(int32_t x, int32_t y, const BITMAPINFO* info, size_t infoSize, const void* pixels, size_t pixelSize,
                const RECT* sourceRect);
    // Converts a rectangle (null = all) of a view to (x, y), clipped to both;
    // 1 when nothing is visible, 0 without a converter.
    int CopyView(int32_t x, int32_t y, const DibView& view, const RECT* sourceRect);
    // Copies the view's colour table into the surface's; 0 when either has more than 8 bits.
    int CopyPalette(const DibView& view);

    // A use-counted drawing context on the pixels: the first call opens it,
    // every call counts one use. Null without pixels.
    PixelBuffer* GetDC();
    // One use less; the context closes when none remain. Returns the uses left
    // (0 when no context is open).
    int ReleaseDC();
    int DcUses() const { return dcUses_; }

    // Draws the source rectangle (null = whole source) of `source` (null = no
    // source: the fill and colour operations) into the destination rectangle
    // (null = whole surface) with the block (null = plain copy). 1 done, 0 not
    // supported.
    int Draw(const RECT* dstRect, DibSurface* source, const RECT* sourceRect, const DrawParams* params);
    // Draw at (x, y) at the source rectangle's size; 0 with neither a source
    // rectangle nor a source.
    int DrawAt(int32_t x, int32_t y, DibSurface* source, const RECT* sourceRect, const DrawParams* params);
    // A plain store of the colour (alpha included) over the rectangle (null = all).
    int Fill(const RECT* rect, uint32_t argb);
    int FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb);

    TextFont* SetFont(TextFont* font);
    TextFont* Font() const { return font_; }
    int SetAntialias(int on);
    int Antialias() const { return antialias_; }
    // The text's box at the surface's font and antialias setting (1, or 0
    // without a font or face).
    int MeasureText(const char* text, RECT* box) const;
    // Renders the text as a coverage mask whose box's top-left lands at (x, y)
    // (plus the origin), cut by clip when given, and draws the mask with the
    // block. 0 without a font, face or work surface; 1 when nothing is left.
    int DrawText(int32_t x, int32_t y, const RECT* clip, const char* text, const DrawParams* params);
    // DrawText compositing the mask in the colour over the destination's alpha.
    int DrawTextColor(int32_t x, int32_t y, const RECT* clip, const char* text, uint32_t argb);

    // The destination clip, cut to the surface; null = the whole surface.
    void SetClip(const RECT* rect) { buffer_.SetClip(rect); }
    const RECT& Clip() const { return buffer_.clip; }
    void SetOrigin(int32_t x, int32_t y) {
        buffer_.originX = x;
        buffer_.originY = y;
    }
    int32_t OriginX() const { return buffer_.originX; }
    int32_t OriginY() const { return buffer_.originY; }

    // The clipping helpers of the raster operations (see PixelBuffer).
    bool ClipRect(RECT* rect) const { return buffer_.ClipRect(rect); }
    bool ClipBlit(RECT* dst, RECT* src, const RECT* srcBounds) const { return buffer_.ClipBlit(dst, src, srcBounds); }
    bool ClipStretchBlit(RECT* dst, RECT* src, const RECT* srcBounds, StretchStep* step) const {
        return buffer_.ClipStretchBlit(dst, src, srcBounds, step);
    }
    // The rectangle, or (0, 0, width, height) for null.
    void ResolveRect(RECT* out, const RECT* rect) const;

    int32_t Width() const { return buffer_.width; }
    int32_t Height() const { return buffer_.height; }
    int32_t BitCount() const { return bitCount_; }
    bool HasPixels() const { return pixels_ != nullptr; }
    PixelBuffer& Buffer() { return buffer_; }
    const PixelBuffer& Buffer() const { return buffer_; }
    const DibView& View() const { return view_; }

    // Replaces the raster operations the surface dispatches to (tests record
    // the dispatch with it); returns the previous ones.
    const RasterOps* SetRasterOps(const RasterOps* ops);
    const RasterOps* Ops() const { return rasterOps_; }
    // Replaces the effect blitter; returns the previous one.
    std::unique_ptr<CodeBuffer> SetEffectBlitter(std::unique_ptr<CodeBuffer> blitter);

private:
    struct AlignedFree {
        void operator()(uint8_t* p) const;
    };

    DibView view_;
    int32_t bitCount_;
    const RasterOps* rasterOps_;
    std::unique_ptr<CodeBuffer> effectBlitter_;
    std::unique_ptr<uint8_t, AlignedFree> pixels_;
    bool dcOpen_ = false;
    int32_t dcUses_ = 0;
    PixelBuffer buffer_;
    TextFont* font_ = nullptr;
    int32_t antialias_ = 0;
};
