#include "foundation/Waits.h"

#include "foundation/FrameStep.h"
#include "foundation/InputState.h"
#include "host/Clock.h"

namespace {

// After a click ended a wait, frames run until the click set is let go.
void WaitRelease() {
    FrameStep();
    while (InputState.Held & ClickSet) FrameStep();
}

// The input this frame that ends a wait on mask: the pressed bits for a click,
// the held bits for a hold, or 0.
uint32_t EndingInput(uint32_t mask) {
    if ((mask & WaitOnClick) && (InputState.Pressed & ClickSet)) return InputState.Pressed;
    if ((mask & WaitOnHold) && (InputState.Held & HoldSet)) return InputState.Held;
    return 0;
}

// A wait without a bound always ends on a click when its mask is empty.
uint32_t UnboundedMask(uint32_t mask) {
    return mask == 0 ? WaitOnClick : mask;
}

}  // namespace

uint32_t WaitFrames(int count, uint32_t mask) {
    if (count > 0) {
        for (int i = 0; i < count; ++i) {
            FrameStep();
            if (uint32_t input = EndingInput(mask)) return input;
        }
        return 0;
    }
    uint32_t result;
    do {
        FrameStep();
    } while ((result = EndingInput(UnboundedMask(mask))) == 0);
    if (mask & WaitOnClick) WaitRelease();
    return result;
}

uint32_t WaitTime(uint32_t milliseconds, uint32_t mask) {
    if (milliseconds > 0) {
        uint32_t t0 = host::Milliseconds();
        while (true) {
            if (uint32_t input = EndingInput(mask)) return input;
            FrameStep();
            if (host::Milliseconds() - t0 >= milliseconds) return 0;
        }
    }
    uint32_t result;
    while ((result = EndingInput(UnboundedMask(mask))) == 0) FrameStep();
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
