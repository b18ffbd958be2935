#pragma once
// The sound system: the output device, the sound lock, and the sound thread
// that services the stream channels every 10 ms.
#include <atomic>
#include <cstdint>
#include <mutex>

namespace host {
class AudioDevice;
}

// What start-up asks of the sound system.
struct SoundParams {
    int32_t enabled = 1;   // 0: no sound at all
    int32_t rate = 44100;  // output samples per second (44100, 22050 or 11025)
    int32_t channels = 2;
    int32_t bits = 16;
    int32_t level = 2;         // cooperative level
    int32_t highPriority = 0;  // non-zero: the sound thread runs at the higher priority
    int32_t directMusic = 0;   // non-zero: create the music performance
    // Seconds of sound held by each stream channel's ring (the StreamSize
    // setting); kept within 1 ... kMaxStreamSize, a negative value counts as 4.
    int32_t streamSize = 4;
};

constexpr int32_t kMaxStreamSize = 30;

// The block handed to the sound thread.
struct SoundThreadState {
    std::recursive_mutex lock;
    std::atomic<int32_t> stopRequest{0};
    std::atomic<int32_t> stopped{0};
    int32_t priority = 1;  // 2: highest, 1: above normal
};

// Starts sound; 0, or the error result of a failed set-up step (after its
// message box). Without a device, or with enabled 0, sound stays silent and
// every sound call does nothing.
int32_t InitSound(void* window, const SoundParams& params);
// Stops the sound thread (waiting for it to end) and the output.
void ShutdownSound();
int IsSoundEnabled();
// The recursive sound lock.
void LockSound();
void UnlockSound();
// Attenuation in hundredths of a decibel (0 ... -10000) of the whole output.
void SetMasterVolume(int32_t attenuation);
// Level 0 ... 255 to attenuation: 1000 * log10(level / 255), toward zero.
int32_t LevelToAttenuation(int32_t level);
// The body of the sound thread.
void SoundThreadProc(SoundThreadState* state);
// One pass of the sound thread: restores lost static buffers and services
// the channels, under the sound lock.
void SoundServicePass();

// Holds the sound lock for a scope.
class SoundLock {
public:
    SoundLock() { LockSound(); }
    ~SoundLock() { UnlockSound(); }
    SoundLock(const SoundLock&) = delete;
    SoundLock& operator=(const SoundLock&) = delete;
};

// For the sound code: the open output device (null without sound) and the
// ring length of stream channels in seconds.
host::AudioDevice* GetSoundDevice();
int32_t GetStreamSize();
