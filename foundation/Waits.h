#pragma once
#include <cstdint>

// Waits over FrameStep() and the input words. Every one of them may throw
// what FrameStep throws (the orderly quit, an error, a ScriptException).
//
// Masks: bit 0 (WaitOnClick) ends the wait on a new press of the click set
// (mouse buttons, Ok, Cancel) and then waits for its release; bit 1
// (WaitOnHold) ends it while a key of the hold set (right button, Shift) is held.
constexpr uint32_t WaitOnClick = 1;
constexpr uint32_t WaitOnHold = 2;
constexpr uint32_t ClickSet = 0xC030;
constexpr uint32_t HoldSet = 0x38000;

// count frames (count 0: until the input of the mask); returns the input word
// that ended the wait early, or 0.
uint32_t WaitFrames(int count, uint32_t mask);
// At most the given time (0: until the input of the mask); the input is
// tested before each frame, so input of the frame before the call counts.
uint32_t WaitTime(uint32_t milliseconds, uint32_t mask);
// A click, then every input released; returns the Pressed word of the click.
uint32_t WaitClick();

// A start time on the millisecond clock.
struct Stopwatch {
    uint32_t start = 0;
    uint32_t Start();
    // 1 when at least ms have passed since Start (right across the clock's wrap).
    int HasElapsed(uint32_t ms) const;
};
