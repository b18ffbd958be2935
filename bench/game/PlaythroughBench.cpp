// The whole game, headless, as the replay tool runs it: each playthrough of
// the demo (tests/replay/playthrough) from the maker's logo to the program's
// end, every frame step timed, beside one memcpy of an 800 x 600 frame in the
// same run. The frames' median and 99th percentile are printed as multiples
// of the memcpy, with the slowest frames. Snaps are left out of the inputs:
// they would time the PNG writer, not the game.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CopyBaseline.h"
#include "RunTimes.h"
#include "host/SafeFile.h"
#include "tools/replay/ReplayRun.h"

namespace {

namespace fs = std::filesystem;

// Seconds of a clock (<chrono> does not build with the program's execution
// character set). The run is the calling thread's alone (the sound is
// serviced in step with the frames), so its processor time is what a frame
// costs, without the time other processes of the machine took from it.
double Seconds(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int32_t kW = 800, kH = 600;
// A playthrough that has not ended by then is a fault of its input.
constexpr int kFrameLimit = 100000;

struct FrameCost {
    double seconds;
    int frame;
    std::string input;
};
std::vector<FrameCost> frameCosts;

// A program directory of its own: the program's resources, the demo's data
// beside it, and nothing from an earlier run.
struct Installation {
    Installation() {
        char pattern[] = "/tmp/orvella-bench-XXXXXX";
        if (!mkdtemp(pattern)) return;
        root = pattern;
        std::error_code e;
        fs::create_directory(root / "bin", e);
        if (!e) fs::copy(PROGRAM_RESOURCES_DIR, root / "bin/resources", fs::copy_options::recursive, e);
        if (!e) fs::create_directory_symlink(DEMO_DATA_DIR, root / "data", e);
        if (!e) fs::create_directory(root / "out", e);
        ok = !e;
    }
    ~Installation() {
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }
    fs::path root;
    bool ok = false;
};

std::vector<fs::path> Playthroughs() {
    std::vector<fs::path> inputs;
    for (const fs::directory_entry& e : fs::directory_iterator(PLAYTHROUGH_DIR))
        if (e.path().extension() == ".txt") inputs.push_back(e.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

// Runs one input; false (with the reason) when it cannot.
bool Play(const fs::path& input, double& seconds, std::string& error) {
    std::string text;
    if (!host::ReadFileWhole(input.string(), text)) {
        error = "cannot read " + input.string();
        return false;
    }
    Installation installed;
    if (!installed.ok) {
        error = "the program directory could not be made";
        return false;
    }
    ReplayOptions options;
    options.programDir = (installed.root / "bin").string() + "/";
    options.outDir = (installed.root / "out").string();
    options.inputName = input.filename().string();
    options.frameLimit = kFrameLimit;
    if (!ParseReplayInput(text, options.events, error)) return false;
    std::erase_if(options.events, [](const ReplayEvent& e) { return e.kind == ReplayEvent::Snap; });
    // Each frame's cost runs from the end of the frame before; the first
    // holds the start-up and is not a frame of play.
    double last = 0;
    options.frameEnded = [&](int frame) {
        const double now = Seconds(CLOCK_THREAD_CPUTIME_ID);
        if (frame > 1) frameCosts.push_back({now - last, frame, options.inputName});
        last = now;
    };
    const double start = Seconds(CLOCK_MONOTONIC);
    const int code = RunReplay(options);
    seconds = Seconds(CLOCK_MONOTONIC) - start;
    if (code != 0) {
        error = options.inputName + " ended with code " + std::to_string(code);
        return false;
    }
    return true;
}

void BM_Playthrough(benchmark::State& state) {
    const std::vector<fs::path> inputs = Playthroughs();
    for (auto _ : state) {
        double total = 0;
        for (const fs::path& input : inputs) {
            double seconds = 0;
            std::string error;
            if (!Play(input, seconds, error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            total += seconds;
        }
        state.SetIterationTime(total);
    }
    state.counters["inputs"] = static_cast<double>(inputs.size());
}
// Three runs, so that the 99th percentile rests on some thousands of frames.
BENCHMARK(BM_Playthrough)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MemcpyFrame(benchmark::State& state) {
    CopyBlockLoop(state, static_cast<size_t>(kW) * kH * 4);
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

// The frame at a fraction of the way through the sorted costs.
double Quantile(const std::vector<FrameCost>& sorted, double q) {
    const size_t at = static_cast<size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[at].seconds;
}

void PrintFrames(const RunTimes& times) {
    const double memcpy = times.Median("BM_MemcpyFrame");
    if (frameCosts.empty() || memcpy <= 0) return;
    std::vector<FrameCost> sorted = frameCosts;
    std::sort(sorted.begin(), sorted.end(),
              [](const FrameCost& a, const FrameCost& b) { return a.seconds < b.seconds; });
    std::printf("frames of the playthroughs: %zu; one memcpy of the frame: %.3f ms\n", sorted.size(), memcpy * 1e3);
    std::printf("frame, median, of one memcpy of the frame: %.2f x\n", Quantile(sorted, 0.5) / memcpy);
    std::printf("frame, 99th percentile, of one memcpy of the frame: %.2f x\n", Quantile(sorted, 0.99) / memcpy);
    // Each input alone: a pass that idles at its screens shows a lower median.
    for (const fs::path& input : Playthroughs()) {
        std::vector<FrameCost> own;
        for (const FrameCost& f : sorted)
            if (f.input == input.filename().string()) own.push_back(f);
        if (own.empty()) continue;
        std::printf("%s: %zu frames, median %.2f x, 99th percentile %.2f x\n", own.front().input.c_str(), own.size(),
                    Quantile(own, 0.5) / memcpy, Quantile(own, 0.99) / memcpy);
    }
    std::printf("slowest frames:");
    for (size_t i = sorted.size(); i > 0 && i + 5 > sorted.size(); --i) {
        const FrameCost& f = sorted[i - 1];
        std::printf(" %s:%d %.2f x", f.input.c_str(), f.frame, f.seconds / memcpy);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    PrintFrames(times);
    benchmark::Shutdown();
    return 0;
}
