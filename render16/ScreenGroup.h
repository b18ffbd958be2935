#pragma once
#include <cstdint>

#include "scene/TransformGroup.h"

// A transform group of the 16-bit renderer: moving, showing or hiding it
// invalidates every screen item below it, the dirty-rectangle messages pass
// down to its children under its placement, and rectangles that closing
// items report climb through it to the main screen.
class ScreenGroup : public TransformGroup {
public:
    ScreenGroup();

    void SetPositionInt(POINT point) override { SetPositionIntVirtual(point); }
    // The new position, then Invalidate (Moved) to every child.
    void SetPosition(float x, float y) override;
    // With exactly the shown bit: Invalidate (Appearance) to every child,
    // changed or not.
    int SetFlags(int32_t bits, bool on) override;
    // CollectDirty (under the group's placement, shown or not), CommitDirty
    // and Invalidate go to every child first to last; AddDirtyRect goes to the
    // parent. The rest goes to TransformGroup.
    int HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) override;

private:
    void SendToChildren(NodeMessage message, intptr_t wParam, intptr_t lParam);
};
