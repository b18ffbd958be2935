#pragma once
#include <cstddef>
#include <cstdint>

namespace host {

// The backing image's own memory, for a view that draws a repaint straight
// into it: the top row, rows `stride` bytes apart, the size in pixels.
struct FramePixels {
    uint8_t* top = nullptr;
    ptrdiff_t stride = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// What a view that draws into the main window must hear before the window's
// own handling: the client area's new size, and the window going away.
class FrameSurfaceListener {
public:
    virtual ~FrameSurfaceListener() = default;
    virtual void OnFrameSize(int32_t width, int32_t height) = 0;
    virtual void OnFrameDestroyed() = 0;
};

// The main window's client area as the drawing engine shows frames in it: a
// 32-bit backing image (bytes blue, green, red, alpha per pixel) that repainted
// strips are copied or drawn into, and one queued redraw of what a repaint changed.
// The gtk backend shows the image with cairo; the headless one keeps it.
class FrameSurface {
public:
    virtual ~FrameSurface() = default;

    virtual int32_t ClientWidth() const = 0;
    virtual int32_t ClientHeight() const = 0;

    // Binds the one listener; false when a different one is bound already.
    // Null unbinds.
    virtual bool SetListener(FrameSurfaceListener* listener) = 0;
    virtual FrameSurfaceListener* Listener() const = 0;

    // Starts a repaint; false when the window cannot be drawn now.
    virtual bool BeginPaint() = 0;
    // Copies w x h pixels (the top row at `pixels`, rows `stride` bytes apart,
    // negative for bottom-up memory) to (x, y) of the backing image, cut to it.
    virtual void CopyPixels(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* pixels, ptrdiff_t stride) = 0;
    // During a repaint, the backing image to draw into in place rather than
    // copy into (null `top` when the backend keeps none); every rectangle drawn
    // so is reported with PixelsDrawn.
    virtual FramePixels Pixels() { return {}; }
    // A rectangle drawn into Pixels, cut to the image like a copy and redrawn with the copies.
    virtual void PixelsDrawn(int32_t x, int32_t y, int32_t w, int32_t h) {}
    // Ends the repaint: queues one redraw of the union of what was copied or drawn.
    virtual void EndPaint() = 0;

    // Moves the pointer to a client position; false when it cannot.
    virtual bool SetCursorPos(int32_t x, int32_t y) = 0;
};

}  // namespace host
