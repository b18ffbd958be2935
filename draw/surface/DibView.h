#pragma once
#include <cstddef>
#include <cstdint>

#include "draw/raster/Geometry.h"
#include "draw/surface/BitmapInfo.h"

// A view of a device-independent bitmap in any of the common layouts (1, 4 and
// 8 bits with a colour table, 16 bits 5-5-5 or by bit fields, 24-bit BGR,
// 32-bit BGRA; top-down or bottom-up) with a uniform top-row pointer and signed
// stride, and the conversion of a rectangle from one view into another.
//
// A view never trusts the header: Attach is told how many bytes the header
// block and the pixels hold and refuses a header whose sizes, colour table or
// rows do not fit them, or whose sides are outside 1..16384.
class DibView {
public:
    DibView() = default;
    ~DibView();
    DibView(const DibView&) = delete;
    DibView& operator=(const DibView&) = delete;

    // Attaches to a packed DIB of `size` bytes: header, colour table, then the
    // pixels. 1 on success, 0 (and detached) when the header is refused.
    int Attach(const BITMAPINFO* info, size_t size);
    // Attaches to a header block of `infoSize` bytes (header and colour table
    // or masks) and pixel rows of `pixelSize` bytes somewhere else.
    int Attach(const BITMAPINFO* info, size_t infoSize, const void* pixels, size_t pixelSize);
    // Forgets the bitmap (freeing the header when the view owns it).
    void Detach();

    // biSize at least 40, BI_RGB or BI_BITFIELDS, a bit count of 1, 4, 8, 16,
    // 24 or 32. The header must be readable.
    static bool IsValidHeader(const BITMAPINFO* info);
    // Entries of the colour table: 1, 4 and 8 bits biClrUsed or 2, 16, 256;
    // 16 and 32 bits biClrUsed, plus 3 masks with BI_BITFIELDS; 24 bits none.
    static uint64_t ColorCount(const BITMAPINFO* info);

    // Copies the source rectangle (null = the whole source) to (x, y) of this
    // view, converting the pixel format; both are cut to their bitmaps. 1 when
    // done or nothing is visible, 0 when the pair of formats has no converter.
    int ConvertFrom(int32_t x, int32_t y, const DibView& source, const RECT* sourceRect);

    bool Attached() const { return header_ != nullptr; }
    BITMAPINFO* Info() const { return header_; }
    const BITMAPINFOHEADER& Header() const { return header_->bmiHeader; }
    uint8_t* TopRow() const { return topRow_; }
    uint8_t* Pixels() const { return pixels_; }
    int32_t Colors() const { return colors_; }
    int32_t Stride() const { return stride_; }
    int32_t Width() const { return header_ ? header_->bmiHeader.biWidth : 0; }
    // Always positive, whichever way the rows are stored.
    int32_t Height() const;
    int32_t BitCount() const { return header_ ? header_->bmiHeader.biBitCount : 0; }
    uint8_t* Row(int32_t y) const { return topRow_ + static_cast<ptrdiff_t>(y) * stride_; }

    // The view frees the header (with std::free) when it is detached or destroyed.
    void SetOwnsHeader(bool owns) { ownsHeader_ = owns ? 1 : 0; }

private:
    BITMAPINFO* header_ = nullptr;
    uint8_t* topRow_ = nullptr;
    uint8_t* pixels_ = nullptr;
    int32_t colors_ = 0;
    int32_t stride_ = 0;
    int32_t ownsHeader_ = 0;
};
