/*
 * Keeps a 16-bit bitmap as parts that must agree: the header, the pixels and a view attached to
 * both. Create builds the header and pixels, GetDC and ReleaseDC open and close the view by use
 * count, and PixelAddress relies on the sign of Pitch to find a row in either row order.
 */
#include "render16/DibSection16.h"

#include <new>
#include <utility>

namespace {

constexpr uint16_t kBitsPerPixel = 16;

}  // namespace

DibSection16::DibSection16() = default;

DibSection16::~DibSection16() = default;

void DibSection16::Free() {
    // A context still open would point at the pixels that go.
    view_.Detach();
    dcUses_ = 0;
    bits_.reset();
    bitsSize_ = 0;
    header_.reset();
}

int DibSection16::Create(int32_t width, int32_t height, int32_t depth) {
    // Saved first, because Free sets the count to 0.
    const int32_t uses = dcUses_;
    Free();
    // The range test comes before the sign is dropped, so negating the height below cannot
    // overflow.
    if (width < 1 || width > kMaxPictureSide || height == 0 || height < -kMaxPictureSide || height > kMaxPictureSide)
        return 0;
    const size_t rowBytes = DibRowBytes(width, kBitsPerPixel);
    const size_t rows = static_cast<size_t>(height < 0 ? -height : height);
    std::unique_ptr<BITMAPINFO> header(new (std::nothrow) BITMAPINFO{});
    std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[rowBytes * rows]());
    // No member is set until both allocations are there, so a failure leaves the object empty.
    if (!header || !bits) return 0;
    BITMAPINFOHEADER& h = header->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = kBitsPerPixel;
    h.biCompression = BI_RGB;
    header_ = std::move(header);
    bits_ = std::move(bits);
    bitsSize_ = rowBytes * rows;
    // An open context goes on with the new pixels.
    if (uses > 0 && view_.Attach(header_.get(), sizeof(BITMAPINFOHEADER), bits_.get(), bitsSize_)) dcUses_ = uses;
    return 1;
}

DibView* DibSection16::GetDC() {
    if (dcUses_ > 0) {
        ++dcUses_;
        return &view_;
    }
    if (!bits_ || !view_.Attach(header_.get(), sizeof(BITMAPINFOHEADER), bits_.get(), bitsSize_)) return nullptr;
    dcUses_ = 1;
    return &view_;
}

int DibSection16::ReleaseDC() {
    if (dcUses_ > 0 && --dcUses_ == 0) view_.Detach();
    return dcUses_;
}

int32_t DibSection16::Width() const {
    return header_ ? header_->bmiHeader.biWidth : 0;
}

int32_t DibSection16::Height() const {
    if (!header_) return 0;
    const int32_t h = header_->bmiHeader.biHeight;
    return h < 0 ? -h : h;
}

int32_t DibSection16::Pitch() const {
    if (!header_) return 0;
    const int32_t rowBytes = static_cast<int32_t>(DibRowBytes(Width(), kBitsPerPixel));
    return header_->bmiHeader.biHeight >= 0 ? -rowBytes : rowBytes;
}

uint16_t* DibSection16::PixelAddress(int32_t x, int32_t y) const {
    if (!bits_) return nullptr;
    const ptrdiff_t pitch = Pitch();
    // Width 3 pads 6 bytes to 8, so in a bottom-up bitmap of height 2 the top row y = 0 starts at
    // (2 - 1 - 0) * 8 = 8 and y = 1 at 0.
    const ptrdiff_t row = pitch > 0 ? y * pitch : (ptrdiff_t{Height()} - 1 - y) * -pitch;
    return reinterpret_cast<uint16_t*>(bits_.get() + row + ptrdiff_t{2} * x);
}
