// A typical frame of the game through the display tree and the window view:
// an 800 x 600 background, three sprites with alpha, the half-transparent
// message frame and a text layer. Measured: a full repaint, one changed 32 x 32
// glyph cell, and one frame of a full-screen fade, beside one memcpy of the
// whole frame in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "CopyBaseline.h"
#include "RunTimes.h"
#include "draw/display/DisplaySprite.h"
#include "draw/display/WindowView.h"
#include "host/headless/HeadlessFrameSurface.h"

namespace {

// A Scene builds the pictures, hangs sprites showing them on a WindowView and attaches a headless
// frame surface, which records every rectangle copied to it. Each frame benchmark makes its own
// Scene, clears the records left by the setup and then changes something and calls RenderFrame in
// a loop. Report turns the recorded rectangles into a tiles-per-frame counter. The main function
// keeps the run times and prints ratios by benchmark name, including one for the PNG decoders of
// DecodeBench, which are registered in the same program.
constexpr int32_t kW = 800, kH = 600;

// The colour ramps are the same for every kind; only the alpha differs, and the colour is not
// multiplied by it. Kind 0 leaves the picture opaque.
std::unique_ptr<DibSurface> Picture(int32_t w, int32_t h, int kind) {
    auto s = std::make_unique<DibSurface>(32);
    s->Create(w, h);
    PixelBuffer& b = s->Buffer();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t rgb = (static_cast<uint32_t>(x * 255 / w) << 16) |
                                 (static_cast<uint32_t>(y * 255 / h) << 8) | static_cast<uint32_t>((x ^ y) & 0xFF);
            uint32_t alpha = 255;
            if (kind == 1) {
                // A character sprite: transparent around, opaque inside, soft edges between.
                const int32_t dx = std::abs(x - w / 2) * 256 / (w / 2), dy = std::abs(y - h / 2) * 256 / (h / 2);
                // Taking the larger distance makes square rings. Distances are scaled so that the
                // edge is 256: at 240 wide, x = 20 gives 100 * 256 / 120 = 213, and alpha (240 -
                // 213) * 255 / 80 = 86 if the vertical distance is no greater.
                const int32_t d = std::max(dx, dy);
                alpha = d > 240 ? 0 : d < 160 ? 255 : static_cast<uint32_t>((240 - d) * 255 / 80);
            } else if (kind == 2) {
                alpha = 128;  // the message frame
            } else if (kind == 3) {
                alpha = 0;  // the text layer starts empty
            }
            b.Pixel32(x, y) = (alpha << 24) | rgb;
        }
    return s;
}

// Lines of glyph-like coverage on the text layer.
void WriteText(DibSurface& layer) {
    PixelBuffer& b = layer.Buffer();
    // Blocks of 3 x 4 pixels are lit one in five. The test on y % 32 leaves 8 empty rows after
    // every 24, like the gaps between lines of text.
    for (int32_t y = 8; y < b.height - 8; ++y)
        for (int32_t x = 8; x < b.width - 8; ++x)
            if ((y / 4 + x / 3) % 5 == 0 && (y % 32) < 24) b.Pixel32(x, y) = 0xFFFFFFFF;
}

struct Scene {
    host::HeadlessFrameSurface frame{kW, kH};
    WindowView view;
    std::unique_ptr<DibSurface> background = Picture(kW, kH, 0);
    std::unique_ptr<DibSurface> sprite = Picture(240, 480, 1);
    std::unique_ptr<DibSurface> window = Picture(760, 160, 2);
    std::unique_ptr<DibSurface> fadeSource = Picture(kW, kH, 0);
    DisplaySprite* fade = nullptr;
    SurfaceSprite* text = nullptr;

    Scene() {
        view.Attach(&frame);
        new DisplaySprite(&view, background.get(), nullptr);
        DrawParams alpha;
        alpha.flags = DrawSourceAlpha;
        // The sprites start at x = 40, 300 and 560. Each is 240 wide, so the last ends exactly at
        // the right edge of the frame.
        for (int i = 0; i < 3; ++i) {
            auto* s = new DisplaySprite(&view, sprite.get(), nullptr);
            s->SetPosition(40 + 260 * i, 60);
            s->SetDrawParams(&alpha, 0);
        }
        auto* w = new DisplaySprite(&view, window.get(), nullptr);
        w->SetPosition(20, 420);
        w->SetDrawParams(&alpha, 0);
        text = new SurfaceSprite(&view, 32);
        text->Create(760, 160);
        WriteText(*text);
        // The text layer has the size and position of the message frame, so the two are blended
        // over the same area.
        text->SetPosition(20, 420);
        text->SetDrawParams(&alpha, 0);
        fade = new DisplaySprite(&view, fadeSource.get(), nullptr);
        // Hidden here, so that only BM_FadeFrame, which shows it again, pays for the full-screen
        // picture.
        fade->SetVisible(0);
        // The first complete frame is drawn during setup, so the loops measure changes to a view
        // that has already been painted.
        view.RenderFrame(nullptr, 1);
    }
    size_t TilesCopied(size_t from) const {
        size_t pixels = 0;
        for (size_t i = from; i < frame.copies.size(); ++i) {
            const host::HostRect& r = frame.copies[i];
            pixels += static_cast<size_t>(r.right - r.left) * (r.bottom - r.top);
        }
        // The unit is an area of 32 x 8 = 256 pixels. A copy of the whole frame counts as 480,000
        // / 256 = 1875, and one of 32 x 32 as 4.
        return pixels / (32 * 8);
    }
};

// The copies pile up over all iterations, so the total is divided by their number. copiesBefore is
// the index of the first record to count; callers that have just cleared the list pass 0.
void Report(benchmark::State& state, Scene& scene, size_t copiesBefore) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["tiles/frame"] = static_cast<double>(scene.TilesCopied(copiesBefore)) / frames;
}

void BM_FullRepaint(benchmark::State& state) {
    Scene scene;
    // Drops the copies made by the Scene constructor, which would otherwise be counted as part of
    // the measured frames.
    scene.frame.copies.clear();
    for (auto _ : state) scene.view.RenderFrame(nullptr, 1);
    Report(state, scene, 0);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_OneGlyphCell(benchmark::State& state) {
    Scene scene;
    scene.frame.copies.clear();
    int32_t cell = 0;
    for (auto _ : state) {
        // A new 32 x 32 glyph appears on the text layer.
        const int32_t x = 16 + 32 * (cell % 22), y = 16 + 32 * ((cell / 22) % 4);
        // Cells run 22 to a row over 4 rows, reaching x = 720 and y = 144 at most, inside the 760
        // x 160 layer. Cell 88 returns to the first place, but the colour follows the counter, so
        // the pixels still change.
        ++cell;
        scene.text->FillRect(x, y, 32, 32, 0xFF000000u | static_cast<uint32_t>(cell));
        // The rectangle is in the layer's own coordinates, the same ones FillRect uses, without
        // the sprite's offset of (20, 420).
        const RECT r{x, y, x + 32, y + 32};
        scene.text->Invalidate(&r);
        scene.view.RenderFrame(nullptr, 0);
    }
    Report(state, scene, 0);
}
BENCHMARK(BM_OneGlyphCell)->Unit(benchmark::kMillisecond);

void BM_FadeFrame(benchmark::State& state) {
    Scene scene;
    scene.fade->SetVisible(1);
    scene.frame.copies.clear();
    DrawParams p;
    p.flags = DrawOpacity;
    int32_t level = 0;
    for (auto _ : state) {
        // The opacity cycles through 1 to 254: level 253 gives 254 and level 254 gives 1 again.
        // Neither 0 nor 255 occurs, so every frame is a real partial blend.
        p.opacity = 1 + (level++ % 254);
        scene.fade->SetDrawParams(&p, 1);
        scene.view.RenderFrame(nullptr, 0);
    }
    Report(state, scene, 0);
}
BENCHMARK(BM_FadeFrame)->Unit(benchmark::kMillisecond);

void BM_MemcpyFrame(benchmark::State& state) {
    // 800 * 600 * 4 = 1,920,000 bytes, one frame at 32 bits per pixel.
    CopyBlockLoop(state, static_cast<size_t>(kW) * kH * 4);
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    // Ratios of the medians of the repetitions, with the spread of the runs.
    times.PrintRatio("one glyph cell, of a full repaint", "BM_OneGlyphCell", "BM_FullRepaint", " (target under 2%)",
                     true);
    times.PrintRatio("full repaint, of one memcpy of the frame", "BM_FullRepaint", "BM_MemcpyFrame",
                     " (target under 6)");
    times.PrintRatio("DecodePng, of png_image_finish_read", "BM_DecodePng", "BM_LibpngImageFinishRead", "");
    benchmark::Shutdown();
    return 0;
}
