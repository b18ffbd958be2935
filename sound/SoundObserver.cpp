/*
 * Keeps one listener for the whole program and calls it synchronously, both replacing and calling
 * it under the sound lock.
 */
#include "sound/SoundObserver.h"

#include <utility>

#include "sound/SoundSystem.h"

namespace {
SoundObserver& Current() {
    static SoundObserver observer;
    return observer;
}
}  // namespace

void SetSoundObserver(SoundObserver observer) {
    SoundLock lock;
    Current() = std::move(observer);
}

void NotifySoundObserver(const SoundEvent& event) {
    SoundLock lock;
    if (Current()) Current()(event);
}
