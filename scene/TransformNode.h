#pragma once
#include <cstdint>

#include "scene/Geometry.h"
#include "scene/Matrix4.h"
#include "scene/SceneNode.h"
#include "scene/TransformParams.h"

// Which parts of the placement ApplyLocalTransform uses.
struct TransformBit {
    static constexpr int32_t Pivot = 1;
    static constexpr int32_t Scale = 2;
    static constexpr int32_t Rotation = 4;
    static constexpr int32_t PreRotation = 8;
};

struct Angles3 {
    int32_t x;
    int32_t y;
    int32_t z;
};

class TransformNode;
using NodeCallback = void (*)(TransformNode* node);

// A scene node with a placement in its parent's coordinates: position, pivot,
// scale and two sets of 16-bit rotation angles. The owner changes the
// placement fields directly.
class TransformNode : public virtual SceneNode {
public:
    TransformNode();

    // Back to no callback, everything 0, scale 1, 1, 1, flags Pivot | Scale.
    void ResetTransform();

    // Points the matrix at CurrentMatrix and takes the parent's matrix pointer
    // and inherited placement (through GetTransform) when there is a parent.
    void InheritTransform();

    // For classes that override SetPosition: an override of SetPositionInt that
    // calls this converts the point and goes through SetPosition.
    void SetPositionIntVirtual(POINT point);

    virtual void SetPositionInt(POINT point);
    virtual void SetPosition(float x, float y);
    // Does nothing here; groups give their rectangle on screen.
    virtual void GetScreenRect(RECT& out);
    // Local coordinates to screen coordinates and back: a translation by the
    // node's origin on screen (its position under the parents' placements).
    virtual void LocalToScreen(POINT* points, int count);
    virtual void LocalToScreenRect(RECT& rect);
    virtual void ScreenToLocal(POINT* points, int count);
    virtual void ScreenToLocalRect(RECT& rect);
    // Pre-rotation, position, rotation, scale, -pivot, as the flags allow.
    virtual void ApplyLocalTransform(Matrix4& matrix);
    // Adds position, pivot and angles to params, multiplies its scale.
    virtual void AccumulateTransform(TransformParams& params);

    // RunCallback calls the update callback (result 0); the rest goes to SceneNode.
    int HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) override;
    // Calls the update callback.
    void Update() override;

    NodeCallback UpdateCallback = nullptr;
    Matrix4* Matrix = nullptr;  // what this node's drawing uses: CurrentMatrix once inherited
    Vec3 Position;              // z stays 0
    Vec3 Pivot;                 // the point of the node that the position places
    Vec3 Scale;
    Angles3 Rotation;
    Angles3 PreRotation;  // applied before the translation
    int32_t TransformFlags;
    TransformParams Inherited;  // from the root down to this node, filled while drawing

protected:
    // The node's position on screen: the parent's composed placement applied
    // to the node's position.
    Point16 ScreenOrigin();
    // An identity matrix and reset params, composed by the parent (if any).
    void ComposeParent(Matrix4& matrix, TransformParams& params);
    void RunUpdateCallback();
};
