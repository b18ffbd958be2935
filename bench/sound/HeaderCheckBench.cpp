// What the header check adds to opening a stream: the three header packets
// read and the setup header's codebooks walked, beside ov_open_callbacks on the
// same bytes through the same byte source, for six seconds of 44.1 kHz stereo
// (longer than any of the demo's sounds) and for three minutes, a long piece
// of music. Both are timed on this thread's processor clock in alternation.
#include <benchmark/benchmark.h>
#include <time.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "foundation/ByteSource.h"
#include "sound/VorbisHeaderCheck.h"
#include "tests/support/MemoryByteSource.h"
#include "tools/soundgen/SoundGen.h"

namespace {

constexpr uint32_t kRate = 44100;

// Encoded once per length.
const std::string& Music(int seconds) {
    static std::map<int, std::string> made;
    auto it = made.find(seconds);
    if (it == made.end()) it = made.emplace(seconds, soundgen::MakeOggVorbis(2, kRate, kRate * seconds)).first;
    return it->second;
}

// The decoder callbacks of the stream, over a byte source.
size_t ReadCallback(void* buffer, size_t size, size_t count, void* data) {
    return size ? static_cast<ByteSource*>(data)->Read(buffer, size * count) / size : 0;
}
int SeekCallback(void* data, ogg_int64_t offset, int origin) {
    return static_cast<ByteSource*>(data)->Seek(offset, origin) < 0 ? -1 : 0;
}
int CloseCallback(void*) {
    return 0;
}
long TellCallback(void* data) {
    return static_cast<long>(static_cast<ByteSource*>(data)->Tell());
}
const ov_callbacks kCallbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};

double ThreadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void BM_HeaderCheckBesideOvOpen(benchmark::State& state) {
    const std::string& bytes = Music(static_cast<int>(state.range(0)));
    MemoryByteSource source(bytes);
    constexpr int kRounds = 20;
    double checkTime = 0, openTime = 0;
    int64_t opens = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        for (int i = 0; i < kRounds; ++i) {
            source.Seek(0, 0);
            benchmark::DoNotOptimize(CheckVorbisHeaders(&source));
        }
        const double t1 = ThreadSeconds();
        for (int i = 0; i < kRounds; ++i) {
            source.Seek(0, 0);
            OggVorbis_File vf;
            if (ov_open_callbacks(static_cast<ByteSource*>(&source), &vf, nullptr, 0, kCallbacks) != 0) {
                state.SkipWithError("ov_open_callbacks refused the stream");
                return;
            }
            ov_clear(&vf);
        }
        const double t2 = ThreadSeconds();
        checkTime += t1 - t0;
        openTime += t2 - t1;
        opens += kRounds;
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["check_us"] = checkTime / static_cast<double>(opens) * 1e6;
    state.counters["ov_open_us"] = openTime / static_cast<double>(opens) * 1e6;
    state.counters["check_per_open"] = checkTime / openTime;
}

}  // namespace

BENCHMARK(BM_HeaderCheckBesideOvOpen)->Arg(6)->Arg(180)->Unit(benchmark::kMillisecond)->MinTime(2.0);
