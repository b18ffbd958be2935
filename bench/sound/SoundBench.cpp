// Decoding and mixing four channels (music, two effects, a voice) the way the
// sound thread and the output do it, beside decoding the same files with
// ov_read alone. Each reports a real-time factor (seconds of sound per second
// of processor time); the run ends by printing what the mixer adds.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/AudioDevice.h"
#include "host/headless/HeadlessAudioDevice.h"
#include "sound/SoundChannel.h"
#include "sound/SoundSystem.h"
#include "sound/SoundTesting.h"
#include "tools/soundgen/SoundGen.h"

namespace {

constexpr uint32_t kOutputRate = 44100;
constexpr uint32_t kTickFrames = kOutputRate / 100;  // one 10 ms service period

struct Track {
    const char* name;
    int channels;
    uint32_t rate;
    int channel;
};
const Track kTracks[] = {
    {"music.ogg", 2, 44100, 0}, {"se1.ogg", 2, 22050, 1}, {"se2.ogg", 1, 22050, 2}, {"voice.ogg", 1, 22050, 3}};

std::string dir;
double decodeFactor = 0;
double mixFactor = 0;

void MakeFiles() {
    char tmpl[] = "/tmp/orvella-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    for (const Track& t : kTracks) {
        const std::string bytes = soundgen::MakeOggVorbis(t.channels, t.rate, t.rate * 6, 330.0 + t.channel * 110);
        FILE* f = std::fopen((dir + "/" + t.name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

void RemoveFiles() {
    for (const Track& t : kTracks) unlink((dir + "/" + t.name).c_str());
    rmdir(dir.c_str());
}

// ov_read alone over the four tracks, 10 ms of each per tick, starting again
// at the end.
class Decoders {
public:
    Decoders() {
        for (int i = 0; i < 4; ++i) ov_fopen((dir + "/" + kTracks[i].name).c_str(), &files_[i]);
    }
    ~Decoders() {
        for (auto& f : files_) ov_clear(&f);
    }
    void Tick() {
        for (int i = 0; i < 4; ++i) {
            long want = static_cast<long>(kTracks[i].rate / 100) * kTracks[i].channels * 2;
            while (want > 0) {
                int section = 0;
                const long r = ov_read(&files_[i], buf_.data(), static_cast<int>(want), 0, 2, 1, &section);
                if (r == 0) {
                    ov_pcm_seek(&files_[i], 0);
                    continue;
                }
                if (r < 0) continue;
                want -= r;
            }
            benchmark::DoNotOptimize(buf_.data());
        }
    }

private:
    OggVorbis_File files_[4];
    std::vector<char> buf_ = std::vector<char>(65536);
};

// The sound system on a headless output with the four tracks looping: per
// tick the output pulls 10 ms, then one service pass refills the segments the
// cursors entered (the decoding happens there).
class Mixing {
public:
    Mixing() : device_(std::make_shared<host::HeadlessAudioDevice>()) {
        auto d = device_;
        factory_ = std::make_unique<host::ScopedAudioDeviceFactory>([d] { return d; });
        SetSoundThreadStartForTesting(SoundThreadStart::Manual);
        SoundParams params;
        params.rate = kOutputRate;
        InitSound(nullptr, params);
        for (const Track& t : kTracks)
            PlayStream(nullptr, (dir + "/" + t.name).c_str(), t.channel, 1, 4096, t.channel == 0 ? -600 : 0,
                       t.channel == 1 ? -3000 : 0);
    }
    ~Mixing() {
        ShutdownSound();
        SetSoundThreadStartForTesting(SoundThreadStart::Normal);
    }
    void Tick() {
        device_->Pull(out_.data(), kTickFrames);
        SoundServicePass();
        benchmark::DoNotOptimize(out_.data());
    }

private:
    std::shared_ptr<host::HeadlessAudioDevice> device_;
    std::unique_ptr<host::ScopedAudioDeviceFactory> factory_;
    std::vector<int16_t> out_ = std::vector<int16_t>(kTickFrames * 2);
};

double ThreadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void BM_DecodeOnly(benchmark::State& state) {
    Decoders d;
    for (auto _ : state) d.Tick();
    state.counters["realtime_factor"] = benchmark::Counter(state.iterations() / 100.0, benchmark::Counter::kIsRate);
}

void BM_DecodeAndMixFourChannels(benchmark::State& state) {
    Mixing m;
    for (auto _ : state) m.Tick();
    state.counters["realtime_factor"] = benchmark::Counter(state.iterations() / 100.0, benchmark::Counter::kIsRate);
}

// Both paths in alternating seconds of sound, each timed on this thread's
// processor clock, so that a busy machine slows both alike.
void BM_MixerOverhead(benchmark::State& state) {
    Decoders d;
    Mixing m;
    double decodeTime = 0, mixTime = 0, seconds = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        for (int i = 0; i < 100; ++i) d.Tick();
        const double t1 = ThreadSeconds();
        for (int i = 0; i < 100; ++i) m.Tick();
        const double t2 = ThreadSeconds();
        decodeTime += t1 - t0;
        mixTime += t2 - t1;
        seconds += 1;
    }
    decodeFactor = seconds / decodeTime;
    mixFactor = seconds / mixTime;
    state.counters["decode_rtf"] = decodeFactor;
    state.counters["decode_and_mix_rtf"] = mixFactor;
    state.counters["mixer_adds_pct"] = (mixTime / decodeTime - 1.0) * 100.0;
}

}  // namespace

BENCHMARK(BM_DecodeOnly);
BENCHMARK(BM_DecodeAndMixFourChannels);
BENCHMARK(BM_MixerOverhead)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MakeFiles();
    benchmark::RunSpecifiedBenchmarks();
    RemoveFiles();
    if (decodeFactor > 0 && mixFactor > 0) {
        std::printf(
            "real-time factor: ov_read alone %.1f, decode and mix four channels %.1f; the mixer adds %.1f%% "
            "(target: under 10%%)\n",
            decodeFactor, mixFactor, (decodeFactor / mixFactor - 1.0) * 100.0);
    }
    benchmark::Shutdown();
    return 0;
}
