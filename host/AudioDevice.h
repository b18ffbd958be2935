#pragma once
// The audio output: one device object owns the mixer and feeds its output to
// the platform (or, headless, to whoever pulls it).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/AudioMixer.h"

namespace host {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    AudioMixer& Mixer() { return mixer_; }

    virtual int32_t SetCooperativeLevel(void* window, int32_t level) = 0;
    // The primary output: made once, then given its format and started.
    virtual int32_t CreatePrimary() = 0;
    // Opens the output in this format (mono or stereo, 8 or 16 bits, the
    // rate). The mix is always 16-bit stereo; the rate becomes the mixer's
    // output rate (the backend's own rate when it cannot give this one).
    virtual int32_t SetFormat(const WaveFormat& format) = 0;
    virtual int32_t Play() = 0;
    virtual int32_t Stop() = 0;

protected:
    AudioMixer mixer_;
};

// Opens the default output device; null when there is none.
using AudioDeviceFactory = std::function<std::shared_ptr<AudioDevice>()>;
void SetAudioDeviceFactory(AudioDeviceFactory factory);
// Without a factory there is no device.
std::shared_ptr<AudioDevice> CreateAudioDevice();

// No output: the test pulls mixed samples, which moves the cursors. The
// results of the set-up steps can be scripted to fail.
class HeadlessAudioDevice : public AudioDevice {
public:
    int32_t SetCooperativeLevel(void* window, int32_t level) override;
    int32_t CreatePrimary() override;
    int32_t SetFormat(const WaveFormat& format) override;
    int32_t Play() override;
    int32_t Stop() override;

    // Mixes frames of 16-bit stereo (silence while the output is stopped).
    void Pull(int16_t* out, size_t frames);
    std::vector<int16_t> Pull(size_t frames);
    bool Playing() const { return playing_; }
    const WaveFormat& Format() const { return format_; }

    int32_t failCooperativeLevel = 0;
    int32_t failCreatePrimary = 0;
    int32_t failSetFormat = 0;

private:
    std::atomic<bool> playing_{false};
    WaveFormat format_;
};

// Installs a factory for the lifetime of the guard.
class ScopedAudioDeviceFactory {
public:
    explicit ScopedAudioDeviceFactory(AudioDeviceFactory f) { SetAudioDeviceFactory(std::move(f)); }
    ~ScopedAudioDeviceFactory() { SetAudioDeviceFactory(nullptr); }
    ScopedAudioDeviceFactory(const ScopedAudioDeviceFactory&) = delete;
    ScopedAudioDeviceFactory& operator=(const ScopedAudioDeviceFactory&) = delete;
};

}  // namespace host
