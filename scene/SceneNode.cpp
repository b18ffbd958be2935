/*
 * Gives tree nodes their default behaviour: a leaf that handles messages itself and leaves its
 * parent when closed or deleted. The parent owns the ring of siblings, so sibling queries ask it
 * where the ring starts and ends.
 */
#include "scene/SceneNode.h"

#include "scene/SceneParent.h"

SceneNode::SceneNode() = default;

SceneNode::~SceneNode() {
    if (parent_) parent_->RemoveChild(this);
}

void SceneNode::Close() {
    HandleMessage(NodeMessage::Closing, 0, 0);
    Hide();
    if (parent_) parent_->RemoveChild(this);
}

int SceneNode::Destroy() {
    Close();
    // The node must have been made with new, and nothing may touch it after this call.
    delete this;
    return 0;
}

int SceneNode::HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) {
    if (message == NodeMessage::CountNodes && wParam) ++*reinterpret_cast<int*>(wParam);
    return 1;
}

int SceneNode::Send(SendRoute route, NodeMessage message, intptr_t wParam, intptr_t lParam) {
    switch (route) {
        // A leaf is the end of any chain, so all four routes come down to its own handler.
        case SendRoute::Self:
        case SendRoute::ActiveChain:
        case SendRoute::FirstChildChain:
        case SendRoute::Subtree:
            return HandleMessage(message, wParam, lParam);
    }
    return 1;
}

void SceneNode::Update() {}

void SceneNode::Draw(DrawContext* context) {}

int SceneNode::SetFlags(int32_t bits, bool on) {
    if (on) {
        flags_ = static_cast<uint16_t>(flags_ | bits);
        return bits;
    }
    flags_ = static_cast<uint16_t>(flags_ & ~bits);
    return 0;
}

void SceneNode::Show() {
    if (!IsShown()) SetFlags(NodeFlag::Shown, true);
}

void SceneNode::Hide() {
    if (IsShown()) SetFlags(NodeFlag::Shown, false);
}

SceneNode* SceneNode::NextSibling() const {
    // The last child's next_ leads back to the first, so the end is caught here.
    if (!parent_ || parent_->LastChild() == this) return nullptr;
    return next_;
}

SceneNode* SceneNode::PrevSibling() const {
    if (!parent_ || parent_->FirstChild() == this) return nullptr;
    return RingPredecessor();
}

SceneNode* SceneNode::RingPredecessor() const {
    // Follows the ring all the way round; an only child finds itself.
    if (!next_) return nullptr;
    const SceneNode* node = this;
    while (node->next_ != this) node = node->next_;
    return const_cast<SceneNode*>(node);
}
