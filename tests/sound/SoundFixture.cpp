/*
 * Runs the sound system on a headless device, so that by default a test decides when output is
 * pulled and when buffers are serviced. Start hands one device to the sound code through a factory
 * and to the test through device_; PullAndService then moves both in step. DecodeFile gives the
 * samples that pulled output is compared with.
 */
#include "SoundFixture.h"

#include <vorbis/vorbisfile.h>

#include <cstring>

#include "host/headless/HeadlessAudioDevice.h"
#include "tools/soundgen/SoundGen.h"

namespace sound_test {

std::vector<int16_t> DecodeFile(const std::string& path) {
    OggVorbis_File vf;
    std::vector<int16_t> out;
    if (ov_fopen(path.c_str(), &vf) != 0) return out;
    char buf[4096];
    int section = 0;
    for (;;) {
        // Asks for little-endian, 2-byte, signed samples. The result counts bytes, so 4096 bytes
        // append 2048 values, both channels of a stereo file included. Zero is the end of the
        // file; a negative result reports a gap or damaged data, after which reading can go on.
        const long r = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
        if (r == 0) break;
        if (r < 0) continue;
        const size_t n = static_cast<size_t>(r) / 2;
        const size_t at = out.size();
        out.resize(at + n);
        std::memcpy(out.data() + at, buf, n * 2);
    }
    ov_clear(&vf);
    return out;
}

void SoundTest::SetUp() {
    boxGuard_ = std::make_unique<host::ScopedMessageBoxHost>(&boxes_);
    debugGuard_ = std::make_unique<host::ScopedDebugSink>(&debug_);
}

void SoundTest::TearDown() {
    // Shutdown comes first, while the device factory, debug sink and box host are still installed
    // for whatever it calls or reports.
    ShutdownSound();
    SetSoundThreadStartForTesting(SoundThreadStart::Normal);
    factory_.reset();
    debugGuard_.reset();
    boxGuard_.reset();
}

SoundParams SoundTest::Params() const {
    SoundParams p;
    p.rate = kRate;
    p.streamSize = 1;
    return p;
}

int32_t SoundTest::Start(SoundParams params, SoundThreadStart thread) {
    device_ = std::make_shared<host::HeadlessAudioDevice>();
    auto d = device_;
    factory_ = std::make_unique<host::ScopedAudioDeviceFactory>([d] { return d; });
    SetSoundThreadStartForTesting(thread);
    return InitSound(nullptr, params);
}

std::string SoundTest::WriteOgg(const std::string& name, int channels, uint32_t rate, uint32_t frames) {
    const std::string path = dir_.File(name);
    testing_support::WriteFile(path, soundgen::MakeOggVorbis(channels, rate, frames));
    return path;
}

std::vector<int16_t> SoundTest::PullAndService(size_t frames) {
    auto out = device_->Pull(frames);
    SoundServicePass();
    return out;
}

std::vector<int16_t> SoundTest::PlayOut(int channel, int maxPasses) {
    std::vector<int16_t> out;
    for (int pass = 0; pass < maxPasses && IsChannelPlaying(channel); ++pass) {
        const auto part = PullAndService(kSegmentFrames);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

}  // namespace sound_test
