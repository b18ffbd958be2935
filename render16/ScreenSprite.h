#pragma once
#include <cstdint>

#include "render16/BlitParams.h"
#include "render16/ScreenItem.h"

class Surface16;

// The image a sprite shows: a source rectangle, the size it covers on the
// screen, and the image point placed at the sprite's position.
struct SpriteFrame {
    int16_t width = 0;
    int16_t height = 0;
    int16_t hotspotX = 0;
    int16_t hotspotY = 0;
    RECT source = kEmptyRect;
};

// The frames of the software cursor, each 16 x 16: the arrow, the arrow with
// its point at (4, 0), and the cross centred on (8, 8).
inline constexpr int kCursorFrameCount = 3;
extern const SpriteFrame CursorFrames[kCursorFrameCount];

// A screen item that draws a rectangle of a 16-bit surface through
// Surface16::Blt. Without a surface it covers nothing, draws nothing and is
// never hit.
class ScreenSprite : public ScreenItem {
public:
    // A null frame with a surface shows the whole surface. The blit block
    // takes the flags at level 32 with no rule surface.
    ScreenSprite(Surface16* surface, const SpriteFrame* frame, uint32_t blitFlags);
    // Releases the surface when releaseSurface is set.
    ~ScreenSprite() override;

    // Copies the frame (null: the whole surface) and invalidates the sprite's
    // appearance; with neither a frame nor a surface nothing happens.
    void SetFrame(const SpriteFrame* frame);
    // While shown: the frame's rectangle with its hotspot at the position as
    // the current matrix places it (16-bit arithmetic).
    void ComputeBounds(Surface16* target, RECT& out) override;
    // While shown and with a surface: the frame's source at next, clipped to
    // next and to the target's clip rectangle.
    void Draw(DrawContext* context) override;
    // HitTest (wParam: POINT* in the parent's coordinates, lParam:
    // SceneNode** that a hit sets to this sprite), CollectDirty and
    // CommitDirty (which also empties the source's dirty rectangle); the rest
    // goes to ScreenItem.
    int HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) override;

    Surface16* surface;
    SpriteFrame frame;
    int32_t releaseSurface = 0;
    BlitParams blit;

protected:
    // When only the source's pixels changed, only the changed part of the
    // frame at the rectangle's place; else the whole rectangle.
    void AddChanged(DirtyRectList* list, const RECT& rect) override;

private:
    // Makes the whole-surface frame; false without a surface.
    bool SetWholeSurfaceFrame();
    int HitTest(POINT* point, SceneNode** hit);
};
