/*
 * Turns keyboard and mouse readings into the shared InputState once per poll. InitInput stores the
 * parameters and opens the devices; until it succeeds, PollInput reports an empty state. PollInput
 * gathers the held bits from the built-in and the application's bindings, adds the mouse buttons,
 * moves the cursor, and then derives the pressed and repeating bits. The module record keeps what
 * must last between polls: the last cursor position, the repeat counters and the mark for a typed
 * character.
 */
#include "platform/Input.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/Cp932.h"
#include "foundation/DebugOutput.h"

const KeyBinding BuiltInKeyBindings[19] = {
    {0xC8, InputBit::Up},        {0xD0, InputBit::Down},       {0xCB, InputBit::Left},
    {0xCD, InputBit::Right},     {0x48, InputBit::Up},         {0x50, InputBit::Down},
    {0x4B, InputBit::Left},      {0x4D, InputBit::Right},      {0x9C, InputBit::Ok},
    {0x1C, InputBit::Ok},        {0x01, InputBit::Cancel},     {0x52, InputBit::Cancel},
    {0x4F, InputBit::Pad1},      {0x51, InputBit::Pad3},       {0x47, InputBit::LeftShift},
    {0x2A, InputBit::LeftShift}, {0x49, InputBit::RightShift}, {0x36, InputBit::RightShift},
    {0x58, InputBit::Quit},
};

namespace {

struct InputModule {
    InputParams params;
    bool open = false;
    int16_t lastX = 0, lastY = 0;
    bool typed = false;
    uint8_t counters[32] = {};
    uint32_t polls = 0;
};

InputModule& Module() {
    static InputModule m;
    return m;
}

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

uint32_t Fail() {
    // Our devices have no loss of their own; a failed read re-opens them and
    // reports an empty state for this frame.
    AcquireInput();
    // This also clears Previous, so a key still down at the next good poll counts as newly
    // pressed.
    ClearInputState();
    return 0;
}

}  // namespace

// Known codes return fixed texts; any other code is written into buf, so that result lasts only as
// long as the caller's buffer.
const char* InputErrorText(uint32_t result, char* buf, int size) {
    switch (result) {
        case InputErrInvalidArg:
            return "パラメータが不正です。";
        case InputErrOutOfMemory:
            return "メモリ不足です。";
        case InputErrOldVersion:
            return "DirectInput のバージョンが古い可能性があります。";
        case InputErrBetaVersion:
            return "DirectInput はベータバージョンです。";
        default:
            cp932::FormatBounded(buf, static_cast<size_t>(size), "エラーコード：%X", result);
            return buf;
    }
}

int InitInput(const InputParams& params) {
    InputModule& m = Module();
    m.params = params;
    m.open = false;
    if (!host::GetDisplay().IsWindow(params.window)) {
        char buf[64];
        MessageBoxPrintf(nullptr, "DirectInput Initialize", "%s", InputErrorText(InputErrInvalidArg, buf, sizeof buf));
        return 0;
    }
    m.open = true;
    AcquireInput();
    m.lastX = m.lastY = 0;
    return 1;
}

void AcquireInput() {
    // Reading the devices again after a loss drops motion gathered meanwhile.
    host::MouseState discard;
    if (Module().open) host::GetDisplay().ReadMouse(discard);
}

void ClearInputState() {
    InputState.Held = 0;
    InputState.Pressed = 0;
    InputState.Repeat = 0;
    InputState.Previous = 0;
    InputState.TypedChar = 0;
    InputState.TypedParam = 0;
}

// Keeps the low byte of the character. A second character posted before the next poll replaces the
// first.
void PostInputChar(uint32_t character, uint32_t param) {
    InputState.TypedChar = static_cast<uint8_t>(character);
    InputState.TypedParam = param;
    Module().typed = true;
}

void SetInputCursor(int x, int y) {
    InputState.CursorX = static_cast<int16_t>(x);
    InputState.CursorY = static_cast<int16_t>(y);
}

uint32_t PollInput() {
    InputModule& m = Module();
    host::Display& display = host::GetDisplay();
    InputState.Held = 0;
    uint8_t keys[256];
    if (!m.open || !display.ReadKeyboard(keys)) return Fail();
    uint32_t held = 0;
    for (const KeyBinding& b : BuiltInKeyBindings) {
        if (keys[b.scanCode & 0xFF] & 0x80) held |= b.bits;
    }
    if (m.params.bindings) {
        // InitInput copied just the pointer, so the application's table must stay alive while
        // polling goes on.
        for (const KeyBinding* b = m.params.bindings; b->bits != 0; ++b) {
            if (keys[b->scanCode & 0xFF] & 0x80) held |= b->bits;
        }
    }
    host::MouseState mouse;
    if (!display.ReadMouse(mouse)) return Fail();
    int w = m.params.width, h = m.params.height;
    // Buttons count only while the cursor is inside the area, judged by its position before this
    // poll's motion is added.
    if (InputState.CursorX >= 0 && InputState.CursorX < w && InputState.CursorY >= 0 && InputState.CursorY < h) {
        if (mouse.buttons[0] & 0x80) held |= InputBit::MouseLeft;
        if (mouse.buttons[1] & 0x80) held |= InputBit::MouseRight;
    }
    if (m.params.mouseMode == 1) {
        // Faster motion is doubled: 4 moves the cursor by 4, while 5 moves it by 10.
        int dx = std::abs(mouse.dx) >= 5 ? mouse.dx * 2 : mouse.dx;
        int dy = std::abs(mouse.dy) >= 5 ? mouse.dy * 2 : mouse.dy;
        SetInputCursor(Clamp(InputState.CursorX + dx, 0, w - 1), Clamp(InputState.CursorY + dy, 0, h - 1));
    }
    InputState.CursorMoved = (InputState.CursorX != m.lastX || InputState.CursorY != m.lastY) ? 1 : 0;
    m.lastX = InputState.CursorX;
    m.lastY = InputState.CursorY;
    InputState.Held = held;
    // Keeps bits that are down now and were up at the last poll: previous 01 and held 11 give 10.
    // A released bit changes too, but the final mask drops it.
    InputState.Pressed = (InputState.Previous ^ held) & held;
    InputState.Previous = held;
    UpdateInputRepeat();
    // UpdateInputRepeat reads Held and overwrites Repeat, so the fresh presses are merged in after
    // it.
    InputState.Repeat |= InputState.Pressed;
    if (m.typed) {
        // Set after Pressed, Previous and Repeat are settled, so a typed character shows in Held
        // for one poll and never repeats.
        InputState.Held |= InputBit::Typed;
        m.typed = false;
    }
    return InputState.Held;
}

// With a delay of 30, a bit's counter fills during its first 30 held polls; after that it repeats
// whenever polls is a multiple of 4. The poll count is shared, so bits past their delay repeat
// together. Letting go resets the counter.
void UpdateInputRepeat() {
    InputModule& m = Module();
    uint16_t delay = static_cast<uint16_t>(m.params.repeatDelay);
    uint32_t repeat = 0;
    for (int bit = 0; bit < 32; ++bit) {
        if (InputState.Held & (1u << bit)) {
            if (m.counters[bit] < delay)
                ++m.counters[bit];
            else if (m.polls % 4 == 0)
                repeat |= 1u << bit;
        } else {
            m.counters[bit] = 0;
        }
    }
    ++m.polls;
    InputState.Repeat = repeat;
}
