// Megapixels per second of the effect loops at 800 x 600: the generated code,
// its composed twin, and the raster operation with the same effect.
#include <benchmark/benchmark.h>

#include <string>

#include "draw/jit/CodeBuffer.h"
#include "draw/jit/JitBlitter.h"
#include "draw/raster/RasterOps.h"
#include "host/DebugSink.h"
#include "host/headless/CaptureDebugSink.h"

namespace {

// For each entry of an effect table, up to three benchmarks are registered while the program's
// statics are initialised, all ending in Run. Run paints a target and a source, sets the drawing
// parameters and repeats one whole-picture blit through either the JitBlitter or a raster
// operation. The target is not repainted between iterations, so each blit works on the result of
// the one before.
constexpr int32_t kW = 800, kH = 600;

PixelImage Picture(int32_t w, int32_t h, uint32_t seed) {
    PixelImage img(w, h, 32);
    // The xorshift below would stay at zero for ever if it started there. The multiplication and
    // the added 1 give non-zero states for the seeds 1 and 2 used here.
    uint32_t x = seed * 2654435761u + 1;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t i = 0; i < w; ++i) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            img.Buffer().Pixel32(i, y) = x;
        }
    return img;
}

struct Effect {
    const char* name;
    uint32_t flags;
    bool stretched;
    int rasterSlot;  // -1: no raster operation does this
};

const Effect kEffects[] = {
    {"blend", 0, false, SlotBlend},
    {"alpha", DrawSourceAlpha, false, SlotBlendAlpha},
    {"composite_alpha", DrawSourceAlpha | DrawDestAlpha, false, SlotCompositeAlpha},
    {"screen", 4, false, SlotBlend},
    {"grey_tint_screen_alpha", DrawGrayscale | 0x40 | DrawSourceAlpha | 4, false, -1},
    {"bilinear_alpha", DrawSourceAlpha | DrawBilinear, true, SlotBlendAlpha},
};

enum class Runner { Generated, Composed, Raster };

void Run(benchmark::State& state, const Effect& e, Runner runner) {
    PixelImage dst = Picture(kW, kH, 1);
    // The stretched source is 401 x 301, so the scale to 800 x 600 is not a whole number.
    PixelImage src = e.stretched ? Picture(kW / 2 + 1, kH / 2 + 1, 2) : Picture(kW, kH, 2);
    DrawParams p;
    // The raster operations get the same flags as the blitter except DrawEffect, which is set only
    // for the two blitter runners.
    p.flags = DrawOpacity | e.flags | (runner == Runner::Raster ? 0u : uint32_t{DrawEffect});
    p.opacity = 200;
    p.color = 0x80406080;
    JitBlitter blitter;
    if (runner == Runner::Composed) {
        host::CaptureDebugSink quiet;  // the refusal notice is expected here
        host::ScopedDebugSink scoped(&quiet);
        // Executable memory is refused for one untimed blit, and the refusal ends with this block.
        // The timed loop has no fault in force, so it relies on the blitter keeping the composed
        // routine for these same parameters; blitter and p must therefore not be replaced or
        // changed in between. The sink is declared before the scope that points to it, so it
        // outlives that scope.
        ScopedCodeMemoryFault refuse(CodeMemoryFault::NoExecute);
        blitter.Blit(dst.Buffer(), nullptr, &src.Buffer(), nullptr, &p);
    }
    for (auto _ : state) {
        int done;
        if (runner == Runner::Raster)
            done = RasterOps32::Instance().Call(e.rasterSlot, dst.Buffer(), nullptr, &src.Buffer(), nullptr, &p);
        else
            done = blitter.Blit(dst.Buffer(), nullptr, &src.Buffer(), nullptr, &p);
        if (done != 1) {
            state.SkipWithError("refused");
            break;
        }
        benchmark::ClobberMemory();
    }
    // One iteration is 800 * 600 / 1e6 = 0.48 megapixels; kIsRate divides the total by the elapsed
    // time.
    state.counters["Mpixel/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kW * kH / 1e6, benchmark::Counter::kIsRate);
}

int Register() {
    for (const Effect& e : kEffects) {
        // The lambdas hold a reference to the table entry and run long after this function
        // returns, which works because kEffects has static storage.
        benchmark::RegisterBenchmark((std::string("generated/") + e.name).c_str(),
                                     [&e](benchmark::State& s) { Run(s, e, Runner::Generated); });
        benchmark::RegisterBenchmark((std::string("composed/") + e.name).c_str(),
                                     [&e](benchmark::State& s) { Run(s, e, Runner::Composed); });
        if (e.rasterSlot >= 0)
            benchmark::RegisterBenchmark((std::string("raster/") + e.name).c_str(),
                                         [&e](benchmark::State& s) { Run(s, e, Runner::Raster); });
    }
    return 0;
}

// Initialising this constant performs the registration before main starts, as BENCHMARK_MAIN
// leaves no place for it. It has to stay below kEffects in the file.
const int registered = Register();

}  // namespace

BENCHMARK_MAIN();
