#pragma once
// The audio output: one device object owns the mixer and feeds its output to
// the platform (or, headless, to whoever pulls it).
#include <cstdint>
#include <functional>
#include <memory>

#include "host/AudioMixer.h"
#include "host/ScopedInstall.h"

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
// Installs a factory (null: none); returns the one installed before.
AudioDeviceFactory SetAudioDeviceFactory(AudioDeviceFactory factory);
// Without a factory there is no device.
std::shared_ptr<AudioDevice> CreateAudioDevice();

using ScopedAudioDeviceFactory = ScopedInstall<AudioDeviceFactory, SetAudioDeviceFactory>;

}  // namespace host
