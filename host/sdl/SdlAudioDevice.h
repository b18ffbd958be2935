#pragma once
// The real audio output: SDL2's audio subsystem (and nothing else of SDL)
// pulls the mixer's 16-bit stereo from its own thread.
#include <memory>

#include "host/AudioDevice.h"

namespace host::sdl {

// Opens SDL's audio subsystem; null when it has no driver.
std::shared_ptr<AudioDevice> CreateSdlAudioDevice();

// Makes CreateSdlAudioDevice the host's audio device factory.
void InstallSdlAudio();

}  // namespace host::sdl
