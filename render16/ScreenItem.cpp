/*
 * Tracks which screen rectangles an item leaves and enters between frames. Changes collect bits in
 * dirty; CollectDirty then reports drawn, computes next and reports that too, and CommitDirty
 * turns next into drawn. A commit therefore relies on a collect before it.
 */
#include "render16/ScreenItem.h"

#include "render16/DirtyRectList.h"
#include "scene/SceneParent.h"

ScreenItem::ScreenItem() = default;

void ScreenItem::SetPosition(float x, float y) {
    TransformNode::SetPosition(x, y);
    Invalidate(DirtyBit::Moved);
}

int ScreenItem::SetFlags(int32_t bits, bool on) {
    const int result = SceneNode::SetFlags(bits, on);
    if (bits == NodeFlag::Shown) Invalidate(DirtyBit::Appearance);
    return result;
}

void ScreenItem::GetPositionRect(RECT& out) {
    const int32_t x = TruncateToInt32(Position.x);
    const int32_t y = TruncateToInt32(Position.y);
    out = RECT{x, y, x, y};
}

void ScreenItem::ComputeBounds(Surface16*, RECT&) {}

void ScreenItem::AddChanged(DirtyRectList* list, const RECT& rect) {
    list->Add(rect);
}

void ScreenItem::CollectDirty(Surface16* target, DirtyRectList* list) {
    // Without a list next keeps its value from the previous collect.
    if (!list) return;
    if (!RectEmpty(drawn) && dirty) AddChanged(list, drawn);
    InheritTransform();
    // Emptied first because ComputeBounds may leave it alone, as a hidden sprite does; the old
    // rectangle is then the only one reported.
    next = kEmptyRect;
    // Computed for clean items too, since the commit copies next into drawn whether or not
    // anything changed.
    ComputeBounds(target, next);
    if (!RectEmpty(next) && dirty) AddChanged(list, next);
}

int ScreenItem::HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) {
    switch (message) {
        case NodeMessage::Attached:
            Invalidate(DirtyBit::Appearance);
            return 1;
        // The message carries the address of the item's own drawn member, not a copy of it. An
        // item that covered nothing at the last commit reports nothing.
        case NodeMessage::Closing:
            // The area it covered is redrawn without it.
            if (!RectEmpty(drawn) && GetParent())
                GetParent()->HandleMessage(NodeMessage::AddDirtyRect, reinterpret_cast<intptr_t>(&drawn), 0);
            return 1;
        case NodeMessage::CollectDirty:
            CollectDirty(reinterpret_cast<Surface16*>(wParam), reinterpret_cast<DirtyRectList*>(lParam));
            return 1;
        case NodeMessage::CommitDirty:
            dirty = 0;
            drawn = next;
            return 1;
        case NodeMessage::Invalidate:
            Invalidate(static_cast<uint32_t>(wParam));
            return 1;
        default:
            return TransformNode::HandleMessage(message, wParam, lParam);
    }
}
