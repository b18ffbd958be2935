#pragma once

class DirectDrawManager;
class Surface16;

// What SceneNode::Draw hands down the tree when the 16-bit renderer draws it:
// the display device (its window and present switch) and the surface the
// nodes draw into.
struct DrawContext {
    DirectDrawManager* device = nullptr;
    Surface16* target = nullptr;
};
