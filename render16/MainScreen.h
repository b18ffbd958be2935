#pragma once
#include <cstdint>
#include <memory>

#include "host/Display.h"
#include "render16/DirtyRectList.h"
#include "render16/ScreenGroup.h"
#include "render16/ScreenSprite.h"
#include "render16/Surface16.h"

class DibView;

// The root of the 16-bit renderer: a screen group that is at the same time
// its own back buffer. A frame (Draw) collects the rectangles that changed,
// clears each in the back buffer and draws the tree again clipped to it,
// draws the optional software cursor on top, and copies what changed to the
// window. Frame skipping clears the collected rectangles without drawing or
// presenting; the rectangles and everything drawn meanwhile stay pending
// until a frame presents them.
//
// Being both a node and a surface it has one lifetime for both: Release is
// also the node's Destroy.
//
// The window is reached through its frame surface, the client area's 32-bit
// image: the back buffer is converted into it strip by strip. There is no
// separate primary surface here, so presentToPrimary presents to the same
// frame surface as 0 does.
//
// TransformGroup and the surface both name a Width and a Height: say
// Surface16::Width () for the back buffer's.
class MainScreen : public ScreenGroup, public Surface16 {
public:
    // With a cursor surface the main screen draws a software cursor (flagged
    // pixels of the cursor picture are not drawn) and NoSoftwareCursor is 0;
    // without one it is 1. The back buffer is made afterwards with Init.
    MainScreen(Surface16* cursorSurface, const SpriteFrame* cursorFrame);
    ~MainScreen() override;

    // While other references remain: leaves the parent (closing the node)
    // and returns the count left; otherwise closes and deletes, returning 0.
    int Release() override;
    int Destroy() override { return Release(); }

    // AddDirtyRect (wParam: RECT*) adds to the list; PaintWindow (wParam:
    // RECT* of the client area, lParam: the host::WindowId) copies that part
    // of the back buffer to the window. The rest goes to ScreenGroup.
    int HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) override;
    // One frame of the renderer; the context gives the display device.
    void Draw(DrawContext* context) override;

    Surface16* cursorSurface;
    NodeOwner<ScreenSprite> cursor;  // the software cursor, not a child of any node
    int32_t lastCursorX = 0;         // the input cursor when the cursor pass last ran
    int32_t lastCursorY = 0;
    std::unique_ptr<DirtyRectList> list;
    int32_t listMode = 0;             // the mode of every reset of the list
    int32_t presentToPrimary = 0;     // presents to the frame surface either way
    int32_t skipReload = 0;           // frames to skip after each drawn frame
    int32_t skipCountdown = 0;        // frames still to skip
    RECT cursorPresent = kEmptyRect;  // what the cursor pass changed since the last present

private:
    struct Strip;

    // Fills the entry black (bit 15 set), clips to it and, with children,
    // draws the tree in it.
    void RedrawEntry(const RECT& entry, DrawContext* context, bool children);
    // The pointer moved, or the cursor has changes of its own.
    bool CursorChanged() const;
    void CursorPass(DrawContext* context);
    // Copies the rectangles, cut to the back buffer and the client area, to
    // the window. False when the window or the back buffer's context could
    // not be had or the window cannot be painted now.
    bool CopyToWindow(host::WindowId window, const RECT* rects, int count);
    void CopyRect(host::FrameSurface& frame, const DibView& pixels, const RECT& rect);

    std::unique_ptr<DirtyRectList> cursorList_;  // the cursor pass's own, so that it resets nothing pending
    std::unique_ptr<Strip> strip_;
};

// The main window's paint hook: PaintWindow with the rectangle.
void PaintMainScreen(MainScreen* screen, const host::HostRect& rect, host::WindowId window);
