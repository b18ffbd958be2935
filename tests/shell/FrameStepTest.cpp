/*
 * Drives single passes of the shell's frame loop, and the waits built on top of it, against a
 * simulated display, mouse, keyboard and clock. A test queues messages or sets keys, installs
 * scene and repaint hooks, then calls FrameStep directly or through WaitTime, WaitFrames or
 * WaitClick. Input changed inside a scene hook is seen at the next frame's poll, so the expected
 * frame counts run one past the change. Request flags and pointers such as PendingScriptRequest
 * and SkipFlagPointer are globals shared with the code being tested, so tests that set them put
 * them back.
 */
#include "ShellFixture.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/ScriptException.h"
#include "foundation/Waits.h"
#include "main/state/MenuCommand.h"
#include "main/state/ShellHelpers.h"

namespace {

std::vector<std::string>* order = nullptr;

// The slot number travels in the task's data pointer, so one function serves all sixteen slots.
// Messages other than Tick leave no entry, and neither does a tick while order is null.
int RecordingTask(ACT* task, unsigned message, uintptr_t, uintptr_t) {
    if (message == static_cast<unsigned>(ActMessage::Tick) && order)
        order->push_back("slot" + std::to_string(reinterpret_cast<intptr_t>(task->data)));
    return 1;
}

// Gives the Type of the ExceptionHandle that f throws, or -1 when f returns normally. Other
// exception types pass through and fail the test.
int QuitType(const std::function<void()>& f) {
    try {
        f();
    } catch (const ExceptionHandle& e) {
        return e.Type;
    }
    return -1;
}

}  // namespace

TEST_F(ShellTest, FrameStepRunsItsStepsInOrder) {
    std::vector<std::string> seen;
    order = &seen;
    // Attached from 15 down to 0, so a result in rising order comes from the slot numbers and not
    // from the order of attaching.
    for (intptr_t slot = 15; slot >= 0; --slot)
        AttachToActSlot(static_cast<int>(slot), MakeACT(RecordingTask, reinterpret_cast<void*>(slot)));
    GetFrameHooks().updateScene = [&] { seen.push_back("scene"); };
    GetFrameHooks().repaint = [&] {
        seen.push_back("repaint");
        return true;
    };
    display.Post(host::MsgCommand, CommandMenuKey);  // a message, dispatched before anything else
    FrameStep();
    // The list is a local of this test, so the tasks must lose their pointer to it before it goes
    // away.
    order = nullptr;
    std::vector<std::string> expected = {"slot0", "slot1", "scene", "slot2", "repaint"};
    for (int s = 3; s <= 15; ++s) expected.push_back("slot" + std::to_string(s));
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(display.queue.empty());
    EXPECT_EQ(display.repaintedFrames, 1);
}

TEST_F(ShellTest, RequestsBecomeScriptExceptions) {
    struct Case {
        int request;
        int kind;
    } cases[] = {{1, ReturnToTitle}, {2, LoadPendingSlot}, {3, StepBack}};
    for (const auto& c : cases) {
        // The request must be back at 0 by the time the exception arrives; otherwise the next
        // frame would raise it again.
        PendingScriptRequest = c.request;
        try {
            FrameStep();
            ADD_FAILURE() << c.request;
        } catch (const ScriptException& e) {
            EXPECT_EQ(e.kind, c.kind);
        }
        EXPECT_EQ(PendingScriptRequest, 0);
    }
    PendingScriptRequest = 7;  // not a request: left alone
    FrameStep();
    EXPECT_EQ(PendingScriptRequest, 7);
    PendingScriptRequest = 0;
}

TEST_F(ShellTest, QuitMessageEndsThePumpingAndIsNotActedOn) {
    int scenes = 0;
    GetFrameHooks().updateScene = [&] { ++scenes; };
    // The paint message queued behind the quit shows where pumping stopped: it is still there
    // after the first frame and gone after the second.
    display.Post(host::MsgQuit);
    display.Post(host::MsgPaint);
    EXPECT_EQ(QuitType([] { FrameStep(); }), -1) << "no quit";
    EXPECT_EQ(scenes, 1) << "the frame goes on";
    ASSERT_EQ(display.queue.size(), 1u) << "the message after it waits for the next pass";
    EXPECT_EQ(display.queue[0].code, host::MsgPaint);
    FrameStep();
    EXPECT_TRUE(display.queue.empty());
}

TEST_F(ShellTest, ConfirmedCloseEndsInTheOrderlyQuit) {
    QuitRequested = 1;
    display.Post(host::MsgPaint);
    EXPECT_EQ(QuitType([] { FrameStep(); }), 1);
    EXPECT_EQ(QuitRequested, 0) << "the request is taken when the quit is raised";
    QuitRequested = 0;
}

TEST_F(ShellTest, QuitKeyTaskEndsOnF12) {
    AttachToActSlot(0, MakeACT(QuitKeyTask, nullptr));
    // A frame with the key up must pass without throwing; it runs outside QuitType so that a quit
    // here fails the test.
    FrameStep();
    display.SetKey(0x58, true);
    EXPECT_EQ(QuitType([] { FrameStep(); }), 1);
    EXPECT_EQ(QuitKeyTask(nullptr, 3, 0, 0), 3);
}

TEST_F(ShellTest, InactiveFrameStepOnlyPumpsUntilActivated) {
    std::vector<std::string> seen;
    GetFrameHooks().updateScene = [&] { seen.push_back("scene"); };
    display.Post(host::MsgActivateApp, 0);
    window->HandleMessage(host::MsgActivateApp, 0, 0);
    AppActive = 0;
    int waits = 0;
    // Each wait posts a message for the pump to take. The first leaves the application inactive,
    // so a second wait follows; that one activates it, and the same FrameStep call then runs its
    // one scene update.
    display.onWait = [&] {
        ++waits;
        EXPECT_TRUE(seen.empty()) << "the game does not advance while inactive";
        if (waits == 2) {
            AppActive = 1;
            display.Post(host::MsgPaint);
        }
        display.Post(host::MsgPaint);
    };
    FrameStep();
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ShellTest, CursorInsideTheClientAreaReachesTheInput) {
    display.cursorX = 100;
    display.cursorY = 599;
    FrameStep();
    EXPECT_EQ(InputState.CursorX, 100);
    EXPECT_EQ(InputState.CursorY, 599);
    display.cursorX = 800;
    FrameStep();
    EXPECT_EQ(InputState.CursorX, 100) << "outside the client area: left where it was";
    NoCursorSampling = 1;
    display.cursorX = 5;
    FrameStep();
    EXPECT_EQ(InputState.CursorX, 100);
    NoCursorSampling = 0;
}

TEST_F(ShellTest, FixedFrameSkipping) {
    int repaints = 0;
    GetFrameHooks().repaint = [&] {
        ++repaints;
        return true;
    };
    // The skip count is one less than the period: 2 with 1 repaints every second frame, 4 times in
    // 8, and 16 with 15 repaints twice in 32.
    SkipFrame = 2;
    SetFrameSkip(1);
    for (int i = 0; i < 8; ++i) FrameStep();
    EXPECT_EQ(repaints, 4);
    SkipFrame = 16;
    SetFrameSkip(15);
    repaints = 0;
    for (int i = 0; i < 32; ++i) FrameStep();
    EXPECT_EQ(repaints, 2);
}

TEST_F(ShellTest, MeasuredFrameSkipping) {
    std::vector<int> repaintFrames;
    int frame = 0;
    // The repaint hook advances the clock by this much, which makes it the measured cost of
    // drawing. 100 / 16 gives 6 skipped frames, so repaints lie 7 apart; 10 / 16 gives 0.
    uint32_t cost = 100;
    GetFrameHooks().repaint = [&] {
        repaintFrames.push_back(frame);
        clock.Advance(cost);
        return true;
    };
    SkipFrame = 0;
    SetFrameSkip(0);
    for (frame = 0; frame < 9; ++frame) FrameStep();
    EXPECT_EQ(FrameSkipReload, 6) << "100 ms skips 6 frames";
    ASSERT_GE(repaintFrames.size(), 2u);
    EXPECT_EQ(repaintFrames[1] - repaintFrames[0], 7);
    cost = 10;
    // The old skip count still has to run out before a cheap repaint can be measured, and these 11
    // further frames are enough for that.
    for (; frame < 20; ++frame) FrameStep();
    EXPECT_EQ(FrameSkipReload, 0) << "under 16 ms skips none";
}

TEST_F(ShellTest, SkipTypingFlagClearsWhenTheSkipKeysAreLetGo) {
    int flag = 1;
    SkipFlagPointer = &flag;
    // Nothing was held before this frame, so there is no release to react to. Clearing needs skip
    // bits in Held that the next poll no longer finds.
    FrameStep();
    EXPECT_EQ(flag, 1) << "no key produces the skip bits, so the flag stays";
    for (uint32_t held : {InputBit::Skip, InputBit::NoWait}) {
        flag = 1;
        InputState.Held = held;  // as if a key had given it
        FrameStep();
        EXPECT_EQ(flag, 0) << held;
    }
    SkipFlagPointer = nullptr;
}

TEST_F(ShellTest, ClickBeforeWaitTimeEndsItAtOnceButNotWaitFrames) {
    display.SetKey(0x1C, true);
    FrameStep();
    ASSERT_EQ(InputState.Pressed, InputBit::Ok);
    // WaitTime tests the press left by the previous frame before it runs one of its own, so the
    // frame count stays at 1.
    EXPECT_EQ(WaitTime(1000, WaitOnClick), InputBit::Ok);
    EXPECT_EQ(display.frames, 1) << "no frame ran";

    // A frame with the key up is needed in between, or the second SetKey would be a continued hold
    // and not a new press.
    display.ReleaseAll();
    FrameStep();
    display.SetKey(0x1C, true);
    FrameStep();
    int before = display.frames;
    EXPECT_EQ(WaitFrames(3, WaitOnClick), 0u) << "its first test follows a fresh poll";
    EXPECT_EQ(display.frames - before, 3);
}

TEST_F(ShellTest, WaitTimeEndsOnTimeAndOnAClick) {
    uint32_t start = clock.Milliseconds();
    EXPECT_EQ(WaitTime(100, WaitOnClick), 0u);
    EXPECT_GE(clock.Milliseconds() - start, 100u);
    // The wait can end only between frames, so up to 16 ms of overshoot is allowed.
    EXPECT_LE(clock.Milliseconds() - start, 116u);

    int frames = 0;
    GetFrameHooks().updateScene = [&] {
        if (++frames == 3) display.mouse.buttons[0] = 0x80;
    };
    EXPECT_EQ(WaitTime(10000, WaitOnClick), InputBit::MouseLeft) << "a click ends WaitTime";
}

TEST_F(ShellTest, WaitFramesCountZeroWaitsForTheRelease) {
    int frames = 0;
    GetFrameHooks().updateScene = [&] {
        ++frames;
        // Pressed during frame 2 and polled in frame 3; released during frame 6 and polled in
        // frame 7, where the wait returns. The result is still the button that was pressed,
        // although Held is 0 by then.
        if (frames == 2) display.mouse.buttons[0] = 0x80;
        if (frames == 6) display.mouse.buttons[0] = 0;
    };
    EXPECT_EQ(WaitFrames(0, WaitOnClick), InputBit::MouseLeft);
    EXPECT_EQ(frames, 7) << "returns only after the button was let go (seen at the next poll)";
    EXPECT_EQ(InputState.Held, 0u);

    frames = 0;
    GetFrameHooks().updateScene = [&] {
        ++frames;
        if (frames == 2) display.mouse.buttons[0] = 0x80;
    };
    EXPECT_EQ(WaitFrames(0, 0), InputBit::MouseLeft);
    EXPECT_EQ(frames, 3) << "mask 0 returns at the press";
    display.ReleaseAll();
}

TEST_F(ShellTest, WaitFramesWithShiftHeldReturnsAfterOneFrame) {
    display.SetKey(0x2A, true);
    int before = display.frames;
    // A hold counts even without a new press, so the wait stops after the first of its 10 frames.
    EXPECT_EQ(WaitFrames(10, WaitOnHold), InputBit::LeftShift);
    EXPECT_EQ(display.frames - before, 1);
    display.SetKey(0x2A, false);
}

TEST_F(ShellTest, WaitClickWaitsUntilEverythingIsLetGo) {
    int frames = 0;
    GetFrameHooks().updateScene = [&] {
        ++frames;
        if (frames == 2) display.mouse.buttons[1] = 0x80;
        // The arrow outlasts the button, so letting go of the button in frame 4 is not enough. Its
        // own release in frame 7 is polled in frame 8, and the result remains the right button.
        if (frames == 3) display.SetKey(0xC8, true);  // an arrow held after the click
        if (frames == 4) display.mouse.buttons[1] = 0;
        if (frames == 7) display.SetKey(0xC8, false);
    };
    EXPECT_EQ(WaitClick(), InputBit::MouseRight);
    EXPECT_EQ(frames, 8);
}

TEST(Stopwatch, ElapsedAcrossTheClockWrap) {
    // Advancing by 0x20 wraps the clock to 0x10. Unsigned subtraction of the start still gives
    // 0x20, and a limit equal to the elapsed time counts as reached.
    host::HeadlessClock clock(0xFFFFFFF0u);
    host::ScopedClock scopedClock(&clock);
    Stopwatch w;
    w.Start();
    clock.Advance(0x20);
    EXPECT_EQ(w.HasElapsed(0x20), 1);
    EXPECT_EQ(w.HasElapsed(0x21), 0);
}

TEST(ShellHelpers, MoveRectToKeepsTheSize) {
    // The rectangle is 100 wide and 50 high, so the new right edge is -5 + 100 = 95 and the bottom
    // is 3 + 50 = 53.
    Rect r = MoveRectTo(Rect{10, 20, 110, 70}, -5, 3);
    EXPECT_EQ(r.left, -5);
    EXPECT_EQ(r.top, 3);
    EXPECT_EQ(r.right, 95);
    EXPECT_EQ(r.bottom, 53);
    EXPECT_EQ(FileExists("/nonexistent/file"), 0);
    EXPECT_EQ(FileExists("/proc/self/exe"), 1);
    EXPECT_EQ(VolumeToAttenuation(255), 0);
    EXPECT_LT(VolumeToAttenuation(127), 0);
}
