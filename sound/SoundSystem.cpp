/*
 * Brings sound output up and down and runs the thread that services the channels. InitSound opens
 * the device, sets its output format, creates the music player if asked and starts the thread
 * last; the thread repeats SoundServicePass, sleeping 10 ms between passes, until stopRequest is
 * set. ShutdownSound stops the music and the thread first, then releases channels and slots, and
 * drops the device at the end. The state is kept in file-level variables, and the service pass
 * shares one recursive lock with the rest of the sound code.
 */
#include "sound/SoundSystem.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <system_error>
#include <thread>

#include "foundation/DebugOutput.h"
#include "host/AudioDevice.h"
#include "sound/DirectMusicPlayer.h"
#include "sound/SoundChannel.h"
#include "sound/SoundSlot.h"
#include "sound/SoundTesting.h"

namespace {

SoundThreadState threadState;
std::thread soundThread;
std::shared_ptr<host::AudioDevice> device;
std::atomic<int> soundAvailable{0};
int directMusicAvailable = 0;
DirectMusicPlayer* musicPlayer = nullptr;
int32_t streamSize = 4;
SoundThreadStart threadStart = SoundThreadStart::Normal;

// Zero is raised to the minimum while a negative value takes the default: -3 gives 4, 0 gives 1
// and 45 gives 30.
int32_t ClampStreamSize(int32_t seconds) {
    if (seconds < 0) return 4;
    if (seconds < 1) return 1;
    return seconds > kMaxStreamSize ? kMaxStreamSize : seconds;
}

// Turns sound off again after a set-up that could not be finished.
void DropDevice() {
    if (device) device->Stop();
    device.reset();
}

}  // namespace

void SetSoundThreadStartForTesting(SoundThreadStart mode) {
    threadStart = mode;
}

// The pointer is borrowed: DropDevice gives up the reference held here, so don't keep it across
// ShutdownSound.
host::AudioDevice* GetSoundDevice() {
    return device.get();
}
int32_t GetStreamSize() {
    return streamSize;
}

int32_t InitSound(void* window, const SoundParams& params) {
    ClearSoundSlots();
    ClearChannels();
    // Still 1 after an earlier ShutdownSound; left so, a new thread would leave its loop before
    // the first pass.
    threadState.stopRequest = 0;
    threadState.stopped = 0;
    threadState.priority = params.highPriority ? 2 : 1;
    streamSize = ClampStreamSize(params.streamSize);

    if (params.enabled) device = host::CreateAudioDevice();
    if (!params.enabled || !device) {
        device.reset();
        soundAvailable = 0;
        directMusicAvailable = 0;
        musicPlayer = nullptr;
        // Running silent is no error, so 0 comes back here too; IsSoundEnabled tells the two
        // outcomes apart.
        return 0;
    }
    int32_t r = device->SetCooperativeLevel(window, params.level);
    if (r != 0) {
        MessageBoxPrintf(nullptr, "DirectSound", "SetCooperativeLevel(%x)", static_cast<unsigned>(r));
        DropDevice();
        return r;
    }
    r = device->CreatePrimary();
    if (r != 0) {
        MessageBoxPrintf(nullptr, "DirectSound", "CreatePrimaryBuffer(%x)", static_cast<unsigned>(r));
        DropDevice();
        return r;
    }
    host::WaveFormat format;
    format.formatTag = 1;
    format.channels = static_cast<uint16_t>(params.channels);
    format.samplesPerSec = static_cast<uint32_t>(params.rate);
    format.bitsPerSample = static_cast<uint16_t>(params.bits);
    // Bytes per sample frame: 2 channels of 16 bits give 2 * (16 / 8) = 4, and at 44100 Hz the
    // next line makes 176400 bytes per second.
    format.blockAlign = static_cast<uint16_t>(params.channels * (params.bits / 8));
    format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
    format.cbSize = 0;
    r = device->SetFormat(format);
    if (r != 0) {
        MessageBoxPrintf(nullptr, "DirectSound", "SetPrimaryFormat(%x)", static_cast<unsigned>(r));
        DropDevice();
        return r;
    }
    soundAvailable = 1;
    directMusicAvailable = 1;
    device->Play();
    if (params.directMusic) {
        musicPlayer = new DirectMusicPlayer();
        // A player whose Init fails is not deleted here; it stays in musicPlayer until
        // ShutdownSound, or the failed thread start below, deletes it.
        if (!musicPlayer->Init(device.get(), window)) directMusicAvailable = 0;
    } else {
        musicPlayer = nullptr;
        directMusicAvailable = 0;
    }

    // A thread that cannot be started leaves sound off rather than running
    // channels nobody services.
    bool started = false;
    // Manual counts as started without a thread; Fail matches neither branch, so it takes the same
    // path as a thread the system refused.
    if (threadStart == SoundThreadStart::Manual) {
        started = true;
    } else if (threadStart == SoundThreadStart::Normal) {
        try {
            soundThread = std::thread(SoundThreadProc, &threadState);
            started = true;
        } catch (const std::system_error&) {
        }
    }
    if (!started) {
        DebugPrintf("Could not start the sound thread: sound is off.\n");
        if (musicPlayer) {
            musicPlayer->StopAll();
            delete musicPlayer;
            musicPlayer = nullptr;
        }
        DropDevice();
        soundAvailable = 0;
        directMusicAvailable = 0;
    }
    return 0;
}

void ShutdownSound() {
    if (!soundAvailable) return;
    if (musicPlayer) {
        musicPlayer->StopAll();
        delete musicPlayer;
        musicPlayer = nullptr;
    }
    threadState.stopRequest = 1;
    // Joined before the lock is taken below: the thread needs that lock to finish its pass, so
    // waiting for it with the lock held would deadlock.
    if (soundThread.joinable()) soundThread.join();
    // The channels' buffers and streams, and the static slots, go with the
    // device; releasing them here leaves no record pointing at a dead buffer.
    {
        SoundLock lock;
        for (int i = 0; i < kChannelCount; ++i) ReleaseChannel(GetChannel(i));
        for (int i = 0; i < kSoundSlotCount; ++i) FreeSoundSlot(i);
        ClearSoundSlots();
    }
    DropDevice();
    soundAvailable = 0;
    directMusicAvailable = 0;
}

int IsSoundEnabled() {
    return soundAvailable;
}

void LockSound() {
    threadState.lock.lock();
}
void UnlockSound() {
    threadState.lock.unlock();
}

void SetMasterVolume(int32_t attenuation) {
    if (device) device->Mixer().SetMasterVolume(attenuation);
}

// Level 128 gives 1000 * log10(128 / 255) = -299.3, cut to -299. Level 1 gives -2406, and 0, which
// has no logarithm, goes straight to -10000.
int32_t LevelToAttenuation(int32_t level) {
    if (level <= 0) return -10000;
    if (level >= 255) return 0;
    return static_cast<int32_t>(std::trunc(1000.0 * std::log10(level / 255.0)));
}

void SoundServicePass() {
    SoundLock lock;
    RestoreSoundSlots();
    ServiceChannels();
}

void SoundThreadProc(SoundThreadState* state) {
    // Raising a thread's priority needs a privilege most users lack; the
    // thread runs at the normal priority then.
    const int nice = state->priority >= 2 ? -10 : -5;
    // On Linux the thread id makes setpriority act on this thread alone; the result is ignored
    // because a refusal is acceptable.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);
    // The request is only looked at between passes, so a join waits for the current pass and its
    // sleep to end.
    while (!state->stopRequest) {
        SoundServicePass();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    state->stopped = 1;
}
