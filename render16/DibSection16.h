#pragma once
#include <cstdint>
#include <memory>

#include "draw/surface/BitmapInfo.h"
#include "draw/surface/DibView.h"

// A 16-bit device-independent bitmap with its own pixel memory: the header
// that describes it and, as its drawing context, a use-counted view of it.
// Rows are padded to 4 bytes; a positive height in Create stores them bottom
// row first, a negative one top row first.
class DibSection16 {
public:
    DibSection16();
    virtual ~DibSection16();
    DibSection16(const DibSection16&) = delete;
    DibSection16& operator=(const DibSection16&) = delete;

    // Makes zeroed width x |height| pixels of 16 bits (depth is not read),
    // freeing any made before; an open context goes on with the new pixels.
    // 1 on success; 0, with no header, pixels or context, when a side is
    // outside 1..kMaxPictureSide or the memory cannot be had.
    virtual int Create(int32_t width, int32_t height, int32_t depth);
    // The context: the first call opens a view of the pixels, every call
    // counts one use. Null without pixels.
    virtual DibView* GetDC();
    // One use less; the view closes when none remain. Returns the uses left.
    virtual int ReleaseDC();

    // biWidth; 0 without a header.
    int32_t Width() const;
    // |biHeight|; 0 without a header.
    int32_t Height() const;
    // Bytes from a row to the row below it on the screen: the padded row
    // length, negative for bottom-up rows; 0 without a header.
    int32_t Pitch() const;
    // The pixel at column x of row y counted from the top, in either row
    // order; null without pixels. x and y are not checked.
    uint16_t* PixelAddress(int32_t x, int32_t y) const;

    const BITMAPINFOHEADER* Header() const { return header_ ? &header_->bmiHeader : nullptr; }
    uint8_t* Bits() const { return bits_.get(); }
    bool HasPixels() const { return bits_ != nullptr; }
    int32_t DcUses() const { return dcUses_; }

private:
    void Free();

    std::unique_ptr<BITMAPINFO> header_;
    std::unique_ptr<uint8_t[]> bits_;
    size_t bitsSize_ = 0;
    DibView view_;
    int32_t dcUses_ = 0;
};
