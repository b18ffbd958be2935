// Megapixels per second of the 16-bit blits of every operation and the fill
// on the 800 x 600 back buffer, plain and MMX, next to memcpy and memset of
// the same bytes. The table operations run at level 16.
// Before timing, the two forms' pixels are compared; a mismatch ends the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CopyBaseline.h"
#include "render16/PixelTables16.h"
#include "render16/Surface16.h"

namespace {

// Runs each entry of kBlits through Run, the one path that both the comparison and the timing
// take, so what is timed is what was compared. Pictures supplies the surfaces and builds them from
// a fixed seed, which makes every instance identical. CheckForms blits once per form on fresh
// Pictures and compares the destinations, then Register creates a benchmark per entry and form.
// The pixel tables have to be initialised before the first blit, and that first blit already
// happens in the comparison.
constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
// The braces make the product a size_t from its first factor on: 800 * 600 * 2 = 960000 bytes.
constexpr size_t kBytes = size_t{kWidth} * kHeight * sizeof(uint16_t);
constexpr uint16_t kKeyColour = 0x7C1F;
constexpr uint16_t kDestKeyColour = 0x03E0;

constexpr uint8_t kLevel = 16;
constexpr uint8_t kLightenLevel = 48;  // Brightness above 32: the lightening kernels
// A marker rather than a blit flag set: Run tests for it before it fills any BlitParams, so it
// never reaches Blt.
constexpr uint32_t kFillFlags = 0xFFFFFFFFu;

struct Blit {
    const char* name;
    uint32_t flags;  // kFillFlags: the fill
    uint8_t level = kLevel;
};

// Each operation without a key and with the key colour, which every
// operation honours; BlendFlagged always keys.
const Blit kBlits[] = {
    {"copy", BlitFlags(PixelOp::Copy, FlagMode::FromSource)},
    {"copy_key_flagged", BlitFlags(PixelOp::Copy, FlagMode::FromSource, KeyMode::SkipFlagged)},
    {"copy_key_colour", BlitFlags(PixelOp::Copy, FlagMode::FromSource, KeyMode::SkipKeyColour)},
    {"copy_key_flagged_or_colour", BlitFlags(PixelOp::Copy, FlagMode::FromSource, KeyMode::SkipFlaggedOrKey)},
    {"copy_toggle_dest", BlitFlags(PixelOp::Copy, FlagMode::ToggleDest)},
    {"and_mask", BlitFlags(PixelOp::AndMask, FlagMode::FromSource)},
    {"xor", BlitFlags(PixelOp::Xor, FlagMode::FromSource)},
    {"add", BlitFlags(PixelOp::Add, FlagMode::FromSource)},
    {"add_key", BlitFlags(PixelOp::Add, FlagMode::FromSource, KeyMode::SkipKeyColour)},
    {"add_flagged", BlitFlags(PixelOp::AddFlagged, FlagMode::FromSource)},
    {"add_flagged_key", BlitFlags(PixelOp::AddFlagged, FlagMode::FromSource, KeyMode::SkipKeyColour)},
    {"brightness", BlitFlags(PixelOp::Brightness, FlagMode::FromSource)},
    {"brightness_key", BlitFlags(PixelOp::Brightness, FlagMode::FromSource, KeyMode::SkipKeyColour)},
    {"brightness_lighten", BlitFlags(PixelOp::Brightness, FlagMode::FromSource), kLightenLevel},
    {"brightness_lighten_key", BlitFlags(PixelOp::Brightness, FlagMode::FromSource, KeyMode::SkipKeyColour),
     kLightenLevel},
    {"subtract", BlitFlags(PixelOp::Subtract, FlagMode::FromSource)},
    {"subtract_key", BlitFlags(PixelOp::Subtract, FlagMode::FromSource, KeyMode::SkipKeyColour)},
    {"subtract_flagged", BlitFlags(PixelOp::SubtractFlagged, FlagMode::FromSource)},
    {"subtract_flagged_key", BlitFlags(PixelOp::SubtractFlagged, FlagMode::FromSource, KeyMode::SkipKeyColour)},
    {"blend", BlitFlags(PixelOp::Blend, FlagMode::FromSource)},
    {"blend_key", BlitFlags(PixelOp::Blend, FlagMode::FromSource, KeyMode::SkipKeyColour)},
    {"blend_flagged", BlitFlags(PixelOp::BlendFlagged, FlagMode::FromSource)},
    {"blend_unflagged_dest", BlitFlags(PixelOp::BlendUnflaggedDest, FlagMode::FromSource)},
    {"blend_unflagged_dest_key", BlitFlags(PixelOp::BlendUnflaggedDest, FlagMode::FromSource, KeyMode::SkipKeyColour)},
    {"blend_on_dest_key", BlitFlags(PixelOp::BlendOnDestKey, FlagMode::FromSource)},
    {"blend_on_dest_key_key", BlitFlags(PixelOp::BlendOnDestKey, FlagMode::FromSource, KeyMode::SkipKeyColour)},
    {"rule_soft", BlitFlags(PixelOp::RuleSoft, FlagMode::FromSource)},
    {"rule_soft_key", BlitFlags(PixelOp::RuleSoft, FlagMode::FromSource, KeyMode::SkipKeyColour)},
    {"rule_hard", BlitFlags(PixelOp::RuleHard, FlagMode::FromSource)},
    {"rule_hard_key", BlitFlags(PixelOp::RuleHard, FlagMode::FromSource, KeyMode::SkipKeyColour)},
    {"fill", kFillFlags},
};

// A sprite-like source: runs of flagged pixels and of the key colour among
// opaque ones, in blocks of 16 columns; a destination with some flagged
// pixels and some of the destination key; a rule image with every value.
struct Pictures {
    Surface16 dst, src, rule;
    Pictures() {
        dst.Init(kWidth, kHeight, 16);
        src.Init(kWidth, kHeight, 16);
        rule.Init(kWidth, kHeight, 16);
        // The constant seed is what lets PixelsAfter compare two separately built Pictures; with a
        // varying seed the two forms would start from different pixels.
        std::mt19937 g(12345);
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                // Diagonal bands: 0 gives pixels with bit 15 set, 1 the key colour, 2 and 3 plain
                // colours. At x = 16, y = 0 the band is 1, the key; at x = 16, y = 48 it is (1 +
                // 3) % 4 = 0, flagged.
                const int band = (x / 16 + y / 16) % 4;
                // Bit 15 is masked off here so that only band 0 sets it. The destination takes its
                // random values unmasked, which is where its flagged pixels come from.
                const uint16_t colour = static_cast<uint16_t>(g() & 0x7FFF);
                *src.PixelAddress(x, y) = band == 0 ? colour | 0x8000 : band == 1 ? kKeyColour : colour;
                *dst.PixelAddress(x, y) = (x / 8 + y / 8) % 5 == 0 ? kDestKeyColour : static_cast<uint16_t>(g());
                *rule.PixelAddress(x, y) = static_cast<uint16_t>((x + y) / 4 % 32);
            }
        }
    }
};

// Writes into p.dst and leaves the result there, so a second call on the same Pictures works on
// the output of the first.
void Run(const Blit& b, Pictures& p) {
    if (b.flags == kFillFlags) {
        p.dst.Fill(nullptr, 0x1234, 1);
        return;
    }
    BlitParams params;
    params.flags = b.flags;
    params.level = b.level;
    // Both keys, the mask and the rule image are filled in for every operation; the flags decide
    // which of them matter, so table entries need only flags and a level.
    params.srcKey = kKeyColour;
    params.dstKey = kDestKeyColour;
    params.andMask = 0x3DEF;
    params.rule = &p.rule;
    p.dst.Blt(0, 0, &p.src, nullptr, nullptr, &params);
}

// One iteration counts as 0.48 megapixels, which the library multiplies by the iterations and
// divides by the time. An iteration of 240 microseconds shows as 2000 MP/s.
void SetRate(benchmark::State& state) {
    state.counters["MP/s"] =
        benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// The pictures are built before the loop and stay outside the timing. The destination is not
// restored between iterations, so later ones blend or add onto earlier results.
void BM_Blit(benchmark::State& state, const Blit* b, int32_t mmx) {
    Pictures p;
    ScopedPixelMmx form(mmx);
    for (auto _ : state) {
        Run(*b, p);
        // Makes the compiler treat the written pixels as observed, so the stores cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    SetRate(state);
}

void BM_Memcpy(benchmark::State& state) {
    CopyBlockLoop(state, kBytes);
    SetRate(state);
}

void BM_Memset(benchmark::State& state) {
    // The vector is zeroed on construction, so its memory has been written once before timing
    // starts.
    std::vector<uint8_t> a(kBytes);
    for (auto _ : state) {
        std::memset(a.data(), 0x5A, kBytes);
        benchmark::ClobberMemory();
    }
    SetRate(state);
}

// Gives the destination after a single blit in the chosen form, starting from freshly built
// pictures so that no earlier operation shows in the result.
std::vector<uint16_t> PixelsAfter(const Blit& b, int32_t mmx) {
    Pictures p;
    {
        ScopedPixelMmx form(mmx);
        Run(b, p);
    }
    std::vector<uint16_t> out;
    // Going through PixelAddress for every pixel compares only the visible 800 x 600, whatever the
    // distance between rows.
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) out.push_back(*p.dst.PixelAddress(x, y));
    return out;
}

// Goes on after a mismatch so that one run names every operation that differs. Without MMX there
// is no second form to compare, and the check passes.
bool CheckForms() {
    if (!MmxPresent) return true;
    bool ok = true;
    for (const Blit& b : kBlits) {
        if (PixelsAfter(b, 0) != PixelsAfter(b, 1)) {
            std::fprintf(stderr, "MISMATCH: %s\n", b.name);
            ok = false;
        }
    }
    return ok;
}

void Register() {
    for (const Blit& b : kBlits) {
        for (int32_t mmx : {0, 1}) {
            if (mmx && !MmxPresent) continue;
            const std::string name = std::string(b.name) + (mmx ? "/mmx" : "/plain");
            // The benchmark keeps the pointer to b until it runs, long after this loop; that works
            // because kBlits has static storage. The name may be a local, since the library copies
            // it.
            benchmark::RegisterBenchmark(name.c_str(), BM_Blit, &b, mmx)->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::RegisterBenchmark("memcpy", BM_Memcpy)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("memset", BM_Memset)->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
    InitPixelTables();
    // Comes before the command line is read, so the comparison covers the whole table even when a
    // filter selects a single benchmark.
    if (!CheckForms()) return 1;
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
