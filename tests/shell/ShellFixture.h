#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ACT.h"
#include "foundation/FrameStep.h"
#include "foundation/InputState.h"
#include "host/Clock.h"
#include "host/DebugSink.h"
#include "host/MessageBoxHost.h"
#include "host/headless/CaptureDebugSink.h"
#include "host/headless/HeadlessDisplay.h"
#include "host/headless/ScriptedMessageBox.h"
#include "main/ShellFrameStep.h"
#include "main/state/GameSettings.h"
#include "main/state/ShellState.h"
#include "platform/Input.h"
#include "platform/Window.h"

// The headless display, recorded boxes and debug text a shell fixture keeps
// in place for its whole life.
struct HeadlessHosts {
    host::HeadlessDisplay display;
    host::ScopedDisplay scopedDisplay{&display};
    host::ScriptedMessageBox boxes;
    host::ScopedMessageBoxHost scopedBoxes{&boxes};
    host::CaptureDebugSink debug;
    host::ScopedDebugSink scopedDebug{&debug};
};

// A headless world for the frame step: display, virtual clock, recorded
// boxes and debug text, task slots, input on a main window.
class ShellTest : public ::testing::Test, protected HeadlessHosts {
protected:
    void SetUp() override {
        display.clock = &clock;
        display.frameStepMs = 16;
        InitWindowSystem(nullptr);
        window = new MainWindow;
        MainHwnd = window->Create(nullptr, "Orvella", {240, 212, 1040, 812}, nullptr, 0);
        InputParams p;
        p.window = MainHwnd;
        p.width = 800;
        p.height = 600;
        p.repeatDelay = 15;
        InitInput(p);
        ClearInputState();
        InitActSlots();
        PendingScriptRequest = 0;
        QuitRequested = 0;
        AppActive = 1;
        SkipFrame = 1;
        NoCursorSampling = 0;
        SetFrameSkip(0);
        GetFrameHooks() = FrameHooks();
    }
    void TearDown() override {
        ShutdownActSlots();
        GetFrameHooks() = FrameHooks();
        ShutdownWindowSystem();
        MainHwnd = 0;
    }

    host::HeadlessClock clock{1000};
    host::ScopedClock scopedClock{&clock};
    ScopedFrameStepHandler step{ShellFrameStep};
    MainWindow* window = nullptr;
};
