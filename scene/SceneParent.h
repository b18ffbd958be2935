#pragma once
#include "scene/SceneNode.h"

// A node with children: a ring of child nodes (last child's next is the first
// child), and an active child that receives the ActiveChain route.
//
// Walks over the children (Update, Draw, Close, CountNodes, the Subtree route,
// hit tests) go through ChildWalk, which stays valid when a call it makes
// removes or destroys any child, or destroys this parent.
class SceneParent : public virtual SceneNode {
public:
    SceneParent();
    // Children still linked are detached (not destroyed): Close is what ends them.
    ~SceneParent() override;

    // Hides the children last to first, destroys them last to first, then
    // closes this node.
    void Close() override;
    // CountNodes counts this node and passes on to every child; every message returns 1.
    int HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) override;
    int Send(SendRoute route, NodeMessage message, intptr_t wParam, intptr_t lParam) override;
    // Every child's Update, first to last.
    void Update() override;
    // This node's base Draw, then every child's, first to last.
    void Draw(DrawContext* context) override;

    SceneNode* FirstChild() const;
    SceneNode* LastChild() const { return last_; }
    SceneNode* ActiveChild() const { return active_; }

    // Links child into the ring before `before`, or last when `before` is null.
    // A child linked before the first child becomes the first child.
    void LinkChild(SceneNode* child, SceneNode* before);
    // LinkChild at the end, then sends the child Attached; returns its result.
    int AddChild(SceneNode* child);
    // Takes the child out of the ring; leaves its links and the active child alone.
    void UnlinkChild(SceneNode* child);
    // Unlinks the child, hands the active child on to its next sibling when it
    // was active (none when it was the only child), and detaches it. Does
    // nothing for null or for a node that is not a child of this one.
    void RemoveChild(SceneNode* child);
    // Moves the ActiveChild flag from the old active child to the new one.
    void SetActiveChild(SceneNode* child);

protected:
    // A walk over the children that survives the calls it makes. Register it
    // before the first call that could change the tree; Next() starts from the
    // then current first (or last) child. A removed child that was due next is
    // replaced by its successor in the walk's direction; Alive() turns false
    // when the parent is deleted, after which the walker must not touch it.
    class ChildWalk {
    public:
        enum Direction { FirstToLast, LastToFirst };
        ChildWalk(SceneParent* parent, Direction direction);
        ~ChildWalk();
        ChildWalk(const ChildWalk&) = delete;
        ChildWalk& operator=(const ChildWalk&) = delete;

        // The next child to visit, or null when the walk is over.
        SceneNode* Next();
        bool Alive() const { return parent_ != nullptr; }

    private:
        friend class SceneParent;
        SceneParent* parent_;
        SceneNode* next_ = nullptr;
        Direction direction_;
        bool started_ = false;
        ChildWalk* outer_;  // the walk registered before this one
    };

private:
    // Unlinks the child and keeps the running walks on track; false when it
    // was not in the ring.
    bool Unlink(SceneNode* child);

    SceneNode* last_ = nullptr;
    SceneNode* active_ = nullptr;
    ChildWalk* walks_ = nullptr;  // the running walks, innermost first
};
