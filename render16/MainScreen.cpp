/*
 * Runs a frame of the 16-bit renderer from collected rectangles to window pixels. Draw has the
 * tree report its changes into the list, redraws each entry through RedrawEntry, lets CursorPass
 * do the same for the cursor with a list of its own, and hands the united areas to CopyToWindow.
 * Window paint messages enter at CopyToWindow directly and redraw nothing. The order within a
 * frame matters: changes are collected before they are committed, and the pending areas are
 * emptied only after a copy succeeded.
 */
#include "render16/MainScreen.h"

#include <algorithm>

#include "draw/surface/DibView.h"
#include "foundation/ACT.h"
#include "foundation/InputState.h"
#include "platform/DirectDrawManager.h"
#include "platform/Window.h"
#include "render16/DrawContext.h"

namespace {

constexpr int32_t kListEntries = 500;
// The cursor pass adds the cursor's old and new rectangles.
constexpr int32_t kCursorListEntries = 2;
// Rows of the back buffer converted to 32 bits at a time on the way to the window.
constexpr int32_t kStripRows = 16;
constexpr uint16_t kStripBits = 32;
// Task slot 4 may draw into the back buffer after the tree.
constexpr int kDrawSlot = 4;

}  // namespace

// A 32-bit top-down strip as wide as the back buffer: the form the window's
// frame surface takes pixels in.
struct MainScreen::Strip {
    BITMAPINFO info{};
    std::unique_ptr<uint32_t[]> pixels;
    DibView view;

    // True when the strip is (made) wide enough.
    bool Fit(int32_t width) {
        // The strip only grows: a narrower back buffer reuses the wider one, and CopyRect fills
        // just the columns it needs.
        if (view.Attached() && view.Width() >= width) return true;
        // The view points into the old pixels, so it lets go before they are replaced.
        view.Detach();
        const size_t count = static_cast<size_t>(width) * kStripRows;
        pixels.reset(new uint32_t[count]);
        BITMAPINFOHEADER& h = info.bmiHeader;
        h.biSize = sizeof(BITMAPINFOHEADER);
        h.biWidth = width;
        h.biHeight = -kStripRows;
        h.biPlanes = 1;
        h.biBitCount = kStripBits;
        h.biCompression = BI_RGB;
        return view.Attach(&info, sizeof(BITMAPINFOHEADER), pixels.get(), count * sizeof(uint32_t)) != 0;
    }
};

MainScreen::MainScreen(Surface16* cursorPicture, const SpriteFrame* cursorFrame)
    : cursorSurface(cursorPicture),
      list(std::make_unique<DirtyRectList>(kListEntries)),
      cursorList_(std::make_unique<DirtyRectList>(kCursorListEntries)),
      strip_(std::make_unique<Strip>()) {
    if (cursorSurface) {
        cursor.reset(new ScreenSprite(cursorSurface, cursorFrame, 0));
        cursor->blit.flags = BlitFlags(PixelOp::Copy, FlagMode::FromSource, KeyMode::SkipFlagged);
        NoSoftwareCursor = 0;
    } else {
        NoSoftwareCursor = 1;
    }
    Pivot = {0, 0, 0};
    ScreenGroup::SetPosition(0, 0);
}

MainScreen::~MainScreen() = default;

int MainScreen::Release() {
    if (refCount > 1) {
        Close();
        return --refCount;
    }
    // Qualified on purpose: the Destroy of this class calls Release, so a virtual call here would
    // recurse without end.
    return SceneNode::Destroy();
}

int MainScreen::HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) {
    switch (message) {
        case NodeMessage::AddDirtyRect:
            if (wParam) list->Add(*reinterpret_cast<const RECT*>(wParam));
            return 1;
        case NodeMessage::PaintWindow:
            if (wParam) CopyToWindow(static_cast<host::WindowId>(lParam), reinterpret_cast<const RECT*>(wParam), 1);
            return 1;
        default:
            return ScreenGroup::HandleMessage(message, wParam, lParam);
    }
}

void MainScreen::RedrawEntry(const RECT& entry, DrawContext* context, bool children) {
    Fill(&entry, 0, 0);
    // The clip outlasts this call; Draw empties it at the end of a drawn frame.
    clip = entry;
    if (children) TransformGroup::Draw(context);
}

// Reads cursor without a null test, so the caller must have made sure that there is one.
bool MainScreen::CursorChanged() const {
    if (InputState.CursorX != lastCursorX || InputState.CursorY != lastCursorY) return true;
    // A new shape, a changed picture, or a cursor never drawn yet must show
    // without waiting for the pointer to move.
    return cursor->dirty != 0 || (cursor->surface && !RectEmpty(cursor->surface->dirty));
}

void MainScreen::CursorPass(DrawContext* context) {
    // In mode 0 the cursor's old and new places merge into one union; in other modes they can stay
    // two entries, and the area between them is not redrawn.
    cursorList_->Reset(listMode);
    cursor->ScreenItem::SetPosition(static_cast<float>(InputState.CursorX), static_cast<float>(InputState.CursorY));
    // Marked as moved even when the pointer stood still, because the pass also runs after tree
    // redraws that may have painted over the cursor.
    cursor->Invalidate(DirtyBit::Moved);
    // The cast to Surface16* must come before the one to an integer: with two base classes the
    // surface part can lie at another address than this, and an integer carries no type to correct
    // it.
    cursor->HandleMessage(NodeMessage::CollectDirty, reinterpret_cast<intptr_t>(static_cast<Surface16*>(this)),
                          reinterpret_cast<intptr_t>(cursorList_.get()));
    for (int32_t i = 0; i < cursorList_->count; ++i) {
        RECT& entry = cursorList_->rects[i];
        entry = RectIntersect(entry, bounds);
        if (RectEmpty(entry)) continue;
        RedrawEntry(entry, context, true);
        // Added to what is there already, since earlier cursor passes may not have been presented
        // yet.
        cursorPresent = RectUnion(cursorPresent, entry);
    }
    cursor->Draw(context);
    cursor->HandleMessage(NodeMessage::CommitDirty, 0, 0);
    lastCursorX = InputState.CursorX;
    lastCursorY = InputState.CursorY;
}

void MainScreen::Draw(DrawContext* context) {
    // Works on a copy so that the caller's context keeps its own target. A null context leaves the
    // device null, and the frame is then drawn but not presented.
    DrawContext frame = context ? *context : DrawContext{};
    frame.target = this;
    RECT present = kEmptyRect;
    bool redrawn = false;
    const bool drawing = skipCountdown == 0;

    HandleMessage(NodeMessage::CollectDirty, reinterpret_cast<intptr_t>(static_cast<Surface16*>(this)),
                  reinterpret_cast<intptr_t>(list.get()));
    for (int32_t i = 0; i < list->count; ++i) {
        RECT& entry = list->rects[i];
        entry = RectIntersect(entry, bounds);
        if (RectEmpty(entry)) continue;
        RedrawEntry(entry, &frame, drawing);
        present = RectUnion(present, entry);
        redrawn = true;
    }

    // The test of cursor has to precede CursorChanged. A redrawn entry is reason enough for the
    // pass, as its fill may have wiped the cursor.
    if (NoSoftwareCursor == 0 && cursor && (redrawn || CursorChanged())) CursorPass(&frame);

    // A skipped frame neither commits nor resets, so its rectangles are still in the list when the
    // next drawn frame clears and redraws them.
    if (drawing) {
        HandleMessage(NodeMessage::CommitDirty, 0, 0);
        list->Reset(listMode);
        clip = kEmptyRect;
    }

    RunActSlots(kDrawSlot, kDrawSlot);
    // Read after the slot tasks, so that an area they add to dirty goes out with this frame.
    present = RectUnion(present, dirty);

    // What is not presented now stays pending: a skipped frame, a device that
    // does not present, or a window that cannot be painted keep it for the
    // next frame that presents.
    if (drawing && frame.device && frame.device->presentEnabled) {
        const RECT rects[2] = {present, cursorPresent};
        if (CopyToWindow(frame.device->hwnd, rects, 2)) {
            dirty = kEmptyRect;
            cursorPresent = kEmptyRect;
        }
    }

    // With skipReload 2 a drawn frame sets the countdown to 2, the next two frames take it to 1
    // and 0, and the one after draws: one frame in three.
    skipCountdown = drawing ? skipReload : skipCountdown - 1;
}

bool MainScreen::CopyToWindow(host::WindowId window, const RECT* rects, int count) {
    int32_t pending = 0;
    for (int i = 0; i < count; ++i) pending += RectEmpty(rects[i]) ? 0 : 1;
    // Nothing to copy counts as success, and the window is not even looked up.
    if (pending == 0) return true;
    host::FrameSurface* frame = host::GetDisplay().Frame(window);
    if (!frame) return false;
    DibView* pixels = GetDC();
    if (!pixels) return false;
    // Fit is tried first, so a strip that cannot be had leaves no BeginPaint without its EndPaint.
    const bool painting = strip_->Fit(Surface16::Width()) && frame->BeginPaint();
    if (painting) {
        for (int i = 0; i < count; ++i) CopyRect(*frame, *pixels, rects[i]);
        frame->EndPaint();
    }
    // Balances GetDC whether or not anything was painted.
    ReleaseDC();
    return painting;
}

void MainScreen::CopyRect(host::FrameSurface& frame, const DibView& pixels, const RECT& rect) {
    const RECT client{0, 0, frame.ClientWidth(), frame.ClientHeight()};
    const RECT r = RectIntersect(RectIntersect(rect, bounds), client);
    if (RectEmpty(r)) return;
    DibView& strip = strip_->view;
    // Rows 10 to 45 go in strips of 10 to 26, 26 to 42 and a last one of 42 to 45, where the
    // minimum cuts 16 rows to 3.
    for (int32_t top = r.top; top < r.bottom; top += kStripRows) {
        const RECT rows{r.left, top, r.right, std::min(top + kStripRows, r.bottom)};
        // Each piece is converted to the strip's top left corner, whatever its place on the
        // screen, which is why the copy below reads from TopRow with no column offset.
        strip.ConvertFrom(0, 0, pixels, &rows);
        frame.CopyPixels(rows.left, rows.top, rows.right - rows.left, rows.bottom - rows.top, strip.TopRow(),
                         strip.Stride());
    }
}

void PaintMainScreen(MainScreen* screen, const host::HostRect& rect, host::WindowId window) {
    if (!screen) return;
    // A local may be passed by address here because HandleMessage finishes the copy before it
    // returns and does not keep the pointer.
    RECT r{rect.left, rect.top, rect.right, rect.bottom};
    screen->HandleMessage(NodeMessage::PaintWindow, reinterpret_cast<intptr_t>(&r), static_cast<intptr_t>(window));
}
