#pragma once
#include <cstdint>
#include <memory>

#include "scene/NodeMessage.h"

class SceneParent;
struct DrawContext;  // defined by the renderer that draws the tree

// Bits of SceneNode's flag word.
struct NodeFlag {
    static constexpr uint16_t Shown = 1;        // set at construction
    static constexpr uint16_t ActiveChild = 4;  // the node is its parent's active child
};

// The shared base of every object that stands on screen. Derived classes take
// it as a virtual base, so that a node that is also a parent (TransformGroup)
// has one parent link, one sibling link and one flag word.
//
// A node lives on the heap and ends with Destroy (or with its parent's Close).
// It belongs to at most one parent, which keeps its children in a ring through
// their next links.
class SceneNode {
public:
    SceneNode();
    // A node deleted while still linked takes itself out of its parent first,
    // so the parent never keeps a dangling child.
    virtual ~SceneNode();

    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;

    // Sends Closing to itself, hides itself and leaves its parent.
    virtual void Close();
    // Close, then delete; returns 0. Shared nodes override it with a release.
    virtual int Destroy();
    // Base: CountNodes increments the int that wParam points to; every message returns 1.
    virtual int HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam);
    // Base: routes 0-3 go to this node's HandleMessage; any other route returns 1.
    virtual int Send(SendRoute route, NodeMessage message, intptr_t wParam, intptr_t lParam);
    virtual void Update();
    virtual void Draw(DrawContext* context);
    // on: flags |= bits, returns bits; off: flags &= ~bits, returns 0.
    virtual int SetFlags(int32_t bits, bool on);
    virtual void Show();
    virtual void Hide();

    SceneParent* GetParent() const { return parent_; }
    uint16_t GetFlags() const { return flags_; }
    bool IsShown() const { return (flags_ & NodeFlag::Shown) != 0; }

    // The next sibling; null for the last child or a detached node.
    SceneNode* NextSibling() const;
    // The previous sibling; null for the first child or a detached node.
    SceneNode* PrevSibling() const;
    // The node of the ring whose next is this one (the first child's is the
    // last child); null for a detached node.
    SceneNode* RingPredecessor() const;

private:
    friend class SceneParent;

    SceneParent* parent_ = nullptr;
    SceneNode* next_ = nullptr;
    uint16_t flags_ = NodeFlag::Shown;
};

// Ends a heap node the way the program does, through Destroy: for owners that
// hold a node outside the tree, or that a throw could leave behind.
struct DestroyNode {
    void operator()(SceneNode* node) const {
        if (node) node->Destroy();
    }
};
template <class T>
using NodeOwner = std::unique_ptr<T, DestroyNode>;
