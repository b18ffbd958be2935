#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/HostRect.h"

namespace host {

// A 32-bit picture for a preview control, drawn with the few brush and
// stretch operations the dialogs use. Pixels are 0xAARRGGBB words (in memory
// B, G, R, A, as the frames are), rows from top to bottom.
class DialogPicture {
public:
    DialogPicture() = default;
    DialogPicture(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ <= 0 || height_ <= 0; }
    uint32_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + x]; }
    const uint32_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }

    // A colour from its channels, opaque.
    static constexpr uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
        return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
    }

    // Fills the rectangle (clipped to the picture) with a colour.
    void Fill(const HostRect& r, uint32_t colour);
    void Fill(uint32_t colour) { Fill({0, 0, width_, height_}, colour); }
    // A one-pixel frame just inside the rectangle.
    void Frame(const HostRect& r, uint32_t colour);
    void Frame(uint32_t colour) { Frame({0, 0, width_, height_}, colour); }
    // Stretches a 32-bit picture (rows of B, G, R, A; a negative stride walks
    // a bottom-up picture from its top row) over the whole picture, each
    // pixel taking the source pixel its position falls on.
    void Stretch(const uint8_t* pixels, int width, int height, ptrdiff_t stride);

private:
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
};

}  // namespace host
