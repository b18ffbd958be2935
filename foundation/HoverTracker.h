#pragma once
#include <cstdint>
#include <functional>

#include "foundation/Rect.h"

// Which of a screen's button rectangles the pointer selects. A rectangle takes
// the selection when the pointer enters it, and takes it back from a keyboard
// selection whenever the pointer moves inside it (InputState.CursorMoved).
struct HoverTracker {
    int32_t hit;       // rectangle found by the last update, -1 none
    int32_t hover;     // rectangle the pointer was last seen entering, -1 none, -2 initially
    int32_t previous;  // current before the last change
    int32_t current;   // the selection, -1 none; callers may set it (keyboard selection)
    int32_t changed;   // 1 when the last update changed current

    HoverTracker() { Reset(); }
    void Reset();

    // Maps a screen point into a node's local space (a transform node's
    // ScreenToLocal); none: the rectangles are in screen coordinates.
    using ToLocalSpace = std::function<void(int32_t& x, int32_t& y)>;

    // Updates with the pointer at (x, y); returns current.
    int32_t Update(const Rect* rects, int32_t count, int32_t x, int32_t y, const ToLocalSpace& toLocal = {});
};
