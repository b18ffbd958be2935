#pragma once
#include <cstdint>

// The messages that scene nodes exchange through HandleMessage and Send. Their
// parameters are pointer-sized so that a pointer travels in either.
enum class NodeMessage : int32_t {
    CountNodes = 0,  // wParam: int* that every node of the subtree increments
    Attached = 1,    // sent to a child right after AddChild linked it
    Closing = 2,     // sent by a node to itself when it starts closing

    RunCallback = 0x4001,       // the node calls its update callback
    GetTransform = 0x4002,      // wParam: Matrix4**, lParam: TransformParams*
    ComposeTransform = 0x4003,  // wParam: Matrix4*, lParam: TransformParams*
    HitTest = 0x4004,           // wParam: POINT* in the parent's coordinates, lParam: SceneNode** hit (null: none)

    // Repaint protocol of the 16-bit renderer.
    CollectDirty = 0x4065,
    CommitDirty = 0x4066,
    Invalidate = 0x4067,
    AddDirtyRect = 0x4068,
    PaintWindow = 0x4069,

    // Joining display nodes to the scene tree.
    AdoptDisplayNode = 0x40C9,
    SetDisplayOrder = 0x40CA,
    RenumberDisplayOrder = 0x40CB,
};

// How SceneNode::Send passes a message along the tree.
enum class SendRoute : int32_t {
    Self = 0,             // the node itself
    ActiveChain = 1,      // down the active children to the first node without children
    FirstChildChain = 2,  // down the first children to the first node without children
    Subtree = 3,          // the node and every descendant, in pre-order
};
