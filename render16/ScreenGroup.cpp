/*
 * Passes invalidation and the dirty-rectangle messages between a group's children and its parent.
 * Moving or showing the group invalidates the children, the collect pass then visits them under
 * the group's transform, and the commit pass ends the round. Groups nested below handle the same
 * messages, so these reach items at greater depth.
 */
#include "render16/ScreenGroup.h"

#include "render16/ScreenItem.h"
#include "scene/MatrixStack.h"

ScreenGroup::ScreenGroup() = default;

void ScreenGroup::SetPosition(float x, float y) {
    TransformNode::SetPosition(x, y);
    HandleMessage(NodeMessage::Invalidate, DirtyBit::Moved, 0);
}

int ScreenGroup::SetFlags(int32_t bits, bool on) {
    const int result = SceneNode::SetFlags(bits, on);
    // The test is for equality: a mask that combines Shown with other bits sends nothing.
    if (bits == NodeFlag::Shown) HandleMessage(NodeMessage::Invalidate, DirtyBit::Appearance, 0);
    return result;
}

void ScreenGroup::SendToChildren(NodeMessage message, intptr_t wParam, intptr_t lParam) {
    ChildWalk walk(this, ChildWalk::FirstToLast);
    while (SceneNode* child = walk.Next()) child->HandleMessage(message, wParam, lParam);
}

int ScreenGroup::HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) {
    switch (message) {
        case NodeMessage::CollectDirty: {
            // The children's bounds come out where TransformGroup::Draw
            // would draw them.
            InheritTransform();
            AccumulateTransform(Inherited);
            ScopedMatrixPush push;
            // Applied before the children are visited, because they compute their bounds during
            // this message.
            ApplyLocalTransform(CurrentMatrix);
            SendToChildren(message, wParam, lParam);
            return 1;
        }
        case NodeMessage::CommitDirty:
            SendToChildren(message, wParam, lParam);
            return 1;
        case NodeMessage::Invalidate:
            SendToChildren(message, wParam, 0);
            return 1;
        case NodeMessage::AddDirtyRect:
            // Without a parent the rectangle is dropped, and the message still counts as handled.
            if (SceneParent* parent = GetParent()) parent->HandleMessage(message, wParam, lParam);
            return 1;
        default:
            return TransformGroup::HandleMessage(message, wParam, lParam);
    }
}
