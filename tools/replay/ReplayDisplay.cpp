/*
 * Feeds scripted keyboard, mouse and wheel input to a program through a headless display. Input
 * arrives by two routes: messages posted to the queue, and device state that ReadKeyboard and
 * ReadMouse hand out when polled. Key serves both routes, and so does Pointer, while Button and
 * Wheel change only the polled state. The hooks beforePump and frameEnded let the driver act at
 * fixed points of the message loop and the frame.
 */
#include "tools/replay/ReplayDisplay.h"

#include <string_view>

#include "tools/replay/ReplayInput.h"

namespace {

// One notch of the wheel, as the window system counts it.
constexpr int kWheelDelta = 120;

namespace scan {
constexpr uint8_t Escape = 0x01, Back = 0x0E, Tab = 0x0F, Return = 0x1C, Space = 0x39, PadEnter = 0x9C;
// The right-hand Ctrl and Alt and the keypad Enter are their counterparts plus 0x80; right Shift
// has a code of its own.
constexpr uint8_t LeftControl = 0x1D, RightControl = 0x9D;
constexpr uint8_t LeftAlt = 0x38, RightAlt = 0xB8;
constexpr uint8_t LeftShift = 0x2A, RightShift = 0x36;
}  // namespace scan

}  // namespace

char TypedCharacter(uint8_t code, bool shift) {
    struct Row {
        uint8_t first;
        std::string_view keys;
    };
    static constexpr Row rows[] = {{0x02, "1234567890"}, {0x10, "qwertyuiop"}, {0x1E, "asdfghjkl"}, {0x2C, "zxcvbnm"}};
    for (const Row& r : rows) {
        // Codes run on from the row's first key: 0x12 lies in the row starting at 0x10, at index
        // 2, and gives 'e'.
        if (code >= r.first && code < r.first + r.keys.size()) {
            const char c = r.keys[code - r.first];
            // Shift affects letters only; a digit stays a digit.
            return shift && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    switch (code) {
        case scan::Return:
        case scan::PadEnter:
            return '\r';
        case scan::Escape:
            return 0x1B;
        case scan::Back:
            return 0x08;
        case scan::Tab:
            return '\t';
        case scan::Space:
            return ' ';
        default:
            // Zero means the key types nothing, and Key then posts no character.
            return 0;
    }
}

host::WindowId ReplayDisplay::CreateWindow(const host::WindowParams& wp) {
    const host::WindowId w = HeadlessDisplay::CreateWindow(wp);
    // The newest window's accelerators replace the old ones, and a window without a menu clears
    // them. A failed creation leaves them as they were.
    if (w) accelerators_ = wp.menu ? wp.menu->accelerators : std::vector<host::Accelerator>();
    return w;
}

bool ReplayDisplay::PeekMessage(host::Message& out) {
    // Runs before the queue is looked at, so input added by the hook can be seen by this same
    // call.
    if (beforePump) beforePump();
    return HeadlessDisplay::PeekMessage(out);
}

void ReplayDisplay::EndFrame(bool repainted) {
    HeadlessDisplay::EndFrame(repainted);
    if (frameEnded) frameEnded();
}

bool ReplayDisplay::ReadKeyboard(uint8_t out[256]) {
    keyLatch_.Read(out);
    return true;
}

bool ReplayDisplay::ReadMouse(host::MouseState& out) {
    out = mouse;
    buttonLatch_.Read(out.buttons);
    // Motion is relative and handed out once: after one notch the first read gives dz 120, the
    // next 0.
    mouse.dx = mouse.dy = mouse.dz = 0;
    return true;
}

// As the window system has it: the key's state first, then the character it
// types (none with Ctrl or Alt held), then the accelerator it fires.
void ReplayDisplay::Key(uint8_t code, bool down) {
    // Updated before the modifiers are looked up, so a modifier's own press already counts as
    // held.
    held_[code] = down;
    if (!down) {
        keyLatch_.Release(code);
        return;
    }
    keyLatch_.Press(code);
    const bool ctrl = Held(scan::LeftControl, scan::RightControl);
    const bool alt = Held(scan::LeftAlt, scan::RightAlt);
    const bool shift = Held(scan::LeftShift, scan::RightShift);
    if (!ctrl && !alt) {
        if (const char c = TypedCharacter(code, shift))
            Post(host::MsgChar, static_cast<uint8_t>(c), 1 | (static_cast<int64_t>(code) << 16));
    }
    for (const host::Accelerator& a : accelerators_) {
        const uint8_t key = ScanCodeOfKeyName(a.keyName);
        // Keypad Enter also fires an accelerator set on Return, but not the reverse.
        const bool same = key == code || (key == scan::Return && code == scan::PadEnter);
        // Modifiers must match exactly: Ctrl+S does not fire while Shift is held too. The loop
        // goes on, so each matching entry posts its command.
        if (same && a.ctrl == ctrl && a.alt == alt && a.shift == shift)
            Post(host::MsgCommand, static_cast<uint64_t>(a.id));
    }
}

void ReplayDisplay::Button(int index, bool down) {
    if (down)
        buttonLatch_.Press(static_cast<size_t>(index));
    else
        buttonLatch_.Release(static_cast<size_t>(index));
}

void ReplayDisplay::Pointer(int x, int y) {
    if (cursorKnown && x == cursorX && y == cursorY) return;
    // The first position has nothing to be measured from, so it adds no motion. Later ones add up
    // until ReadMouse: 10,10 to 13,8 adds 3 and -2.
    if (cursorKnown) {
        mouse.dx += x - cursorX;
        mouse.dy += y - cursorY;
    }
    cursorKnown = true;
    cursorX = x;
    cursorY = y;
    // A move still last in the queue is replaced, and the cursor message before it is reused, so a
    // run of moves leaves one pair with the latest point. Only the tail is checked, which keeps
    // moves in order with other messages.
    if (!queue.empty() && queue.back().code == host::MsgMouseMove) queue.pop_back();
    if (queue.empty() || queue.back().code != host::MsgSetCursor) Post(host::MsgSetCursor, 0, host::HitClient);
    Post(host::MsgMouseMove, 0, host::PackPoint(x, y));
}

void ReplayDisplay::Wheel(int notches) {
    mouse.dz += notches * kWheelDelta;
}
