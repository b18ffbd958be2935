#include "foundation/Waits.h"

#include "foundation/FrameStep.h"
#include "foundation/InputState.h"
#include "platform/host/Clock.h"

namespace {

// After a click ended a wait, frames run until the click set is let go.
void WaitRelease() {
    FrameStep();
    while (InputState.Held & ClickSet) FrameStep();
}

}  // namespace

uint32_t WaitFrames(int count, uint32_t mask) {
    if (count > 0) {
        for (int i = 0; i < count; ++i) {
            FrameStep();
            if ((mask & WaitOnClick) && (InputState.Pressed & ClickSet)) return InputState.Pressed;
            if ((mask & WaitOnHold) && (InputState.Held & HoldSet)) return InputState.Held;
        }
        return 0;
    }
    uint32_t result;
    while (true) {
        FrameStep();
        if ((mask == 0 || (mask & WaitOnClick)) && (InputState.Pressed & ClickSet)) {
            result = InputState.Pressed;
            break;
        }
        if ((mask & WaitOnHold) && (InputState.Held & HoldSet)) {
            result = InputState.Held;
            break;
        }
    }
    if (mask & WaitOnClick) WaitRelease();
    return result;
}

uint32_t WaitTime(uint32_t milliseconds, uint32_t mask) {
    if (milliseconds > 0) {
        uint32_t t0 = host::Milliseconds();
        while (true) {
            if ((mask & WaitOnClick) && (InputState.Pressed & ClickSet)) return InputState.Pressed;
            if ((mask & WaitOnHold) && (InputState.Held & HoldSet)) return InputState.Held;
            FrameStep();
            if (host::Milliseconds() - t0 >= milliseconds) return 0;
        }
    }
    uint32_t result;
    while (true) {
        if ((mask == 0 || (mask & WaitOnClick)) && (InputState.Pressed & ClickSet)) {
            result = InputState.Pressed;
            break;
        }
        if ((mask & WaitOnHold) && (InputState.Held & HoldSet)) {
            result = InputState.Held;
            break;
        }
        FrameStep();
    }
    if (mask & WaitOnClick) WaitRelease();
    return result;
}

uint32_t WaitClick() {
    uint32_t result = WaitFrames(0, WaitOnClick);
    while (InputState.Held != 0) FrameStep();
    return result;
}

uint32_t Stopwatch::Start() {
    start = host::Milliseconds();
    return start;
}

int Stopwatch::HasElapsed(uint32_t ms) const {
    return host::Milliseconds() - start >= ms ? 1 : 0;
}
