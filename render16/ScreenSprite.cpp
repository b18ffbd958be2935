/*
 * Shows a frame of a 16-bit surface at the sprite's position and reports which part of the screen
 * it changes. A collect merges the surface's dirty state into the sprite's own and computes next
 * through ComputeBounds. Draw blits to that stored rectangle, so it has to follow a collect, and
 * the commit clears both dirty states.
 */
#include "render16/ScreenSprite.h"

#include "render16/DirtyRectList.h"
#include "render16/DrawContext.h"
#include "render16/Surface16.h"

namespace {

constexpr int16_t kCursorSide = 16;
constexpr uint8_t kSpriteLevel = 32;

}  // namespace

const SpriteFrame CursorFrames[kCursorFrameCount] = {
    {kCursorSide, kCursorSide, 0, 0, {0, 0, 16, 16}},
    {kCursorSide, kCursorSide, 4, 0, {16, 0, 32, 16}},
    {kCursorSide, kCursorSide, 8, 8, {112, 0, 128, 16}},
};

ScreenSprite::ScreenSprite(Surface16* source, const SpriteFrame* given, uint32_t blitFlags) : surface(source) {
    if (given)
        frame = *given;
    else
        SetWholeSurfaceFrame();
    blit.flags = blitFlags;
    blit.level = kSpriteLevel;
    blit.rule = nullptr;
    // Besides placing the sprite this sets the Moved bit, so the first collect reports it.
    ScreenItem::SetPosition(0, 0);
}

ScreenSprite::~ScreenSprite() {
    // With releaseSurface set the sprite gives up one reference here; otherwise the surface is
    // left to its other holders.
    if (releaseSurface && surface) surface->Release();
}

bool ScreenSprite::SetWholeSurfaceFrame() {
    if (!surface) return false;
    // The reset also clears the hotspot, so the surface's top-left corner lands on the position.
    frame = SpriteFrame{};
    frame.width = static_cast<int16_t>(surface->Width());
    frame.height = static_cast<int16_t>(surface->Height());
    frame.source = RECT{0, 0, surface->Width(), surface->Height()};
    return true;
}

void ScreenSprite::SetFrame(const SpriteFrame* given) {
    if (given)
        frame = *given;
    else if (!SetWholeSurfaceFrame())
        return;
    HandleMessage(NodeMessage::Invalidate, DirtyBit::Appearance, 0);
}

void ScreenSprite::ComputeBounds(Surface16*, RECT& out) {
    // Leaving out untouched means covering nothing, as CollectDirty and HitTest pass in an empty
    // rectangle.
    if (!IsShown()) return;
    const Point16 at = Matrix->TransformPoint(Position.x, Position.y, Position.z);
    // With a transformed x of 100, hotspot 8 and width 16 the sprite covers 92 to 108, the right
    // edge excluded.
    const int16_t left = static_cast<int16_t>(at.x - frame.hotspotX);
    const int16_t top = static_cast<int16_t>(at.y - frame.hotspotY);
    out.left = left;
    out.top = top;
    out.right = static_cast<int16_t>(left + frame.width);
    out.bottom = static_cast<int16_t>(top + frame.height);
}

void ScreenSprite::Draw(DrawContext* context) {
    if (!IsShown() || !surface || !context || !context->target) return;
    Surface16& target = *context->target;
    const RECT clip = RectIntersect(next, target.clip);
    if (RectEmpty(clip)) return;
    // The full frame and the unclipped corner are passed on, so Blt can trim source and
    // destination together and the image does not shift.
    target.Blt(next.left, next.top, surface, &frame.source, &clip, &blit);
}

void ScreenSprite::AddChanged(DirtyRectList* list, const RECT& rect) {
    // One further bit, such as Moved, makes the whole rectangle count as changed.
    if (dirty != DirtyBit::SourcePixels || !surface) {
        list->Add(rect);
        return;
    }
    const RECT part = RectIntersect(frame.source, surface->dirty);
    // A change elsewhere on the surface, outside this frame, adds nothing.
    if (RectEmpty(part)) return;
    // For a frame starting at source x 16 and drawn at 100, changed columns 20 to 24 become 104 to
    // 108 on the screen.
    list->Add(RectOffset(part, rect.left - frame.source.left, rect.top - frame.source.top));
}

int ScreenSprite::HitTest(POINT* point, SceneNode** hit) {
    if (!IsShown() || !surface || !point || !hit) return 0;
    const POINT given = *point;
    // Subtracts the frame's top-left corner: x 105 with position 100 and hotspot 4 gives image x
    // 9.
    const POINT image{TruncateToInt32(static_cast<float>(given.x) - (Position.x - static_cast<float>(frame.hotspotX))),
                      TruncateToInt32(static_cast<float>(given.y) - (Position.y - static_cast<float>(frame.hotspotY)))};
    // Only the width and height are used; the placement by the matrix cancels out in the
    // differences.
    RECT bounds = kEmptyRect;
    ComputeBounds(nullptr, bounds);
    if (image.x >= 0 && image.x <= bounds.right - bounds.left - 1 && image.y >= 0 &&
        image.y <= bounds.bottom - bounds.top - 1) {
        *point = image;  // the point stays in image coordinates
        *hit = this;
        return 1;
    }
    // Put back exactly: adding a fractional position back would not always
    // give the caller's integers.
    *point = given;
    return 0;
}

int ScreenSprite::HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) {
    switch (message) {
        case NodeMessage::HitTest:
            return HitTest(reinterpret_cast<POINT*>(wParam), reinterpret_cast<SceneNode**>(lParam));
        case NodeMessage::CollectDirty:
            // Has to precede CollectDirty, which reports nothing while dirty is 0.
            if (surface && !RectEmpty(surface->dirty)) dirty |= DirtyBit::SourcePixels;
            CollectDirty(reinterpret_cast<Surface16*>(wParam), reinterpret_cast<DirtyRectList*>(lParam));
            return 1;
        case NodeMessage::CommitDirty:
            dirty = 0;
            drawn = next;
            // Sprites sharing a surface must all have collected before the first of them commits,
            // or the later ones would miss the change.
            if (surface) surface->dirty = kEmptyRect;
            return 1;
        default:
            return ScreenItem::HandleMessage(message, wParam, lParam);
    }
}
