/*
 * Checks and stores the output format and mixes only when a caller pulls, so sound advances at the
 * caller's pace. SetFormat gives the mixer its rate, and Play opens the way for Pull.
 */
#include "host/headless/HeadlessAudioDevice.h"

namespace host {

int32_t HeadlessAudioDevice::SetCooperativeLevel(void*, int32_t) {
    return failCooperativeLevel;
}

int32_t HeadlessAudioDevice::CreatePrimary() {
    return failCreatePrimary;
}

int32_t HeadlessAudioDevice::SetFormat(const WaveFormat& format) {
    if (failSetFormat) return failSetFormat;
    if (format.formatTag != 1 || (format.channels != 1 && format.channels != 2) ||
        (format.bitsPerSample != 8 && format.bitsPerSample != 16) || format.samplesPerSec < audio::FrequencyMin ||
        format.samplesPerSec > audio::FrequencyMax)
        return audio::BadFormat;
    // Reached only by an accepted format; a refused one leaves the old format and mixer rate in
    // place.
    format_ = format;
    mixer_.SetOutputRate(format.samplesPerSec);
    return audio::Ok;
}

int32_t HeadlessAudioDevice::Play() {
    playing_ = true;
    return audio::Ok;
}

int32_t HeadlessAudioDevice::Stop() {
    playing_ = false;
    return audio::Ok;
}

void HeadlessAudioDevice::Pull(int16_t* out, size_t frames) {
    if (!playing_) {
        // Two samples per frame; the mixer isn't called, so nothing advances while stopped.
        for (size_t i = 0; i < frames * 2; ++i) out[i] = 0;
        return;
    }
    mixer_.Mix(out, frames);
}

std::vector<int16_t> HeadlessAudioDevice::Pull(size_t frames) {
    std::vector<int16_t> out(frames * 2);
    Pull(out.data(), frames);
    return out;
}

}  // namespace host
