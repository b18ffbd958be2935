/*
 * Checks keyboard, mouse and typed-character input by setting device state on a HeadlessDisplay
 * and polling. Each PollInput reads the devices, updates the shared InputState and returns the
 * bits in force for that poll, so results depend on the number and order of polls. InitInput must
 * succeed first, and the fixture then clears the state, places the cursor inside the play area and
 * polls once to start each test from rest. One separate test covers a start that fails.
 */
#include <gtest/gtest.h>

#include "host/MessageBoxHost.h"
#include "host/headless/HeadlessDisplay.h"
#include "host/headless/ScriptedMessageBox.h"
#include "platform/Input.h"

namespace {

// Pairs of scan code and input bit that the program adds to the built-in keys. The row of zeros
// closes the list; SetUp hands the array over with no length beside it.
const KeyBinding kAppKeys[] = {{0x39, InputBit::Cancel}, {0x0E, InputBit::Backspace}, {0, 0}};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = display.CreateWindow({});
        InputParams p;
        p.window = window;
        p.bindings = kAppKeys;
        p.width = 800;
        p.height = 600;
        p.repeatDelay = 15;
        ASSERT_EQ(InitInput(p), 1);
        // InputState outlives a single test, so what an earlier one left behind is cleared here.
        // The poll at the end takes in the new cursor position before a test looks at changes.
        ClearInputState();
        SetInputCursor(100, 100);
        PollInput();
    }
    host::HeadlessDisplay display;
    host::ScopedDisplay scoped{&display};
    host::WindowId window = 0;
};

}  // namespace

TEST_F(InputTest, HeldAndPressed) {
    display.SetKey(0x1C, true);
    EXPECT_EQ(PollInput(), InputBit::Ok);
    EXPECT_EQ(InputState.Pressed, InputBit::Ok);
    // The key is still down, so the second poll keeps it in Held but no longer reports it in
    // Pressed.
    PollInput();
    EXPECT_EQ(InputState.Held, InputBit::Ok);
    EXPECT_EQ(InputState.Pressed, 0u);
}

TEST_F(InputTest, BindingsOfBothTables) {
    struct Case {
        uint8_t scan;
        uint32_t bits;
    } cases[] = {{0xC8, InputBit::Up},         {0x48, InputBit::Up},
                 {0xD0, InputBit::Down},       {0x50, InputBit::Down},
                 {0xCB, InputBit::Left},       {0x4B, InputBit::Left},
                 {0xCD, InputBit::Right},      {0x4D, InputBit::Right},
                 {0x9C, InputBit::Ok},         {0x1C, InputBit::Ok},
                 {0x01, InputBit::Cancel},     {0x52, InputBit::Cancel},
                 {0x4F, InputBit::Pad1},       {0x51, InputBit::Pad3},
                 {0x47, InputBit::LeftShift},  {0x2A, InputBit::LeftShift},
                 {0x49, InputBit::RightShift}, {0x36, InputBit::RightShift},
                 {0x58, InputBit::Quit},       {0x39, InputBit::Cancel},
                 {0x0E, InputBit::Backspace},  {0x1E, 0}};
    for (const auto& c : cases) {
        // Releases the last key and polls once, so that its bit cannot carry over into the next
        // case. Code 0x1E is in neither table and must give no bits.
        display.ReleaseAll();
        PollInput();
        display.SetKey(c.scan, true);
        EXPECT_EQ(PollInput(), c.bits) << std::hex << int(c.scan);
    }
}

TEST_F(InputTest, RepeatStartsAfterTheDelayEveryFourthPoll) {
    display.SetKey(0xC8, true);
    std::vector<int> repeats;
    // The delay is 15 polls, after which repeats come 4 apart. The first may fall anywhere from
    // poll 16 to 19, which leaves the phase of the step open. Even a start at 19 gives 23 and 27
    // as well, so 30 polls are enough for the three repeats the test needs.
    for (int poll = 1; poll <= 30; ++poll) {
        PollInput();
        if (poll == 1) {
            EXPECT_EQ(InputState.Repeat, InputBit::Up) << "a press repeats at once";
        } else if (InputState.Repeat & InputBit::Up) {
            repeats.push_back(poll);
        }
    }
    ASSERT_GE(repeats.size(), 3u);
    EXPECT_GE(repeats[0], 16);
    EXPECT_LE(repeats[0], 19);
    EXPECT_EQ(repeats[1] - repeats[0], 4);
    EXPECT_EQ(repeats[2] - repeats[1], 4);
}

TEST_F(InputTest, MouseButtonsCountOnlyInsideThePlayArea) {
    display.mouse.buttons[0] = 0x80;
    display.mouse.buttons[1] = 0x80;
    EXPECT_EQ(PollInput(), InputBit::MouseLeft | InputBit::MouseRight);
    // The play area is 800 wide, so x runs from 0 to 799 and 800 is the first column outside. The
    // buttons are still down but no longer count.
    SetInputCursor(800, 100);
    EXPECT_EQ(PollInput(), 0u);
}

TEST_F(InputTest, RelativeMouseModeDoublesFastMotionAndClamps) {
    InputParams p;
    p.window = window;
    p.mouseMode = 1;
    p.width = 800;
    p.height = 600;
    ASSERT_EQ(InitInput(p), 1);
    SetInputCursor(100, 100);
    // A motion of 4 is taken as it is: 100 becomes 104. From 5 on it counts double in either
    // direction, so the next poll moves x by 10 to 114 and y by -10 to 90.
    display.mouse.dx = 4;
    PollInput();
    EXPECT_EQ(InputState.CursorX, 104);
    EXPECT_EQ(InputState.CursorMoved, 1);
    display.mouse.dx = 5;
    display.mouse.dy = -5;
    PollInput();
    EXPECT_EQ(InputState.CursorX, 114);
    EXPECT_EQ(InputState.CursorY, 90);
    // No new motion was set, so this poll shows that a motion is used up by the poll that reads
    // it.
    PollInput();
    EXPECT_EQ(InputState.CursorMoved, 0);
    // Far beyond the area on both axes, so the cursor stops at the last column, 799, and the first
    // row, 0.
    display.mouse.dx = 5000;
    display.mouse.dy = -5000;
    PollInput();
    EXPECT_EQ(InputState.CursorX, 799);
    EXPECT_EQ(InputState.CursorY, 0);
}

TEST_F(InputTest, TypedCharacterIsHeldForOnePollOnly) {
    PostInputChar('a', 0x1E0001);
    // The typed bit is in the returned value but stays out of Pressed and Previous, so code that
    // looks for key presses does not see it.
    EXPECT_EQ(PollInput(), InputBit::Typed);
    EXPECT_EQ(InputState.Pressed, 0u);
    EXPECT_EQ(InputState.Previous, 0u);
    EXPECT_EQ(InputState.TypedChar, 'a');
    EXPECT_EQ(PollInput(), 0u);
}

TEST_F(InputTest, LostInputClearsTheState) {
    display.SetKey(0x1C, true);
    PollInput();
    display.keyboardFails = true;
    EXPECT_EQ(PollInput(), 0u);
    EXPECT_EQ(InputState.Held | InputState.Pressed | InputState.Repeat | InputState.Previous, 0u);
    display.keyboardFails = false;
    // The key is still down and the keyboard works again, but a failing mouse alone also empties
    // the poll.
    display.mouseFails = true;
    EXPECT_EQ(PollInput(), 0u);
    display.mouseFails = false;
    EXPECT_EQ(PollInput(), InputBit::Ok);
    EXPECT_EQ(InputState.Pressed, InputBit::Ok) << "the state was cleared, so the key counts as new";
}

TEST(InputInit, WithoutAWindowShowsTheInputBox) {
    host::HeadlessDisplay display;
    host::ScopedDisplay scoped(&display);
    host::ScriptedMessageBox boxes;
    host::ScopedMessageBoxHost sb(&boxes);
    InputParams p;
    // Parameters left at their defaults name no window, so the start returns 0 and shows one box.
    EXPECT_EQ(InitInput(p), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "DirectInput Initialize");
    EXPECT_EQ(boxes.shown[0].text, "パラメータが不正です。");
    EXPECT_EQ(PollInput(), 0u);
    char buf[64];
    // A code without a text of its own is shown as eight hex digits; a known one gets its fixed
    // message.
    EXPECT_STREQ(InputErrorText(0x80004005, buf, sizeof buf), "エラーコード：80004005");
    EXPECT_STREQ(InputErrorText(InputErrOutOfMemory, buf, sizeof buf), "メモリ不足です。");
}
