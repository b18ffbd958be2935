#pragma once
#include <cstdint>

#include "scene/SceneParent.h"
#include "scene/TransformNode.h"

// A transform node with children and a size. It draws its children under its
// placement: CurrentMatrix is changed in place and restored from the matrix
// stack afterwards.
class TransformGroup : public TransformNode, public virtual SceneParent {
public:
    TransformGroup();

    // Its own rectangle on screen, scaled by the accumulated placement.
    void GetScreenRect(RECT& out) override;

    // RunCallback, GetTransform, ComposeTransform and HitTest (see the .cpp);
    // the rest goes to SceneParent.
    int HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) override;
    // The update callback, then every child.
    void Update() override;
    // While shown: inherit the placement, push CurrentMatrix, apply its own
    // transform to it, draw the children, pop.
    void Draw(DrawContext* context) override;

    int16_t Width = 0;
    int16_t Height = 0;

private:
    int HitTest(POINT* point, SceneNode** hit);
};
