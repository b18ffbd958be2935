#pragma once
// Static sounds: copies of WAV files with a static buffer made from each.
#include <cstdint>
#include <vector>

#include "host/AudioMixer.h"

namespace host {
class AudioDevice;
}

constexpr int kSoundSlotCount = 128;
constexpr int kDuplicateSlotCount = 32;

struct SoundSlot {
    std::vector<uint8_t> data;  // the whole WAV file
    uint32_t size = 0;
    host::AudioBuffer* buffer = nullptr;
};

// Empties every slot and duplicate slot without releasing anything.
void ClearSoundSlots();
// Null for a slot number outside 0 ... 127.
SoundSlot* GetSoundSlot(int slot);
host::AudioBuffer** GetDuplicateSlots();
// Replaces the slot's sound by a copy of the WAV data; the copy is kept even
// when no buffer could be made from it.
void LoadSoundSlot(int slot, const void* data, uint32_t size);
void FreeSoundSlot(int slot);
// A static buffer holding the WAV file's samples, or null.
host::AudioBuffer* CreateStaticBuffer(host::AudioDevice* device, const uint8_t* data, uint32_t size);
// Finds the format, the samples and their size in WAV data of size bytes; any
// output may be null (not looked for). 1, or 0 after the debugger text.
int ParseWave(const uint8_t* data, uint32_t size, host::WaveFormat* format, const uint8_t** samples,
              uint32_t* sampleSize);
// Copies size bytes of samples to the buffer's start. 1 or 0.
int FillSoundBuffer(host::AudioBuffer* buffer, const uint8_t* samples, uint32_t size);
// Refills lost static buffers and drops finished duplicates (sound thread).
void RestoreSoundSlots();
