#pragma once
#include "draw/display/DisplayNode.h"
#include "scene/TransformGroup.h"

// A scene group that is also a display group: the display levels of the game,
// the message window. Its display node does not clip its children; moving or
// hiding the layer moves or hides everything in it.
class LayerObject : public TransformGroup {
public:
    LayerObject();
    ~LayerObject() override;

    void SetPosition(float x, float y) override;
    // The shown bit alone also shows or hides the display node.
    int SetFlags(int32_t bits, bool on) override;
    int HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) override;

    DisplayNode& Node() { return node_; }

private:
    DisplayNode node_;
};
