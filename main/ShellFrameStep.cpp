#include "main/ShellFrameStep.h"

#include "foundation/ACT.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/InputState.h"
#include "foundation/ScriptException.h"
#include "host/Clock.h"
#include "host/Display.h"
#include "main/state/GameSettings.h"
#include "main/state/ShellState.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "render16/MainScreen.h"
#include "sound/SoundChannel.h"
#include "sound/SoundSystem.h"

int FrameSkipReload = 0;
int FrameSkipCountdown = 0;
int* SkipFlagPointer = nullptr;
int CursorShape = 0;

FrameHooks& GetFrameHooks() {
    static FrameHooks hooks;
    return hooks;
}

void RaiseOrderlyQuit() {
    ORVELLA_THROW_QUIT();
}

namespace {

// Held bits that keep the skip-typing flag: it ends when they are let go.
constexpr uint32_t kSkipTypingHeld = InputBit::Skip | InputBit::NoWait;

void PumpMessages() {
    host::Display& display = host::GetDisplay();
    while (true) {
        host::Message m;
        while (display.PeekMessage(m)) {
            // A quit message ends this pass of the pump and nothing more: the
            // program ends through the quit key or a confirmed close.
            if (m.code == host::MsgQuit) break;
            DispatchMessage(m);
            // The request is taken as it is raised, like the script's
            // requests: a program started again in the same process (the
            // replay tool's runs one after another) begins without it.
            if (QuitRequested) {
                QuitRequested = 0;
                RaiseOrderlyQuit();
            }
        }
        if (AppActive) return;
        // Inactive: the game does not advance; wait for the next message
        // rather than spinning.
        display.WaitMessage();
    }
}

}  // namespace

void ShellFrameStep() {
    PumpMessages();

    switch (PendingScriptRequest) {
        case RequestTitle:
            PendingScriptRequest = 0;
            throw ScriptException{ReturnToTitle};
        case RequestLoad:
            PendingScriptRequest = 0;
            throw ScriptException{LoadPendingSlot};
        case RequestStepBack:
            PendingScriptRequest = 0;
            throw ScriptException{StepBack};
        default:
            break;
    }

    if (!NoCursorSampling) {
        int x, y;
        if (host::GetDisplay().CursorPos(MainHwnd, x, y) && x >= 0 && x <= 799 && y >= 0 && y <= 599)
            SetInputCursor(x, y);
    }

    bool skipKeysBefore = (InputState.Held & kSkipTypingHeld) != 0;
    PollInput();
    if (SkipFlagPointer && *SkipFlagPointer && skipKeysBefore && (InputState.Held & kSkipTypingHeld) == 0)
        *SkipFlagPointer = 0;

    RunActSlots(0, 0);
    RunActSlots(1, 1);
    FrameHooks& hooks = GetFrameHooks();
    if (hooks.updateScene) hooks.updateScene();
    RunActSlots(2, 2);

    uint32_t t0 = host::Milliseconds();
    bool repainted = false;
    if (FrameSkipCountdown == 0) {
        if (hooks.repaint) repainted = hooks.repaint();
        FrameSkipCountdown = FrameSkipReload;
    } else {
        --FrameSkipCountdown;
    }
    if (SkipFrame == 0 && FrameSkipCountdown == FrameSkipReload) {
        int measured = static_cast<int>((host::Milliseconds() - t0) / 16);
        FrameSkipReload = FrameSkipCountdown = measured;
    }
    host::GetDisplay().EndFrame(repainted);

    RunActSlots(3, 3);
    RunActSlots(4, 4);
    RunActSlots(5, 14);
    RunActSlots(15, 15);
}

void SetFrameSkip(int reload) {
    FrameSkipReload = FrameSkipCountdown = reload;
    FrameHooks& hooks = GetFrameHooks();
    if (hooks.setMainScreenSkip) hooks.setMainScreenSkip(reload);
}

int FrameSkipReloadFor(int skipFrame) {
    return skipFrame == 0 ? 1 : skipFrame - 1;
}

int QuitKeyTask(ACT* task, unsigned message, uintptr_t arg1, uintptr_t arg2) {
    if (message == static_cast<unsigned>(ActMessage::Tick)) {
        if (InputState.Held & InputBit::Quit) RaiseOrderlyQuit();
        return 1;
    }
    return static_cast<int>(message);
}

int32_t VolumeToAttenuation(int32_t level) {
    return LevelToAttenuation(level);
}

void StopAllSounds() {
    for (int channel = 0; channel < 4; ++channel) StopChannel(channel);
}

void SelectCursorShape(int index) {
    if (index < 0 || index >= kCursorFrameCount) return;
    CursorShape = index;
    if (TheMainScreen && TheMainScreen->cursor) TheMainScreen->cursor->SetFrame(&CursorFrames[index]);
}
