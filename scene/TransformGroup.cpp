/*
 * Places children under one transform for drawing, screen queries and hit tests. Drawing changes
 * the shared matrix and restores it afterwards. Screen queries climb through the parents with a
 * fresh matrix instead, and hit tests descend, moving the point into each group's coordinates.
 */
#include "scene/TransformGroup.h"

#include "scene/MatrixStack.h"

TransformGroup::TransformGroup() = default;

void TransformGroup::GetScreenRect(RECT& out) {
    Matrix4 matrix;
    TransformParams params;
    ComposeParent(matrix, params);
    const Point16 origin = matrix.TransformPoint(Position.x, Position.y, Position.z);
    out.left = origin.x;
    out.top = origin.y;
    // The size comes from the scales alone, so rotation does not widen it: inherited scale 2, own
    // scale 0.5, width 100 and origin 30 give 130.
    out.right = TruncateToInt32(params.Scale.x * Scale.x * static_cast<float>(Width) + static_cast<float>(origin.x));
    out.bottom = TruncateToInt32(params.Scale.y * Scale.y * static_cast<float>(Height) + static_cast<float>(origin.y));
}

int TransformGroup::HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) {
    switch (message) {
        case NodeMessage::RunCallback:
            RunUpdateCallback();
            return 0;
        case NodeMessage::GetTransform:
            if (lParam) *reinterpret_cast<TransformParams*>(lParam) = Inherited;
            if (wParam) *reinterpret_cast<Matrix4**>(wParam) = Matrix;
            return 0;
        case NodeMessage::ComposeTransform:
            // Ancestors first, so that the root's placement is outermost.
            if (SceneParent* parent = GetParent()) parent->HandleMessage(message, wParam, lParam);
            if (wParam) ApplyLocalTransform(*reinterpret_cast<Matrix4*>(wParam));
            if (lParam) AccumulateTransform(*reinterpret_cast<TransformParams*>(lParam));
            return 0;
        case NodeMessage::HitTest:
            return HitTest(reinterpret_cast<POINT*>(wParam), reinterpret_cast<SceneNode**>(lParam));
        default:
            return SceneParent::HandleMessage(message, wParam, lParam);
    }
}

int TransformGroup::HitTest(POINT* point, SceneNode** hit) {
    if (!IsShown() || !point || !hit) return 0;
    // The caller's point is put back exactly on a miss: adding a fractional
    // position back would not always give the same integers.
    const POINT given = *point;
    // Only the position is subtracted. With 10 and a position of 2.7 this gives 7, and adding 2.7
    // back would truncate to 9.
    point->x = TruncateToInt32(static_cast<float>(given.x) - Position.x);
    point->y = TruncateToInt32(static_cast<float>(given.y) - Position.y);
    *hit = nullptr;
    ChildWalk walk(this, ChildWalk::LastToFirst);  // topmost first
    while (SceneNode* child = walk.Next()) {
        child->HandleMessage(NodeMessage::HitTest, reinterpret_cast<intptr_t>(point), reinterpret_cast<intptr_t>(hit));
        // The hit pointer decides, not the return value, because the base handler returns 1 for
        // any message.
        if (*hit) return 1;  // the point stays in this group's coordinates
    }
    *point = given;
    return 0;
}

void TransformGroup::Update() {
    // Registered before the callback, which may destroy this group.
    ChildWalk walk(this, ChildWalk::FirstToLast);
    RunUpdateCallback();
    while (SceneNode* child = walk.Next()) child->Update();
}

void TransformGroup::Draw(DrawContext* context) {
    if (!IsShown()) return;
    InheritTransform();
    // Children fetch Inherited through GetTransform while they draw, so this group's own placement
    // must be in it first.
    AccumulateTransform(Inherited);
    // Its destructor restores CurrentMatrix on every way out; otherwise later siblings would draw
    // under this group's transform.
    ScopedMatrixPush push;
    ApplyLocalTransform(CurrentMatrix);
    SceneParent::Draw(context);
}
