/*
 * Keeps children in a ring reached through the last child, whose next link gives the first. Loops
 * over the children register a walk on the parent. Unlink moves the registered walks past a
 * departing child, and the destructor cuts them loose, so a callback may remove siblings or end
 * the parent in the middle of a loop. Close ends the children before the node itself.
 */
#include "scene/SceneParent.h"

SceneParent::SceneParent() = default;

SceneParent::~SceneParent() {
    // Walks still running over this parent (a child deleted it from inside a
    // callback) must stop without touching it again.
    for (ChildWalk* walk = walks_; walk; walk = walk->outer_) walk->parent_ = nullptr;
    walks_ = nullptr;

    // The children outlive this object, so none may keep the ActiveChild flag.
    SetActiveChild(nullptr);
    while (SceneNode* child = last_) {
        Unlink(child);
        // With a null parent_, the child's own destructor will not call back into this deleted
        // parent.
        child->parent_ = nullptr;
        child->next_ = nullptr;
    }
}

// A walk lives on the stack of the function that walks; the parent keeps its
// address only until the walk's destructor takes it out again, which gcc's
// dangling-pointer check cannot see.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
SceneParent::ChildWalk::ChildWalk(SceneParent* parent, Direction direction)
    : parent_(parent), direction_(direction), outer_(parent->walks_) {
    // New walks go to the head of the list, so nested walks over the same parent are all found by
    // Unlink.
    parent->walks_ = this;
}
#pragma GCC diagnostic pop

SceneParent::ChildWalk::~ChildWalk() {
    // A deleted parent has already dropped its list, so there is nothing to leave.
    if (!parent_) return;
    for (ChildWalk** link = &parent_->walks_; *link; link = &(*link)->outer_) {
        if (*link == this) {
            *link = outer_;
            break;
        }
    }
}

SceneNode* SceneParent::ChildWalk::Next() {
    if (!parent_) return nullptr;
    SceneNode* node;
    if (!started_) {
        started_ = true;
        node = direction_ == FirstToLast ? parent_->FirstChild() : parent_->last_;
    } else {
        node = next_;
    }
    if (!node) return nullptr;
    // The successor is chosen before the node is handed out, because the caller may destroy that
    // node. A child appended while the last one is being visited is not reached: next_ is already
    // null.
    if (direction_ == FirstToLast)
        next_ = node == parent_->last_ ? nullptr : node->next_;
    else
        next_ = node == parent_->FirstChild() ? nullptr : node->RingPredecessor();
    return node;
}

void SceneParent::Close() {
    {
        ChildWalk walk(this, ChildWalk::LastToFirst);
        while (SceneNode* child = walk.Next()) child->Hide();
    }
    // last_ is read afresh each time, since destroying one child may take others out too.
    while (SceneNode* child = last_) {
        child->Destroy();
        // A deleted node has left the ring by itself; one that is still in it
        // is alive (a shared node whose other owners keep it): detach it so
        // that closing ends.
        for (SceneNode* node = FirstChild(); node; node = node == last_ ? nullptr : node->next_) {
            // Only addresses are compared, as child may already be deleted.
            if (node == child) {
                RemoveChild(child);
                break;
            }
        }
    }
    active_ = nullptr;
    // The node's own Closing message goes out only now, with its children gone.
    SceneNode::Close();
}

int SceneParent::HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) {
    if (message == NodeMessage::CountNodes) {
        // Handlers recurse by themselves: one call on a parent with two leaves adds 3.
        SceneNode::HandleMessage(message, wParam, lParam);
        ChildWalk walk(this, ChildWalk::FirstToLast);
        while (SceneNode* child = walk.Next()) child->HandleMessage(message, wParam, lParam);
    }
    return 1;
}

int SceneParent::Send(SendRoute route, NodeMessage message, intptr_t wParam, intptr_t lParam) {
    switch (route) {
        case SendRoute::Self:
            return HandleMessage(message, wParam, lParam);
        case SendRoute::ActiveChain:
            // The message is handled only at the end of the chain; a parent without an active
            // child returns 1 and does not handle it.
            return active_ ? active_->Send(route, message, wParam, lParam) : 1;
        case SendRoute::FirstChildChain: {
            SceneNode* first = FirstChild();
            return first ? first->Send(route, message, wParam, lParam) : 1;
        }
        case SendRoute::Subtree: {
            // Registered before the node's own handler runs, so that if the handler deletes this
            // parent, Next returns null.
            ChildWalk walk(this, ChildWalk::FirstToLast);
            HandleMessage(message, wParam, lParam);
            while (SceneNode* child = walk.Next()) child->Send(route, message, wParam, lParam);
            return 1;
        }
    }
    return 1;
}

void SceneParent::Update() {
    ChildWalk walk(this, ChildWalk::FirstToLast);
    while (SceneNode* child = walk.Next()) child->Update();
}

void SceneParent::Draw(DrawContext* context) {
    ChildWalk walk(this, ChildWalk::FirstToLast);
    SceneNode::Draw(context);
    while (SceneNode* child = walk.Next()) child->Draw(context);
}

SceneNode* SceneParent::FirstChild() const {
    return last_ ? last_->next_ : nullptr;
}

void SceneParent::LinkChild(SceneNode* child, SceneNode* before) {
    // The child must not be in a ring already, because its links are overwritten.
    child->parent_ = this;
    if (before && before->parent_ == this) {
        // Before the first child, prev is the last one: with A, B and X placed before A, B leads
        // to X and X to A, and last_ stays B.
        SceneNode* prev = before->RingPredecessor();
        child->next_ = prev->next_;
        prev->next_ = child;
    } else if (last_) {
        child->next_ = last_->next_;
        last_->next_ = child;
        last_ = child;
    } else {
        child->next_ = child;
        last_ = child;
    }
}

int SceneParent::AddChild(SceneNode* child) {
    LinkChild(child, nullptr);
    return child->HandleMessage(NodeMessage::Attached, 0, 0);
}

void SceneParent::UnlinkChild(SceneNode* child) {
    Unlink(child);
}

bool SceneParent::Unlink(SceneNode* child) {
    if (!last_ || !child) return false;
    SceneNode* first = last_->next_;
    SceneNode* prev = last_;
    SceneNode* node = first;
    // Finds the child together with its predecessor; coming back to the first node means it is not
    // here.
    while (node != child) {
        prev = node;
        node = node->next_;
        if (node == first) return false;
    }
    const bool wasFirst = child == first;
    const bool wasLast = child == last_;
    // Done before the links change, since the replacement is read from them. With children A, B,
    // C, a forward walk due at B moves on to C, and one due at C ends.
    for (ChildWalk* walk = walks_; walk; walk = walk->outer_) {
        if (!walk->started_ || walk->next_ != child) continue;
        if (walk->direction_ == ChildWalk::FirstToLast)
            walk->next_ = wasLast ? nullptr : child->next_;
        else
            walk->next_ = wasFirst ? nullptr : prev;
    }
    if (prev == child) {
        last_ = nullptr;  // it was the only child
    } else {
        prev->next_ = child->next_;
        if (wasLast) last_ = prev;
    }
    return true;
}

void SceneParent::RemoveChild(SceneNode* child) {
    if (!child || child->parent_ != this) return;
    // Unlink leaves child->next_ as it was, and the hand-over of the active child below relies on
    // that.
    const bool found = Unlink(child);
    if (child == active_) {
        // The active child passes to the next sibling (the first child after
        // the last); an only child leaves no active child behind.
        SetActiveChild(found && last_ ? child->next_ : nullptr);
    }
    child->parent_ = nullptr;
    child->next_ = nullptr;
}

void SceneParent::SetActiveChild(SceneNode* child) {
    if (child == active_) return;
    if (active_) active_->SetFlags(NodeFlag::ActiveChild, false);
    if (child) child->SetFlags(NodeFlag::ActiveChild, true);
    active_ = child;
}
