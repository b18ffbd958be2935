#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "draw/raster/DrawParams.h"
#include "draw/raster/Geometry.h"

// The memory model every raster operation works on: rows of 8-bit grey or
// 32-bit 0xAARRGGBB pixels reached through the top row and a signed stride
// (negative for bottom-up memory). It does not own the pixels. A surface
// class wraps one of these and hands it to the RasterOps singleton of its bit
// count; the origin and clip belong to the surface's drawing state and are used
// by the clipping helpers below.
struct PixelBuffer {
    uint8_t* top = nullptr;          // first byte of row 0 (the top row)
    ptrdiff_t stride = 0;            // bytes from row y to row y + 1
    int32_t width = 0;               // pixels per row
    int32_t height = 0;              // rows (always positive)
    int32_t bitCount = 0;            // 8 or 32
    uint32_t* colorTable = nullptr;  // 256 entries 0x00RRGGBB for 8 bits, else null
    int32_t originX = 0;             // added to every destination rectangle
    int32_t originY = 0;
    RECT clip{0, 0, 0, 0};  // destination clip, always inside the buffer

    uint8_t* Row(int32_t y) const { return top + static_cast<ptrdiff_t>(y) * stride; }
    uint32_t* Row32(int32_t y) const { return reinterpret_cast<uint32_t*>(Row(y)); }
    uint32_t& Pixel32(int32_t x, int32_t y) const { return Row32(y)[x]; }
    uint8_t& Pixel8(int32_t x, int32_t y) const { return Row(y)[x]; }

    // (0, 0, width, height).
    RECT Bounds() const { return RECT{0, 0, width, height}; }

    // clip = the rectangle cut to the buffer; null = the whole buffer.
    void SetClip(const RECT* rect);

    // Moves the rectangle by the origin and intersects it with the clip.
    // False when nothing remains.
    bool ClipRect(RECT* rect) const;

    // Clips an equal-size pair (destination in this buffer, before the origin
    // is applied). A mirrored source axis pairs the destination's first edge
    // with the source's last row or column; the source comes back normalised.
    bool ClipBlit(RECT* dst, RECT* src, const RECT* srcBounds) const;

    // The same for a stretched pair; fills the 32.32 stepping. The result never
    // samples outside srcBounds.
    bool ClipStretchBlit(RECT* dst, RECT* src, const RECT* srcBounds, StretchStep* step) const;
};

// The 256-entry grey colour table (entry i = blue i, green i, red i, 0).
const uint32_t* GreyColorTable();

// A PixelBuffer that owns its pixels (zeroed, rows 4-byte padded, bottom-up
// like a DIB unless asked otherwise) and, for 8 bits, a copy of the grey table.
class PixelImage {
public:
    PixelImage() = default;
    PixelImage(int32_t width, int32_t height, int32_t bitCount, bool bottomUp = true);
    PixelImage(PixelImage&&) noexcept = default;
    PixelImage& operator=(PixelImage&&) noexcept = default;

    PixelBuffer& Buffer() { return buffer_; }
    const PixelBuffer& Buffer() const { return buffer_; }
    bool Empty() const { return !pixels_; }

private:
    std::unique_ptr<uint8_t[]> pixels_;
    std::unique_ptr<uint32_t[]> colors_;
    PixelBuffer buffer_;
};

// Makes an equal-size pair the same size and clips it against optional
// destination and source clips, with no origin; false when nothing remains.
bool ClipBlitRects(RECT* dst, RECT* src, const RECT* dstClip, const RECT* srcClip);
