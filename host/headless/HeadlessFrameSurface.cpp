/*
 * Holds the window's picture as 32-bit pixels in memory and logs which parts each paint touched. A
 * paint runs from BeginPaint through CopyPixels or PixelsDrawn to EndPaint, with pending_ growing
 * to the bounding box of the rectangles noted on the way. Both drawing calls are cut to the image
 * first, so the records never reach outside it.
 */
#include "host/headless/HeadlessFrameSurface.h"

#include <algorithm>
#include <cstring>

namespace host {

HeadlessFrameSurface::HeadlessFrameSurface(int32_t width, int32_t height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), image_(static_cast<size_t>(width_) * height_, 0) {}

bool HeadlessFrameSurface::SetListener(FrameSurfaceListener* listener) {
    // A second listener is refused until the first is detached with null; setting the same one
    // again is fine.
    if (listener && listener_ && listener_ != listener) return false;
    listener_ = listener;
    return true;
}

bool HeadlessFrameSurface::BeginPaint() {
    if (!paintAllowed) return false;
    painting_ = true;
    pending_ = HostRect{0, 0, 0, 0};
    ++paints;
    return true;
}

// For an 800x600 image, x = -10 and w = 30 leave columns 0 to 20, the right edge being exclusive.
bool HeadlessFrameSurface::Cut(int32_t x, int32_t y, int32_t w, int32_t h, HostRect* out) const {
    *out = HostRect{std::max(x, 0), std::max(y, 0), std::min(x + w, width_), std::min(y + h, height_)};
    return out->left < out->right && out->top < out->bottom;
}

void HeadlessFrameSurface::Note(const HostRect& r) {
    copies.push_back(r);
    // An empty pending_ must be replaced, not joined, or its zero corner would stretch the union
    // to the origin.
    if (pending_.right <= pending_.left) {
        pending_ = r;
    } else {
        pending_ = HostRect{std::min(pending_.left, r.left), std::min(pending_.top, r.top),
                            std::max(pending_.right, r.right), std::max(pending_.bottom, r.bottom)};
    }
}

void HeadlessFrameSurface::CopyPixels(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* pixels,
                                      ptrdiff_t stride) {
    HostRect r;
    if (!Cut(x, y, w, h, &r)) return;
    for (int32_t row = r.top; row < r.bottom; ++row) {
        // Skips the source rows and pixels that were cut off: with x = -3 the copy starts 12 bytes
        // into each row.
        const uint8_t* src = pixels + static_cast<ptrdiff_t>(row - y) * stride + 4 * static_cast<ptrdiff_t>(r.left - x);
        std::memcpy(&image_[static_cast<size_t>(row) * width_ + r.left], src,
                    4 * static_cast<size_t>(r.right - r.left));
    }
    Note(r);
}

FramePixels HeadlessFrameSurface::Pixels() {
    if (image_.empty()) return {};
    return FramePixels{reinterpret_cast<uint8_t*>(image_.data()), static_cast<ptrdiff_t>(width_) * 4, width_, height_};
}

void HeadlessFrameSurface::PixelsDrawn(int32_t x, int32_t y, int32_t w, int32_t h) {
    HostRect r;
    if (!Cut(x, y, w, h, &r)) return;
    ++drawnInPlace;
    Note(r);
}

void HeadlessFrameSurface::EndPaint() {
    // A paint that touched nothing adds no entry to redraws.
    if (painting_ && pending_.right > pending_.left) redraws.push_back(pending_);
    painting_ = false;
}

bool HeadlessFrameSurface::SetCursorPos(int32_t x, int32_t y) {
    cursorX = x;
    cursorY = y;
    return true;
}

void HeadlessFrameSurface::Resize(int32_t width, int32_t height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // The image has its new size before the listener is told, so the listener can already draw
    // into it. Pointers from an earlier Pixels call may be invalid now.
    image_.assign(static_cast<size_t>(width_) * height_, 0);
    if (listener_) listener_->OnFrameSize(width_, height_);
}

void HeadlessFrameSurface::Destroy() {
    if (listener_) listener_->OnFrameDestroyed();
}

}  // namespace host
