#include "host/headless/HeadlessFrameSurface.h"

#include <algorithm>
#include <cstring>

namespace host {

HeadlessFrameSurface::HeadlessFrameSurface(int32_t width, int32_t height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), image_(static_cast<size_t>(width_) * height_, 0) {}

bool HeadlessFrameSurface::SetListener(FrameSurfaceListener* listener) {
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

void HeadlessFrameSurface::CopyPixels(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* pixels,
                                      ptrdiff_t stride) {
    const int32_t left = std::max(x, 0), top = std::max(y, 0);
    const int32_t right = std::min(x + w, width_), bottom = std::min(y + h, height_);
    if (left >= right || top >= bottom) return;
    for (int32_t row = top; row < bottom; ++row) {
        const uint8_t* src = pixels + static_cast<ptrdiff_t>(row - y) * stride + 4 * static_cast<ptrdiff_t>(left - x);
        std::memcpy(&image_[static_cast<size_t>(row) * width_ + left], src, 4 * static_cast<size_t>(right - left));
    }
    const HostRect r{left, top, right, bottom};
    copies.push_back(r);
    if (pending_.right <= pending_.left) {
        pending_ = r;
    } else {
        pending_ = HostRect{std::min(pending_.left, left), std::min(pending_.top, top), std::max(pending_.right, right),
                            std::max(pending_.bottom, bottom)};
    }
}

void HeadlessFrameSurface::EndPaint() {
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
    image_.assign(static_cast<size_t>(width_) * height_, 0);
    if (listener_) listener_->OnFrameSize(width_, height_);
}

void HeadlessFrameSurface::Destroy() {
    if (listener_) listener_->OnFrameDestroyed();
}

}  // namespace host
