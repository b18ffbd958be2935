#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/AudioDevice.h"

namespace host {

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

}  // namespace host
