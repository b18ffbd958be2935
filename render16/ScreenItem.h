#pragma once
#include <cstdint>

#include "draw/raster/Geometry.h"
#include "draw/raster/RectMath.h"
#include "scene/TransformNode.h"

class DirtyRectList;
class Surface16;

// Why a screen item must be drawn again; OR-ed together until its rectangles
// are committed.
struct DirtyBit {
    static constexpr uint32_t Moved = 1;         // the position was set
    static constexpr uint32_t SourcePixels = 8;  // the sprite's source surface has a dirty rectangle
    static constexpr uint32_t Appearance = 16;   // shown or hidden, attached, a new frame
};

// A leaf of the 16-bit renderer that covers a rectangle of the screen. Each
// frame it reports, while dirty, the rectangle it covered at the last commit
// and the one it covers now; closing it reports the first to the main screen.
class ScreenItem : public TransformNode {
public:
    ScreenItem();

    void SetPositionInt(POINT point) override { SetPositionIntVirtual(point); }
    // The new position, then Invalidate (Moved).
    void SetPosition(float x, float y) override;
    // With exactly the shown bit: Invalidate (Appearance), changed or not.
    int SetFlags(int32_t bits, bool on) override;
    // Attached, Closing, CollectDirty (wParam: the target Surface16*, lParam:
    // the DirtyRectList*), CommitDirty and Invalidate (wParam: the bits).
    int HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) override;

    // The empty rectangle at the position truncated to integers.
    virtual void GetPositionRect(RECT& out);
    // The rectangle the item covers now; the base leaves `out` alone.
    virtual void ComputeBounds(Surface16* target, RECT& out);
    virtual void Invalidate(uint32_t bits) { dirty |= bits; }

    uint32_t dirty = 0;       // DirtyBit bits since the last commit
    RECT drawn = kEmptyRect;  // covered at the last commit
    RECT next = kEmptyRect;   // computed by the current collect

protected:
    // Adds a changed rectangle of the item to the list.
    virtual void AddChanged(DirtyRectList* list, const RECT& rect);
    // The collect of both items and sprites: the old rectangle, the bounds
    // under the parents' placement, the new rectangle.
    void CollectDirty(Surface16* target, DirtyRectList* list);
};
