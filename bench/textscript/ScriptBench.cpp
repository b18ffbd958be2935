// Compile speed of a generated scenario beside the speed of counting its lines,
// and the speed of the run loop over control commands.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "textscript/ScriptStateGroup.h"
#include "textscript/ScriptVariable.h"

namespace {

// A small deterministic generator, so every run compiles the same text.
struct Lcg {
    uint32_t state = 12345;
    // Gives a value in 0..bound - 1; bound must not be 0. The shift drops the low byte because the
    // low bits of a generator modulo 2^32 repeat after very few steps, the lowest one simply
    // alternating.
    uint32_t Next(uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    }
};

const char* const kWords[] = {"彼女",     "は",   "そう", "言って", "笑った", "。",   "、",     "僕",
                              "の",       "手",   "を",   "握り",   "しめる", "空",   "が",     "青く",
                              "広がって", "いた", "「",   "」",     "……",     "なぜ", "だろう", "と",
                              "思う",     "夜",   "の",   "風",     "静かな", "街",   "に",     "雨"};

// Appends whole words until minBytes is reached, so no multi-byte character is cut and the line
// may run over by part of a word.
std::string JapaneseLine(Lcg& rng, size_t minBytes) {
    std::string line;
    while (line.size() < minBytes) line += kWords[rng.Next(sizeof kWords / sizeof kWords[0])];
    return line;
}

// A scenario in the proportions of a real one: mostly pages of one to three
// message lines, many with a voice line, and now and then display and sound
// commands, variable updates, comments, labels and jumps.
std::string Scenario(size_t minBytes) {
    Lcg rng;
    std::string s;
    int label = 0;
    int page = 0;
    while (s.size() < minBytes) {
        ++page;
        if (page % 150 == 0) s += ".LAB L" + std::to_string(++label) + "\r\n";
        // One roll decides several commands, so they overlap: 3 gives .GRP and .CHR, 10 only .CHR,
        // 92 only .WAV, 97 both .WAV and .PST.
        uint32_t roll = rng.Next(100);
        if (roll < 8) s += ".GRP BG" + std::to_string(rng.Next(60)) + "\r\n";
        if (roll < 15) s += ".CHR C" + std::to_string(rng.Next(40)) + "A\r\n";
        if (roll >= 90) s += ".WAV BGM" + std::to_string(rng.Next(20)) + "\r\n";
        if (roll >= 95) s += ".PST F" + std::to_string(rng.Next(200)) + " + 1\r\n";
        if (roll == 50) s += "// " + JapaneseLine(rng, 20) + "\r\n";
        if (rng.Next(2)) s += "@V" + std::to_string(page) + "\r\n";
        int lines = 1 + static_cast<int>(rng.Next(3));
        for (int i = 0; i < lines; ++i) s += JapaneseLine(rng, 40 + rng.Next(20)) + "\r\n";
        // Jumps back to the latest label just before the next one is written: page 299 names L1,
        // set at page 150. At page 149 there is no label yet, hence the second test.
        if (page % 150 == 149 && label > 0) s += ".PJP F1 > 3 L" + std::to_string(label) + "\r\n";
        if (rng.Next(20) == 0) s += "＃ " + JapaneseLine(rng, 16) + "\r\n";
        s += "\r\n";
    }
    return s;
}

const std::string& Text() {
    // Built once, at 4 MiB or slightly more, and shared, so the compile and line-count figures
    // refer to the same bytes.
    static const std::string text = Scenario(4u << 20);
    return text;
}

double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

size_t CountLines(const std::string& text) {
    size_t n = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    // Each search restarts behind the newline it found. At the end the length is 0, memchr returns
    // null and the loop stops; text after the last newline is not counted.
    while ((p = static_cast<const char*>(std::memchr(p, '\n', end - p)))) {
        ++n;
        ++p;
    }
    return n;
}

// Bytes per second of the memchr line count, best of several passes.
double LineCountSpeed() {
    const std::string& text = Text();
    double best = 1e9;
    for (int i = 0; i < 20; ++i) {
        double t0 = Now();
        benchmark::DoNotOptimize(CountLines(text));
        best = std::min(best, Now() - t0);
    }
    return text.size() / best;
}

void BM_CountLines(benchmark::State& state) {
    const std::string& text = Text();
    for (auto _ : state) benchmark::DoNotOptimize(CountLines(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CountLines)->Unit(benchmark::kMicrosecond);

void BM_CompileScenario(benchmark::State& state) {
    const std::string& text = Text();
    double lineSpeed = LineCountSpeed();
    size_t memory = 0;
    size_t nodes = 0;
    double compileTime = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The variables live outside the group, so they are emptied here to let each compile start
        // from the same state.
        ScriptVariables.Clear();
        auto group = std::make_unique<ScriptStateGroup>();
        state.ResumeTiming();
        // Compile time is also summed by hand, because the ratio to the line count needs it in
        // seconds inside this function.
        double t0 = Now();
        group->Compile(text, "_start.txt");
        compileTime += Now() - t0;
        state.PauseTiming();
        // Read while the group still exists; the figures of the last pass are the ones reported.
        memory = group->MemoryUsed();
        nodes = static_cast<size_t>(group->count);
        group.reset();  // destruction outside the timing
        state.ResumeTiming();
    }
    ScriptVariables.Clear();
    double compileSpeed = state.iterations() * text.size() / compileTime;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["script_MiB"] = text.size() / 1048576.0;
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["memory_x"] = static_cast<double>(memory) / text.size();
    state.counters["compile_MB/s"] = compileSpeed / 1e6;
    state.counters["memchr_MB/s"] = lineSpeed / 1e6;
    state.counters["share_of_memchr"] = compileSpeed / lineSpeed;
}
BENCHMARK(BM_CompileScenario)->Unit(benchmark::kMillisecond);

// Counts the nodes it runs.
int64_t executedNodes = 0;

class CountingState : public ScriptState {
public:
    ScriptState* Execute() override {
        ++executedNodes;
        return ScriptState::Execute();
    }
};

class CountingGroup : public ScriptStateGroup {
public:
    ScriptState* NewState() override { return MakeState<CountingState>(); }
};

// A loop over 1000 variables of PST, PJP and JMP, run until about a million
// nodes have been executed.
std::string ControlLoop() {
    // Setting N first lets a run from the top make the same number of passes, whatever N held
    // after the run before.
    std::string s = ".PST N = 0\r\n\r\n.LAB TOP\r\n";
    for (int i = 0; i < 1000; ++i) {
        // The steps are 0 to 6, so a V that starts at zero does not go negative and the .PJP after
        // every tenth one is tested without being taken.
        s += ".PST V" + std::to_string(i) + " + " + std::to_string(i % 7) + "\r\n";
        if (i % 10 == 9) s += ".PJP V" + std::to_string(i) + " < 0 DONE\r\n";
    }
    // N passes 899 after 900 rounds. A round has 1000 + 100 + 3 = 1103 commands, so a run takes
    // about 900 * 1103 = 992700.
    s += ".PST N + 1\r\n.PJP N > 899 DONE\r\n.JMP TOP\r\n\r\n.LAB DONE\r\n";
    return s;
}

void BM_RunControlCommands(benchmark::State& state) {
    static const std::string script = ControlLoop();
    ScriptVariables.Clear();
    CountingGroup group;
    group.Compile(script, "loop.txt");
    // The benchmark library may call this function several times while it settles on an iteration
    // count, so the count starts again on each call.
    executedNodes = 0;
    for (auto _ : state) {
        int r = group.Run(-1);
        benchmark::DoNotOptimize(r);
    }
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(executedNodes), benchmark::Counter::kIsRate);
    state.counters["nodes_per_run"] = static_cast<double>(executedNodes) / state.iterations();
    ScriptVariables.Clear();
}
BENCHMARK(BM_RunControlCommands)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
