/*
 * Keeps one process-wide device factory behind a mutex that stays held while the factory runs, so
 * replacing it and creating a device cannot overlap.
 */
#include "host/AudioDevice.h"

#include <mutex>
#include <utility>

namespace host {
namespace {
std::mutex factoryMutex;
AudioDeviceFactory factory;
}  // namespace

AudioDeviceFactory SetAudioDeviceFactory(AudioDeviceFactory f) {
    std::lock_guard<std::mutex> g(factoryMutex);
    std::swap(factory, f);
    return f;
}

std::shared_ptr<AudioDevice> CreateAudioDevice() {
    std::lock_guard<std::mutex> g(factoryMutex);
    return factory ? factory() : nullptr;
}

}  // namespace host
