#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "host/MenuDescription.h"
#include "host/PressLatch.h"
#include "host/headless/HeadlessDisplay.h"

// The headless display with the window system's ways, for the replay tool:
// key presses and button clicks shorter than a frame are still seen once,
// keys type characters and fire the window's accelerators, and pointer moves
// reach the window as messages (only the latest move waits in the queue).
// The pointer is unknown until the first move.
class ReplayDisplay : public host::HeadlessDisplay {
public:
    ReplayDisplay() { cursorKnown = false; }

    host::WindowId CreateWindow(const host::WindowParams& wp) override;
    // Each look at the queue first runs beforePump; each frame's end, after
    // the clock has moved on, runs frameEnded.
    bool PeekMessage(host::Message& out) override;
    void EndFrame(bool repainted) override;
    bool ReadKeyboard(uint8_t out[256]) override;
    bool ReadMouse(host::MouseState& out) override;

    // What the user does.
    void Key(uint8_t scanCode, bool down);
    void Button(int index, bool down);  // the mouse state's button index: 0 left, 1 right
    void Pointer(int x, int y);         // client coordinates
    void Wheel(int notches);            // positive away from the user

    std::function<void()> beforePump;
    std::function<void()> frameEnded;

private:
    bool Held(uint8_t a, uint8_t b) const { return held_[a] || held_[b]; }

    std::vector<host::Accelerator> accelerators_;
    bool held_[256] = {};
    host::PressLatch<256> keyLatch_;
    host::PressLatch<sizeof(host::MouseState::buttons)> buttonLatch_;
};

// The character a key types on a US layout, as the window system sends it:
// letters (capitals with shift), digits, space, and the control characters
// of Return, Esc, Back space and Tab; 0 for the others.
char TypedCharacter(uint8_t scanCode, bool shift);
