/*
 * Paints the pixel buffer of a preview control. The constructor sizes one row-major array, and
 * every operation writes into it directly. Frame goes through Fill and so shares its clipping,
 * while Stretch overwrites the whole picture.
 */
#include "host/DialogPicture.h"

#include <algorithm>
#include <cstring>

namespace host {

DialogPicture::DialogPicture(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0xFF000000u) {}

void DialogPicture::Fill(const HostRect& r, uint32_t colour) {
    int left = std::max(r.left, 0), top = std::max(r.top, 0);
    int right = std::min(r.right, width_), bottom = std::min(r.bottom, height_);
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
        // A rectangle left of the picture has right below left (right -5, left 0); the larger of
        // the two makes the range empty instead of reversed.
        std::fill(row + left, row + std::max(right, left), colour);
    }
}

void DialogPicture::Frame(const HostRect& r, uint32_t colour) {
    // Without this an empty rectangle would still paint, since each edge below is one pixel thick
    // whatever the size.
    if (r.right <= r.left || r.bottom <= r.top) return;
    Fill({r.left, r.top, r.right, r.top + 1}, colour);
    Fill({r.left, r.bottom - 1, r.right, r.bottom}, colour);
    Fill({r.left, r.top, r.left + 1, r.bottom}, colour);
    Fill({r.right - 1, r.top, r.right, r.bottom}, colour);
}

void DialogPicture::Stretch(const uint8_t* pixels, int width, int height, ptrdiff_t stride) {
    if (!pixels || width <= 0 || height <= 0) return;
    for (int y = 0; y < height_; ++y) {
        // Truncation picks the source row: 4 rows over 8 give 0, 0, 1, 1, 2, 2, 3, 3, never
        // reaching height.
        int sy = static_cast<int>(static_cast<int64_t>(y) * height / height_);
        const uint8_t* src = pixels + static_cast<ptrdiff_t>(sy) * stride;
        uint32_t* row = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
        for (int x = 0; x < width_; ++x) {
            int sx = static_cast<int>(static_cast<int64_t>(x) * width / width_);
            uint32_t p;
            std::memcpy(&p, src + 4 * static_cast<ptrdiff_t>(sx), 4);
            row[x] = p | 0xFF000000u;
        }
    }
}

}  // namespace host
