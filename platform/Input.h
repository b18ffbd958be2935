#pragma once
#include <cstdint>

#include "foundation/InputState.h"
#include "host/Display.h"

// A keyboard scan code (DirectInput numbering) and the input bits it gives.
// An application table ends at the first pair whose bits are 0.
struct KeyBinding {
    uint32_t scanCode;
    uint32_t bits;
};

struct InputParams {
    void* instance = nullptr;
    host::WindowId window = 0;
    const KeyBinding* bindings = nullptr;  // the application's table, or null
    int32_t mouseMode = 0;                 // 1: relative mouse motion moves the cursor; 0: the caller sets it
    int32_t width = 640;
    int32_t height = 480;
    int32_t repeatDelay = 30;  // polls before a held bit repeats
};

// The 19 built-in pairs, in their order.
extern const KeyBinding BuiltInKeyBindings[19];

// Results of starting the input devices, and the text each one shows.
constexpr uint32_t InputErrInvalidArg = 0x80070057;
constexpr uint32_t InputErrOutOfMemory = 0x8007000E;
constexpr uint32_t InputErrOldVersion = 0x8007047E;
constexpr uint32_t InputErrBetaVersion = 0x80070481;
const char* InputErrorText(uint32_t result, char* buf, int size);

// Stores the parameters and opens keyboard and mouse of the display for the
// window; 1 on success. Without a window it shows the input system's box
// and returns 0.
int InitInput(const InputParams& params);
void AcquireInput();
void ClearInputState();
void PostInputChar(uint32_t character, uint32_t param);
void SetInputCursor(int x, int y);
// One poll: Held, Pressed, Repeat and the cursor; returns Held, or 0 when a
// device could not be read (the state is then cleared).
uint32_t PollInput();
void UpdateInputRepeat();
