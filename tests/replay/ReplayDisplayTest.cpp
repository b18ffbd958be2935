/*
 * Feeds a ReplayDisplay with keys, buttons, pointer moves and wheel notches, then checks what a
 * program would get back from it. Input comes out in two ways: as messages taken with PeekMessage,
 * and as device states polled with ReadKeyboard and ReadMouse, where a poll also uses up what
 * happened since the last one. The fixture opens one window with the program's menu, while the key
 * table opens a fresh display for each case. The last test covers the hooks that run around the
 * message pump and the end of a frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/MenuDescription.h"
#include "host/headless/HeadlessClock.h"
#include "main/state/MenuCommand.h"
#include "tools/replay/ReplayDisplay.h"
#include "tools/replay/ReplayInput.h"

namespace {

// The program's own menu and accelerators on a fresh window.
class ReplayDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A failed ASSERT here also keeps the test body from running, so no test goes on without a
        // menu or a window.
        ASSERT_TRUE(host::LoadMenuDescription(REPLAY_RESOURCES_DIR "/menu.txt", menu, error)) << error;
        host::WindowParams wp;
        wp.menu = &menu;
        window = display.CreateWindow(wp);
        ASSERT_NE(window, 0u);
    }
    // Declared before the display so that it is destroyed after it, since the window was given a
    // pointer to this menu.
    host::MenuDescription menu;
    ReplayDisplay display;
    host::WindowId window = 0;
};

TEST_F(ReplayDisplayTest, KeysTypeCharactersAndFireTheAccelerators) {
    struct Case {
        std::vector<const char*> keys;  // pressed in order, held
        std::vector<std::string> messages;
    };
    const std::string f10 = "command " + std::to_string(CommandMenuKey);
    const std::string altEnter = "command " + std::to_string(CommandToggleScreenMode);
    const std::string ctrlZ = "command " + std::to_string(CommandStepBack);
    // Shift turns A from 97 into 65 but leaves 7 at 55. Accelerators want their exact modifiers:
    // F10 alone fires and with Shift does not, Alt+Return fires and with Ctrl added does not.
    const Case cases[] = {
        {{"A"}, {"char 97"}},
        {{"LSHIFT", "A"}, {"char 65"}},
        {{"RSHIFT", "7"}, {"char 55"}},
        {{"LCONTROL", "A"}, {}},
        {{"SPACE"}, {"char 32"}},
        {{"RETURN"}, {"char 13"}},
        {{"ESCAPE"}, {"char 27"}},
        {{"UP", "NUMPAD8"}, {}},
        {{"F10"}, {f10}},
        {{"LSHIFT", "F10"}, {}},
        {{"LMENU", "RETURN"}, {altEnter}},
        {{"RMENU", "NUMPADENTER"}, {altEnter}},
        {{"LCONTROL", "LMENU", "RETURN"}, {}},
        {{"LCONTROL", "Z"}, {ctrlZ}},
        {{"RCONTROL", "Z"}, {ctrlZ}},
        {{"Z"}, {"char 122"}},
    };
    for (const Case& c : cases) {
        // Keys are never released here, so a display shared between cases would carry a held Shift
        // or Ctrl into the next one.
        ReplayDisplay d;
        host::WindowParams wp;
        wp.menu = &menu;
        ASSERT_NE(d.CreateWindow(wp), 0u);
        for (const char* n : c.keys) d.Key(ScanCodeOfKeyName(n), true);
        std::vector<std::string> got;
        host::Message m;
        // Whatever is not a character is listed as a command, so a stray message of another kind
        // still adds an entry and fails the comparison.
        while (d.PeekMessage(m))
            got.push_back(m.code == host::MsgChar ? "char " + std::to_string(m.wParam)
                                                  : "command " + std::to_string(m.wParam));
        EXPECT_EQ(got, c.messages) << c.keys.back();
    }
}

TEST_F(ReplayDisplayTest, APressShorterThanAFrameIsSeenOnce) {
    const uint8_t f12 = ScanCodeOfKeyName("F12");
    uint8_t keys[256];
    // Both calls come before any poll, so the key is already up when it is read; the press has to
    // be remembered until then.
    display.Key(f12, true);
    display.Key(f12, false);
    ASSERT_TRUE(display.ReadKeyboard(keys));
    EXPECT_EQ(keys[f12], 0x80) << "down at the poll after the tap";
    ASSERT_TRUE(display.ReadKeyboard(keys));
    EXPECT_EQ(keys[f12], 0) << "then up";

    display.Key(f12, true);
    ASSERT_TRUE(display.ReadKeyboard(keys));
    ASSERT_TRUE(display.ReadKeyboard(keys));
    EXPECT_EQ(keys[f12], 0x80) << "held until let go";
    display.Key(f12, false);
    ASSERT_TRUE(display.ReadKeyboard(keys));
    EXPECT_EQ(keys[f12], 0);

    // Mouse buttons follow the same rule as keys, each on its own: the tap on button 1 leaves
    // button 0 at 0.
    host::MouseState mouse;
    display.Button(1, true);
    display.Button(1, false);
    ASSERT_TRUE(display.ReadMouse(mouse));
    EXPECT_EQ(mouse.buttons[1], 0x80);
    EXPECT_EQ(mouse.buttons[0], 0);
    ASSERT_TRUE(display.ReadMouse(mouse));
    EXPECT_EQ(mouse.buttons[1], 0);
}

TEST_F(ReplayDisplayTest, ThePointerMovesAsMessagesAndAsRelativeMotion) {
    int x = 0, y = 0;
    EXPECT_FALSE(display.CursorPos(window, x, y)) << "unknown until it moves";
    display.Pointer(10, 20);
    host::MouseState mouse;
    ASSERT_TRUE(display.ReadMouse(mouse));
    EXPECT_EQ(mouse.dx, 0) << "the first position is no motion";
    display.Pointer(15, 25);
    display.Pointer(17, 20);
    display.Pointer(17, 20);
    display.Wheel(-2);
    ASSERT_TRUE(display.ReadMouse(mouse));
    // Motion adds up between polls, counted from the first position: 5 + 2 = 7 across, 5 - 5 = 0
    // down. The wheel gives 120 per notch, so -2 becomes -240.
    EXPECT_EQ(mouse.dx, 7);
    EXPECT_EQ(mouse.dy, 0);
    EXPECT_EQ(mouse.dz, -240);
    ASSERT_TRUE(display.CursorPos(window, x, y));
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, 20);

    std::vector<host::Message> taken;
    host::Message m;
    while (display.PeekMessage(m)) taken.push_back(m);
    ASSERT_EQ(taken.size(), 2u) << "one cursor message and the latest move";
    EXPECT_EQ(taken[0].code, host::MsgSetCursor);
    EXPECT_EQ(taken[0].lParam, host::HitClient);
    EXPECT_EQ(taken[1].code, host::MsgMouseMove);
    EXPECT_EQ(host::PointX(taken[1].lParam), 17);
    EXPECT_EQ(host::PointY(taken[1].lParam), 20);
}

TEST_F(ReplayDisplayTest, ThePumpAndTheFrameEndCallTheRun) {
    host::HeadlessClock clock(100);
    display.clock = &clock;
    std::vector<std::string> calls;
    // The hook runs inside PeekMessage before the queue is looked at, so its MsgClose is returned
    // by that same call.
    display.beforePump = [&] {
        calls.push_back("pump " + std::to_string(display.frames));
        display.Post(host::MsgClose);
    };
    display.frameEnded = [&] { calls.push_back("end " + std::to_string(clock.Milliseconds())); };
    host::Message m;
    ASSERT_TRUE(display.PeekMessage(m)) << "what the run posts before the look is taken by it";
    EXPECT_EQ(m.code, host::MsgClose);
    display.EndFrame(false);
    // The clock starts at 100 and has moved on by 16 when frameEnded runs, hence 116.
    EXPECT_EQ(calls, (std::vector<std::string>{"pump 0", "end 116"}));
}

}  // namespace
