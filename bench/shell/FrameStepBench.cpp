// One idle frame step, one that repaints the whole 800 x 600 frame, and one
// memcpy of such a frame for scale, in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "CopyBaseline.h"
#include "foundation/ACT.h"
#include "foundation/FrameStep.h"
#include "host/Clock.h"
#include "host/headless/HeadlessDisplay.h"
#include "main/ShellFrameStep.h"
#include "main/state/GameSettings.h"
#include "main/state/ShellState.h"
#include "platform/Input.h"
#include "platform/Window.h"

namespace {

// Times FrameStep inside a World, which installs a headless clock and display, opens the main
// window, and sets up input and the task slots. The idle case leaves the repaint hook unset; the
// repaint case installs one that copies a full frame to the window's surface. World undoes the
// global state in its destructor, so each benchmark run starts afresh.
constexpr int kWidth = 800, kHeight = 600;

// A headless program around the frame step: display, clock, window, input, task slots.
struct World {
    World() {
        display.clock = &clock;
        InitWindowSystem(nullptr);
        window = new MainWindow;
        MainHwnd = window->Create(nullptr, "Orvella", {0, 0, kWidth, kHeight}, nullptr, 0);
        InputParams p;
        p.window = MainHwnd;
        p.width = kWidth;
        p.height = kHeight;
        InitInput(p);
        InitActSlots();
        AttachToActSlot(0, MakeACT(QuitKeyTask, nullptr));
        SkipFrame = 1;
        SetFrameSkip(0);
        SetFrameStepHandler(ShellFrameStep);
    }
    ~World() {
        SetFrameStepHandler(nullptr);
        // Drops the repaint hook, whose lambda refers to locals of the benchmark function. Those
        // are gone by now, as World was declared before them, so no frame may be stepped in
        // between.
        GetFrameHooks() = FrameHooks();
        ShutdownActSlots();
        ShutdownWindowSystem();
        MainHwnd = 0;
    }
    // The clock and display come before the scoped objects that point to them, and so outlive
    // them. All four exist before the constructor body creates the window.
    host::HeadlessClock clock;
    host::HeadlessDisplay display;
    host::ScopedClock scopedClock{&clock};
    host::ScopedDisplay scopedDisplay{&display};
    MainWindow* window = nullptr;
};

void BM_FrameStepIdle(benchmark::State& state) {
    World world;
    for (auto _ : state) FrameStep();
}
BENCHMARK(BM_FrameStepIdle);

void BM_FrameStepFullRepaint(benchmark::State& state) {
    World world;
    std::vector<uint32_t> frame(static_cast<size_t>(kWidth) * kHeight, 0xFF336699u);
    host::FrameSurface* surface = world.display.Frame(MainHwnd);
    // Returns true only when the frame was copied; a refused BeginPaint gives false. Each row is
    // 800 * 4 = 3200 bytes.
    GetFrameHooks().repaint = [&] {
        if (!surface->BeginPaint()) return false;
        surface->CopyPixels(0, 0, kWidth, kHeight, reinterpret_cast<const uint8_t*>(frame.data()), kWidth * 4);
        surface->EndPaint();
        return true;
    };
    int n = 0;
    for (auto _ : state) {
        FrameStep();
        // The clearing is inside the timed loop, but its cost is spread over 1024 frames.
        if (++n == 1024) {
            // The headless surface records each copy; keep the record small.
            world.display.frameSurface.copies.clear();
            world.display.frameSurface.redraws.clear();
            n = 0;
        }
    }
    benchmark::DoNotOptimize(world.display.frameSurface.Pixel(1, 1));
}
BENCHMARK(BM_FrameStepFullRepaint);

void BM_MemcpyFrame(benchmark::State& state) {
    // 800 * 600 * 4 = 1920000 bytes, the same amount the repaint hook copies.
    CopyBlockLoop(state, static_cast<size_t>(kWidth) * kHeight * 4);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_MemcpyFrame);

}  // namespace

BENCHMARK_MAIN();
