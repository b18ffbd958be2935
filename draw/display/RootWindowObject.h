#pragma once
#include "draw/display/WindowView.h"
#include "scene/TransformGroup.h"

// The top of all drawing: a scene group whose display node is the window
// view. Display objects added under it have their display nodes drawn by the
// view, in the order of the scene children. One instance, made at start-up and
// attached to the main window. Hiding it does not hide the view.
class RootWindowObject : public TransformGroup {
public:
    RootWindowObject();
    ~RootWindowObject() override;

    int HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) override;

    WindowView& View() { return view_; }

private:
    WindowView view_;
};

// Sends SetDisplayOrder 0, 1, 2, ... to the scene children in their order, so
// that a display group draws its children's display nodes by child index.
void RenumberDisplayChildren(SceneParent& parent);
