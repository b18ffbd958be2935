#include "draw/display/CanvasObject.h"
#include "draw/display/LayerObject.h"
#include "draw/display/PictureObject.h"
#include "draw/display/RootWindowObject.h"
#include "draw/display/SpriteObject.h"
#include "scene/Geometry.h"
#include "scene/SceneParent.h"

// Every display node held by a display object is a member of it: a display
// parent going away first detaches it instead of deleting it.

void RenumberDisplayChildren(SceneParent& parent) {
    intptr_t order = 0;
    for (SceneNode* child = parent.FirstChild(); child; child = child->NextSibling())
        child->HandleMessage(NodeMessage::SetDisplayOrder, order++, 0);
}

namespace {

// The shown bit alone is a visibility change of the display node too.
bool IsShownBitAlone(int32_t bits) {
    return (bits & 0xFFFF) == NodeFlag::Shown;
}

void AskParentToAdopt(SceneNode& node, DisplayNode& display) {
    if (SceneParent* parent = node.GetParent())
        parent->HandleMessage(NodeMessage::AdoptDisplayNode, reinterpret_cast<intptr_t>(&display), 0);
}

// What an object whose display node holds its children's nodes answers about
// that node: adopting a child's node, taking a place in the order, renumbering
// the children. False for every other message.
bool HandleDisplayParentMessage(SceneParent& self, DisplayNode& node, NodeMessage message, intptr_t wParam) {
    switch (message) {
        case NodeMessage::AdoptDisplayNode:
            reinterpret_cast<DisplayNode*>(wParam)->SetParent(&node);
            RenumberDisplayChildren(self);
            return true;
        case NodeMessage::SetDisplayOrder:
            node.SetZ(static_cast<int32_t>(wParam));
            return true;
        case NodeMessage::RenumberDisplayOrder:
            RenumberDisplayChildren(self);
            return true;
        default:
            return false;
    }
}

}  // namespace

RootWindowObject::RootWindowObject() {
    view_.SetOwnedElsewhere(true);
}

RootWindowObject::~RootWindowObject() = default;

int RootWindowObject::HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) {
    // A place in the order has no effect on the view: a root has no parent.
    if (HandleDisplayParentMessage(*this, view_, message, wParam)) return 1;
    return TransformGroup::HandleMessage(message, wParam, lParam);
}

LayerObject::LayerObject() : node_(nullptr) {
    node_.SetOwnedElsewhere(true);
    node_.SetClipChildren(0);
}

LayerObject::~LayerObject() = default;

void LayerObject::SetPosition(float x, float y) {
    TransformGroup::SetPosition(x, y);
    node_.SetPosition(TruncateToInt32(x), TruncateToInt32(y));
}

int LayerObject::SetFlags(int32_t bits, bool on) {
    if (!IsShownBitAlone(bits)) return SceneNode::SetFlags(bits, on);
    node_.SetVisible(on ? 1 : 0);
    return SceneNode::SetFlags(NodeFlag::Shown, on);
}

int LayerObject::HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) {
    switch (message) {
        case NodeMessage::Attached:
            AskParentToAdopt(*this, node_);
            return 1;
        default:
            if (HandleDisplayParentMessage(*this, node_, message, wParam)) return 1;
            return TransformGroup::HandleMessage(message, wParam, lParam);
    }
}

SpriteObject::SpriteObject() = default;

void SpriteObject::SetPosition(float x, float y) {
    TransformNode::SetPosition(x, y);
    Sprite().SetPosition(TruncateToInt32(x), TruncateToInt32(y));
}

int SpriteObject::SetFlags(int32_t bits, bool on) {
    if (!IsShownBitAlone(bits)) return SceneNode::SetFlags(bits, on);
    Sprite().SetVisible(on ? 1 : 0);
    return SceneNode::SetFlags(NodeFlag::Shown, on);
}

int SpriteObject::HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) {
    switch (message) {
        case NodeMessage::Attached:
            AskParentToAdopt(*this, Sprite());
            return 1;
        case NodeMessage::SetDisplayOrder:
            Sprite().SetZ(static_cast<int32_t>(wParam));
            return 1;
        default:
            return TransformNode::HandleMessage(message, wParam, lParam);
    }
}

PictureObject::PictureObject(DibSurface* surface, const RECT* rect) : sprite_(nullptr, surface, rect) {
    sprite_.SetOwnedElsewhere(true);
}

PictureObject::~PictureObject() = default;

CanvasObject::CanvasObject(int32_t w, int32_t h) : canvas_(nullptr, 32) {
    canvas_.SetOwnedElsewhere(true);
    canvas_.Create(w, h);
}

CanvasObject::~CanvasObject() = default;
