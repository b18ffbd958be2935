#pragma once
#include "draw/display/DisplaySprite.h"
#include "draw/display/SpriteObject.h"

// Shows its own 32-bit drawing surface of w x h (fully transparent black when
// made). Drawing into it is seen after an Invalidate of the rectangle drawn.
class CanvasObject : public SpriteObject {
public:
    CanvasObject(int32_t w, int32_t h);
    ~CanvasObject() override;

    DisplaySprite& Sprite() override { return canvas_; }
    SurfaceSprite& Canvas() { return canvas_; }

private:
    SurfaceSprite canvas_;
};
