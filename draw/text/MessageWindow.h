#pragma once
#include <cstdint>

#include "draw/display/CanvasObject.h"
#include "draw/display/LayerObject.h"
#include "draw/text/TextLayer.h"

struct ACT;

// How a message window opens and closes.
enum MessageWindowEffect : int32_t {
    WindowEffectNone = 0,
    WindowEffectFade = 1,        // the frame's opacity, 2 a frame
    WindowEffectWipeAcross = 2,  // the frame grows from its middle column, 16 pixels a frame
    WindowEffectWipeDown = 3,    // the same from its middle row
};

// A layer with a half-transparent black frame and, inset by the margins, a
// text layer. Both are scene children of the window: they end with it.
class MessageWindow : public LayerObject {
public:
    MessageWindow(int32_t w, int32_t h, int32_t left, int32_t right, int32_t top, int32_t bottom);
    ~MessageWindow() override;

    // The opening and closing effects as unattached tasks: the caller updates
    // one once a frame until its result is -1, then destroys it.
    ACT* MakeOpenACT();
    ACT* MakeCloseACT();
    // Runs the closing effect to its end, a frame at a time. Returns 0.
    int CloseWait();

    CanvasObject* frame = nullptr;
    TextLayer* text = nullptr;
    int32_t effect = WindowEffectNone;  // an unknown value acts as none
    int32_t textSpeed = 0;              // ms per character of the game's message command
};

int MessageWindowOpenTask(ACT* task, unsigned message, uintptr_t arg1, uintptr_t arg2);
int MessageWindowCloseTask(ACT* task, unsigned message, uintptr_t arg1, uintptr_t arg2);
