/*
 * Holds a node's placement and turns it into matrices, accumulated parameters and screen
 * coordinates. InheritTransform takes the matrix pointer and the parameters that the parent holds,
 * while ComposeParent has the ancestors build both afresh. The point and rectangle conversions use
 * only the resulting origin, so they shift but do not scale or rotate.
 */
#include "scene/TransformNode.h"

#include "scene/MatrixStack.h"
#include "scene/SceneParent.h"

TransformNode::TransformNode() {
    ResetTransform();
}

void TransformNode::ResetTransform() {
    UpdateCallback = nullptr;
    // Point at the shared matrix from the start, so that a child asking a
    // group that has not drawn yet never receives a null matrix.
    Matrix = &CurrentMatrix;
    Position = {0, 0, 0};
    Pivot = {0, 0, 0};
    Scale = {1, 1, 1};
    Rotation = {0, 0, 0};
    PreRotation = {0, 0, 0};
    // The rotation bits start off, so Rotation and PreRotation reach the matrix only once their
    // bits are set.
    TransformFlags = TransformBit::Pivot | TransformBit::Scale;
    Inherited.Reset();
}

void TransformNode::InheritTransform() {
    // These defaults remain for a node without a parent, or when the parent does not answer
    // GetTransform.
    Matrix = &CurrentMatrix;
    Inherited.Reset();
    if (SceneParent* parent = GetParent()) {
        parent->HandleMessage(NodeMessage::GetTransform, reinterpret_cast<intptr_t>(&Matrix),
                              reinterpret_cast<intptr_t>(&Inherited));
    }
}

void TransformNode::SetPositionIntVirtual(POINT point) {
    SetPosition(static_cast<float>(point.x), static_cast<float>(point.y));
}

void TransformNode::SetPositionInt(POINT point) {
    // Writes the fields directly instead of going through SetPosition; z keeps its value.
    Position.x = static_cast<float>(point.x);
    Position.y = static_cast<float>(point.y);
}

void TransformNode::SetPosition(float x, float y) {
    Position.x = x;
    Position.y = y;
}

// The base leaves the rectangle untouched, so the caller sees what it held before.
void TransformNode::GetScreenRect(RECT& out) {}

void TransformNode::ComposeParent(Matrix4& matrix, TransformParams& params) {
    // Ancestors apply their transforms on top of what they are given, so the matrix must start as
    // identity.
    matrix = Matrix4::Identity();
    params.Reset();
    if (SceneParent* parent = GetParent()) {
        parent->HandleMessage(NodeMessage::ComposeTransform, reinterpret_cast<intptr_t>(&matrix),
                              reinterpret_cast<intptr_t>(&params));
    }
}

Point16 TransformNode::ScreenOrigin() {
    Matrix4 matrix;
    TransformParams params;
    ComposeParent(matrix, params);
    // The node's position goes through its ancestors' matrix; its own rotation, scale and pivot
    // are not applied.
    return matrix.TransformPoint(Position.x, Position.y, Position.z);
}

void TransformNode::LocalToScreen(POINT* points, int count) {
    const Point16 origin = ScreenOrigin();
    for (int i = 0; i < count; ++i) {
        points[i].x += origin.x;
        points[i].y += origin.y;
    }
}

void TransformNode::LocalToScreenRect(RECT& rect) {
    const Point16 origin = ScreenOrigin();
    rect.left += origin.x;
    rect.right += origin.x;
    rect.top += origin.y;
    rect.bottom += origin.y;
}

void TransformNode::ScreenToLocal(POINT* points, int count) {
    POINT origin{0, 0};
    // Converting a zero point yields the origin, so the subtraction undoes LocalToScreen with the
    // same whole numbers.
    LocalToScreen(&origin, 1);
    for (int i = 0; i < count; ++i) {
        points[i].x -= origin.x;
        points[i].y -= origin.y;
    }
}

void TransformNode::ScreenToLocalRect(RECT& rect) {
    POINT origin{0, 0};
    LocalToScreen(&origin, 1);
    rect.left -= origin.x;
    rect.right -= origin.x;
    rect.top -= origin.y;
    rect.bottom -= origin.y;
}

void TransformNode::ApplyLocalTransform(Matrix4& matrix) {
    // The order matters. PreRotation precedes the translation, so it turns the position too. Scale
    // leaves the translation row alone, so the position is not scaled by it. The pivot shift comes
    // last and acts on points first: with position 100, scale 2 and pivot 10 on an identity
    // matrix, x = 15 lands at 110.
    if (TransformFlags & TransformBit::PreRotation) matrix.RotateYXZ(PreRotation.x, PreRotation.y, PreRotation.z);
    matrix.TranslateBy(Position);
    if (TransformFlags & TransformBit::Rotation) matrix.RotateYXZ(Rotation.x, Rotation.y, Rotation.z);
    if (TransformFlags & TransformBit::Scale) matrix.ScaleBy(Scale);
    if (TransformFlags & TransformBit::Pivot) matrix.Translate(-Pivot.x, -Pivot.y, -Pivot.z);
}

void TransformNode::AccumulateTransform(TransformParams& params) {
    // TransformFlags is not consulted here. Scales multiply, so 2 and 0.5 give 1, while the other
    // parameters add up component by component.
    params.Position.x += Position.x;
    params.Position.y += Position.y;
    params.Position.z += Position.z;
    params.Pivot.x += Pivot.x;
    params.Pivot.y += Pivot.y;
    params.Pivot.z += Pivot.z;
    params.Scale.x *= Scale.x;
    params.Scale.y *= Scale.y;
    params.Scale.z *= Scale.z;
    params.Rotation.x += static_cast<float>(Rotation.x);
    params.Rotation.y += static_cast<float>(Rotation.y);
    params.Rotation.z += static_cast<float>(Rotation.z);
    params.PreRotation.x += static_cast<float>(PreRotation.x);
    params.PreRotation.y += static_cast<float>(PreRotation.y);
    params.PreRotation.z += static_cast<float>(PreRotation.z);
}

void TransformNode::RunUpdateCallback() {
    // The callback may destroy the node, so nothing here touches it afterwards.
    if (UpdateCallback) UpdateCallback(this);
}

int TransformNode::HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) {
    if (message == NodeMessage::RunCallback) {
        RunUpdateCallback();
        return 0;
    }
    return SceneNode::HandleMessage(message, wParam, lParam);
}

void TransformNode::Update() {
    RunUpdateCallback();
}
