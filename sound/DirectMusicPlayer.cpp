#include "sound/DirectMusicPlayer.h"

DirectMusicPlayer::DirectMusicPlayer() = default;

DirectMusicPlayer::~DirectMusicPlayer() {
    ReleaseAll();
}

int DirectMusicPlayer::Init(host::AudioDevice* device, void* /*window*/) {
    device_ = device;
    // No music performance exists here: creating it fails, as on a system
    // where it is not installed.
    return 0;
}

int DirectMusicPlayer::StopAll() {
    // With no performance there is nothing to stop.
    return 1;
}

int DirectMusicPlayer::ReleaseAll() {
    for (auto& s : slots_) s = SegmentSlot();
    loader_ = nullptr;
    performance_ = nullptr;
    for (auto& e : extra_) e = nullptr;
    return 1;
}
