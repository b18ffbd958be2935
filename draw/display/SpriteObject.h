#pragma once
#include "draw/display/DisplaySprite.h"
#include "scene/TransformNode.h"

// The common base of the scene nodes that show one display sprite (pictures
// and canvases). It has no children; the derived class holds the sprite.
class SpriteObject : public TransformNode {
public:
    SpriteObject();

    // Moves the sprite too (truncated toward zero).
    void SetPosition(float x, float y) override;
    // The shown bit alone also shows or hides the sprite.
    int SetFlags(int32_t bits, bool on) override;
    // Attached: hands the sprite to the scene parent to adopt. SetDisplayOrder:
    // the sprite's z. The rest goes to TransformNode.
    int HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) override;

    virtual DisplaySprite& Sprite() = 0;
};
