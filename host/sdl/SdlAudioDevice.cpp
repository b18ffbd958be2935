/*
 * Plays the mixer inherited from AudioDevice through an SDL output device. CreateSdlAudioDevice
 * starts the audio subsystem and opens the output at 44100 Hz; SetFormat may reopen it at another
 * rate, while Play and Stop just unpause and pause it. While the output runs, SDL calls Callback,
 * which fills each buffer straight from the mixer.
 */
#include "host/sdl/SdlAudioDevice.h"

#include <SDL.h>

#include <cstring>

namespace host::sdl {
namespace {

class SdlAudioDevice : public AudioDevice {
public:
    // Closing comes first because SDL then stops calling Callback on this object; the subsystem
    // release pairs with SDL_InitSubSystem in CreateSdlAudioDevice.
    ~SdlAudioDevice() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    int32_t SetCooperativeLevel(void*, int32_t) override { return audio::Ok; }
    int32_t CreatePrimary() override { return audio::Ok; }

    int32_t SetFormat(const WaveFormat& format) override {
        if (format.formatTag != 1 || format.samplesPerSec < audio::FrequencyMin ||
            format.samplesPerSec > audio::FrequencyMax)
            return audio::BadFormat;
        // rate_ holds the requested rate, not the one SDL granted, so asking for 44100 again keeps
        // the open device even if it runs at 48000.
        if (device_ != 0 && rate_ == format.samplesPerSec) return audio::Ok;
        return Open(format.samplesPerSec) ? audio::Ok : audio::NoDriver;
    }

    // Opens (or reopens) the output, paused; the mixer takes the rate the
    // device really runs at.
    bool Open(uint32_t rate) {
        if (device_ != 0) {
            SDL_CloseAudioDevice(device_);
            device_ = 0;
        }
        SDL_AudioSpec want;
        std::memset(&want, 0, sizeof want);
        want.freq = static_cast<int>(rate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlAudioDevice::Callback;
        want.userdata = this;
        SDL_AudioSpec have;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0) return false;
        rate_ = rate;
        mixer_.SetOutputRate(static_cast<uint32_t>(have.freq));
        return true;
    }

    int32_t Play() override {
        if (device_ == 0) return audio::InvalidCall;
        SDL_PauseAudioDevice(device_, 0);
        return audio::Ok;
    }

    int32_t Stop() override {
        if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
        return audio::Ok;
    }

private:
    // Runs on SDL's audio thread: takes only the mixer's own mutex, and lets
    // no exception out into C.
    static void Callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<SdlAudioDevice*>(user);
        try {
            // A frame is two 16-bit samples, 4 bytes, so a 4096-byte buffer asks the mixer for
            // 1024 frames.
            self->mixer_.Mix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 4);
        } catch (...) {
            std::memset(stream, 0, static_cast<size_t>(len));
        }
    }

    SDL_AudioDeviceID device_ = 0;
    uint32_t rate_ = 0;
};

}  // namespace

std::shared_ptr<AudioDevice> CreateSdlAudioDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    // A driver without a usable output counts as no device at all.
    auto device = std::make_shared<SdlAudioDevice>();
    // On failure the last reference goes away here, and the destructor shuts the subsystem down
    // again.
    if (!device->Open(44100)) return nullptr;
    return device;
}

void InstallSdlAudio() {
    SetAudioDeviceFactory(&CreateSdlAudioDevice);
}

}  // namespace host::sdl
