#pragma once
#include <cstdint>

// The input bits that keys, buttons and typed characters give.
namespace InputBit {
constexpr uint32_t Up = 0x1;
constexpr uint32_t Down = 0x2;
constexpr uint32_t Left = 0x4;
constexpr uint32_t Right = 0x8;
constexpr uint32_t Ok = 0x10;
constexpr uint32_t Cancel = 0x20;
constexpr uint32_t Pad1 = 0x40;
constexpr uint32_t Pad3 = 0x80;
constexpr uint32_t Typed = 0x200;
constexpr uint32_t Backspace = 0x400;
constexpr uint32_t MouseLeft = 0x4000;
constexpr uint32_t MouseRight = 0x8000;
constexpr uint32_t LeftShift = 0x10000;
constexpr uint32_t RightShift = 0x20000;
// No key binding gives these two; the game tests them all the same.
constexpr uint32_t Skip = 0x40000;    // held: a pending task skips to its end, text types without waits
constexpr uint32_t NoWait = 0x80000;  // held: text types without waits
constexpr uint32_t Quit = 0x10000000;
}  // namespace InputBit

// The words the input poll leaves for every subsystem to read.
struct InputStateWords {
    uint32_t Held = 0;      // bits held at the last poll
    uint32_t Pressed = 0;   // held at the last poll and not at the one before
    uint32_t Repeat = 0;    // repeating at the last poll, or pressed
    uint32_t Previous = 0;  // Held of the last poll without the typed bit
    int16_t CursorX = 0;
    int16_t CursorY = 0;
    int16_t CursorMoved = 0;  // 1 when the cursor moved since the poll before
    uint8_t TypedChar = 0;
    uint32_t TypedParam = 0;
};

extern InputStateWords InputState;
