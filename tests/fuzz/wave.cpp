// WAV files: the input is the file, parsed for its format and samples (all
// at once and each alone, which must agree) and made into a static buffer of
// the headless sound device that is mixed for a moment.
#include <cstddef>
#include <cstdint>

#include "common/FuzzSupport.h"
#include "host/AudioMixer.h"
#include "host/headless/HeadlessAudioDevice.h"
#include "sound/SoundSlot.h"

namespace {

constexpr size_t kMixFrames = 512;

bool Same(const host::WaveFormat& a, const host::WaveFormat& b) {
    return a.formatTag == b.formatTag && a.channels == b.channels && a.samplesPerSec == b.samplesPerSec &&
           a.avgBytesPerSec == b.avgBytesPerSec && a.blockAlign == b.blockAlign && a.bitsPerSample == b.bitsPerSample &&
           a.cbSize == b.cbSize;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietProcess();
    const auto bytes = static_cast<uint32_t>(size > UINT32_MAX ? UINT32_MAX : size);
    host::WaveFormat format, formatAlone;
    const uint8_t* samples = nullptr;
    const uint8_t* samplesAlone = nullptr;
    uint32_t sampleSize = 0, sampleSizeAlone = 0;
    const int parsed = ParseWave(data, bytes, &format, &samples, &sampleSize);
    const int formatOnly = ParseWave(data, bytes, &formatAlone, nullptr, nullptr);
    const int samplesOnly = ParseWave(data, bytes, nullptr, &samplesAlone, &sampleSizeAlone);
    if (!parsed) return 0;
    FUZZ_CHECK(samples >= data && sampleSize <= static_cast<size_t>(data + size - samples),
               "samples outside the file: %u bytes at %td of %zu", sampleSize, samples - data, size);
    FUZZ_CHECK(formatOnly && Same(format, formatAlone), "the format alone is read otherwise");
    FUZZ_CHECK(samplesOnly && samples == samplesAlone && sampleSize == sampleSizeAlone,
               "the samples alone are found otherwise");

    static host::HeadlessAudioDevice device;
    host::AudioBuffer* buffer = CreateStaticBuffer(&device, data, bytes);
    if (!buffer) return 0;
    buffer->Play(false);
    int16_t out[kMixFrames * 2];
    device.Mixer().Mix(out, kMixFrames);
    buffer->Release();
    return 0;
}
