/*
 * Allocates zeroed pixels for a display surface and withholds them from Lock between MarkLost and
 * Restore.
 */
#include "host/DeviceSurface.h"

#include <algorithm>

namespace host {

DeviceSurface::DeviceSurface(int width, int height, int bpp)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), bpp_(bpp) {
    int bytes = (bpp + 7) / 8;
    // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits take 9, so 12.
    pitch_ = (width_ * bytes + 3) & ~3;
    pixels_.assign(static_cast<size_t>(pitch_) * static_cast<size_t>(height_), 0);
}

void DeviceSurface::Restore() {
    if (!lost_) return;
    lost_ = false;
    ++restores;
    std::fill(pixels_.begin(), pixels_.end(), 0);
}

uint8_t* DeviceSurface::Lock() {
    return lost_ ? nullptr : pixels_.data();
}

}  // namespace host
