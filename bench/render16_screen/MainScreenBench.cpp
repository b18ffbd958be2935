// Frame times of the 16-bit main screen on the 800 x 600 back buffer,
// presented to a headless window: a full redraw under a picture that covers
// the screen (also without presenting), and one 16 x 16 sprite moving over
// it, next to a memcpy of the back buffer's bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "host/headless/HeadlessDisplay.h"
#include "platform/DirectDrawManager.h"
#include "render16/DrawContext.h"
#include "render16/MainScreen.h"
#include "render16/PixelTables16.h"
#include "render16/ScreenSprite.h"
#include "scene/MatrixStack.h"

namespace {

// Times MainScreen::Draw on a small scene built anew for each benchmark run. Scene sets up the
// display, device, pictures and node tree and draws once, so the timed loops start from a screen
// that is already painted. Each loop then makes a change, either a dirty rectangle over everything
// or a new sprite position, and calls Draw to carry it out. The ScopedPixelMmx object is created
// ahead of the Scene, so that first draw uses the chosen form too.
constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
constexpr size_t kBytes = size_t{kWidth} * kHeight * sizeof(uint16_t);
constexpr int32_t kSpriteSide = 16;

// Bit 15 is clear in every pixel. The caller owns the surface and must keep it alive as long as a
// sprite points to it.
std::unique_ptr<Surface16> RandomPicture(int32_t w, int32_t h, std::mt19937& g) {
    auto s = std::make_unique<Surface16>();
    s->Init(w, h, 16);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) *s->PixelAddress(x, y) = static_cast<uint16_t>(g() & 0x7FFF);
    // Reset after the pixels are written, so the picture enters the scene with no dirty area of
    // its own.
    s->dirty = kEmptyRect;
    return s;
}

// A headless window with a main screen showing a background picture and,
// above it, a small sprite.
struct Scene {
    host::HeadlessDisplay display;
    host::ScopedDisplay scoped{&display};
    DirectDrawManager device{16};
    // Declared before screen, so they are destroyed after it; the sprites in the tree hold plain
    // pointers to these surfaces.
    std::unique_ptr<Surface16> background, small;
    NodeOwner<MainScreen> screen;
    // Borrowed: the node is handed to screen through AddChild, and Scene never deletes it.
    ScreenSprite* sprite = nullptr;
    DrawContext context;

    Scene() {
        std::mt19937 g(2024);
        AllocMatrixStack(kMatrixStackEntries);
        device.hwnd = display.CreateWindow({"bench", {0, 0, kWidth, kHeight}, nullptr});
        background = RandomPicture(kWidth, kHeight, g);
        small = RandomPicture(kSpriteSide, kSpriteSide, g);
        screen.reset(new MainScreen(nullptr, nullptr));
        screen->Init(kWidth, kHeight, 16);
        screen->GetDC();
        screen->AddChild(new ScreenSprite(background.get(), nullptr, 0));
        sprite = new ScreenSprite(small.get(), nullptr, 0);
        screen->AddChild(sprite);
        context.device = &device;
        // Paints the first full frame here. Otherwise the first iteration of the moving sprite
        // would carry it.
        RedrawAll();
        screen->Draw(&context);
    }
    ~Scene() {
        // Members are destroyed only after this body ends, so the screen is released by hand to go
        // before the matrix stack is freed.
        screen.reset();
        FreeMatrixStack();
    }
    // Only marks the area; the painting waits for the next Draw. The message carries the address
    // of a local, valid just for the duration of the call.
    void RedrawAll() {
        const RECT all = screen->bounds;
        screen->HandleMessage(NodeMessage::AddDirtyRect, reinterpret_cast<intptr_t>(&all), 0);
    }
};

// present 0: the back buffer alone, without the conversion to the window.
void BM_FullRedraw(benchmark::State& state, int32_t mmx, bool present) {
    ScopedPixelMmx form(mmx);
    Scene scene;
    // Set after the constructor has already drawn once with the device.
    if (!present) scene.context.device = nullptr;
    for (auto _ : state) {
        scene.RedrawAll();
        scene.screen->Draw(&scene.context);
        benchmark::ClobberMemory();
    }
}

void BM_MovingSprite(benchmark::State& state, int32_t mmx) {
    ScopedPixelMmx form(mmx);
    Scene scene;
    int32_t x = 0;
    for (auto _ : state) {
        // x runs through 0 to 783, so the sprite stays inside the 800 columns. Successive
        // positions overlap by 15 columns, except once in 784 frames, when it jumps from 783 back
        // to 0.
        x = (x + 1) % (kWidth - kSpriteSide);
        scene.sprite->SetPosition(static_cast<float>(x), 300);
        scene.screen->Draw(&scene.context);
        benchmark::ClobberMemory();
    }
}

void BM_Memcpy(benchmark::State& state) {
    // Filling both blocks writes their memory before the timing begins.
    std::vector<uint8_t> a(kBytes, 1), b(kBytes, 2);
    for (auto _ : state) {
        std::memcpy(a.data(), b.data(), kBytes);
        benchmark::ClobberMemory();
    }
}

void Register() {
    for (int32_t mmx : {0, 1}) {
        if (mmx && !MmxPresent) continue;
        const char* form = mmx ? "/mmx" : "/plain";
        benchmark::RegisterBenchmark((std::string("full_redraw_800x600") + form).c_str(), BM_FullRedraw, mmx, true)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("full_redraw_800x600_unpresented") + form).c_str(), BM_FullRedraw,
                                     mmx, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("moving_sprite_16x16") + form).c_str(), BM_MovingSprite, mmx)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("memcpy_800x600x2", BM_Memcpy)->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
    // Needed before any Scene exists, since its constructor already draws.
    InitPixelTables();
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
