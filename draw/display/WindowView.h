#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "draw/display/DisplayRoot.h"
#include "draw/surface/DibSurface.h"
#include "host/FrameSurface.h"

// The context of one repaint of a window view: the window being drawn (given
// by the caller or begun by BeginPaint, which then also ends it), the back
// buffer's drawing context, and the window's backing image as a surface when
// the window lets it be drawn into in place (else null).
struct PaintContext {
    host::FrameSurface* window = nullptr;
    PixelBuffer* backBuffer = nullptr;
    int releaseWindow = 0;
    DibSurface* windowImage = nullptr;
};

// The root of the display tree shown in the main window. It keeps its bounds
// equal to the client area and repaints each dirty block by drawing it into an
// 800 x 32 strip and copying the strip into the window's backing image; a
// background colour is painted under everything. A block that the drawing
// covers entirely (an opaque background or picture under everything else) is
// drawn straight into the backing image when the window allows it, which
// saves the copy and gives the same pixels.
class WindowView : public DisplayRoot, public host::FrameSurfaceListener {
public:
    WindowView();
    ~WindowView() override;

    // A view is always a root: refuses (returns null).
    DisplayNode* SetParent(DisplayNode* parent) override;
    // Paints the background (or, when the view is hidden, the hidden colour).
    int Draw(DibSurface& target, const RECT* visible) override;
    void DrawAfterChildren(DibSurface&, const RECT*) override {}
    int SetTileSize(int32_t w, int32_t h) override;
    int PaintRect(const RECT* rect, PaintContext* context) override;
    int BeginPaint(PaintContext* context) override;
    // Returns the back buffer's remaining uses.
    int EndPaint(PaintContext* context) override;

    // Binds the view to a window: 0 when one is attached already or the window
    // has another listener. Makes the back buffer and takes the client size
    // (which repaints everything at the next frame).
    virtual int Attach(host::FrameSurface* window);
    // Unbinds; returns the window that was attached (or null).
    virtual host::FrameSurface* Detach();
    // Moves the pointer to a client position; 0 without a window.
    virtual int SetCursorPos(int32_t x, int32_t y);

    uint32_t SetBackgroundColor(uint32_t argb);
    uint32_t BackgroundColor() const { return background_; }
    // Repaints what changed (everything with `full`) into `window`, or into
    // the attached window when null. 0 with neither, without a back buffer,
    // or when the window cannot be painted now.
    int RenderFrame(host::FrameSurface* window, int full);
    int CreateBackBuffer();

    host::FrameSurface* Window() const { return window_; }
    DibSurface* BackBuffer() const { return backBuffer_.get(); }

    // Window notifications (before the window's own handling).
    void OnFrameSize(int32_t width, int32_t height) override;
    void OnFrameDestroyed() override;

private:
    // Whether drawing the block replaces every pixel in it, so that nothing
    // that was there before shows.
    bool PaintsOver(const DibSurface& target, const RECT& block) const;
    // Gives the strip what the blocks drawn in place since it was last used
    // would have left in it.
    void CatchUpStrip(const PaintContext& context);

    // White, the window colour of the system's default theme.
    uint32_t background_ = 0xFFFFFFFF;
    uint32_t hiddenColor_ = 0xFF000000;
    std::unique_ptr<DibSurface> backBuffer_;
    DibSurface windowImage_{32};         // over the window's pixels during a repaint
    std::vector<RECT> drawnInPlace_;     // blocks of this repaint not yet in the strip
    std::vector<int32_t> stripColumns_;  // CatchUpStrip: columns of each strip row taken
    host::FrameSurface* window_ = nullptr;
};
