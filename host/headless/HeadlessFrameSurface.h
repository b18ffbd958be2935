#pragma once
#include <vector>

#include "host/FrameSurface.h"
#include "host/HostRect.h"

namespace host {

// A frame surface without a display: it keeps the backing image and records
// every repaint, for tests and batch runs.
class HeadlessFrameSurface : public FrameSurface {
public:
    HeadlessFrameSurface(int32_t width, int32_t height);

    int32_t ClientWidth() const override { return width_; }
    int32_t ClientHeight() const override { return height_; }
    bool SetListener(FrameSurfaceListener* listener) override;
    FrameSurfaceListener* Listener() const override { return listener_; }
    bool BeginPaint() override;
    void CopyPixels(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* pixels, ptrdiff_t stride) override;
    FramePixels Pixels() override;
    void PixelsDrawn(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void EndPaint() override;
    bool SetCursorPos(int32_t x, int32_t y) override;

    // The window's size changes (the image is cleared to 0) and the listener hears it.
    void Resize(int32_t width, int32_t height);
    // The window goes away: the listener hears it first.
    void Destroy();

    // 0xAARRGGBB of a pixel of the backing image.
    uint32_t Pixel(int32_t x, int32_t y) const { return image_[static_cast<size_t>(y) * width_ + x]; }
    const std::vector<uint32_t>& Image() const { return image_; }

    bool paintAllowed = true;       // BeginPaint fails when false
    std::vector<HostRect> copies;   // every CopyPixels and PixelsDrawn, cut to the image
    int32_t drawnInPlace = 0;       // of those, the PixelsDrawn
    std::vector<HostRect> redraws;  // the union queued by each EndPaint that copied anything
    int32_t paints = 0;             // BeginPaint calls that succeeded
    int32_t cursorX = 0, cursorY = 0;

private:
    // Cuts the rectangle to the image; false when nothing is left.
    bool Cut(int32_t x, int32_t y, int32_t w, int32_t h, HostRect* out) const;
    // Records a rectangle that reached the image for the next redraw.
    void Note(const HostRect& r);

    int32_t width_;
    int32_t height_;
    std::vector<uint32_t> image_;
    FrameSurfaceListener* listener_ = nullptr;
    HostRect pending_{0, 0, 0, 0};
    bool painting_ = false;
};

}  // namespace host
