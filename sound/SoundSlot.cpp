/*
 * Holds short sounds ready to play. LoadSoundSlot copies a WAV file into a slot, ParseWave finds
 * the format and samples inside that copy, and CreateStaticBuffer turns them into a filled device
 * buffer. The copy stays in the slot because RestoreSoundSlots parses it again to refill a buffer
 * whose memory was lost. That pass also releases duplicates that no longer play. Loading and
 * freeing take the sound lock, while RestoreSoundSlots leaves that to its caller.
 */
#include "sound/SoundSlot.h"

#include <cstring>

#include "foundation/DebugOutput.h"
#include "foundation/LittleEndian.h"
#include "host/AudioDevice.h"
#include "sound/SoundSystem.h"

namespace {

SoundSlot slots[kSoundSlotCount];
host::AudioBuffer* duplicates[kDuplicateSlotCount];

// A failed parse gives no half result: every output is empty again.
int ParseFailed(host::WaveFormat* format, const uint8_t** samples, uint32_t* sampleSize) {
    if (format) *format = host::WaveFormat();
    if (samples) *samples = nullptr;
    if (sampleSize) *sampleSize = 0;
    DebugPrintf("Could not parse wave resource!\n");
    return 0;
}

}  // namespace

void ClearSoundSlots() {
    for (auto& s : slots) {
        s.data.clear();
        s.data.shrink_to_fit();
        s.size = 0;
        s.buffer = nullptr;
    }
    for (auto& d : duplicates) d = nullptr;
}

SoundSlot* GetSoundSlot(int slot) {
    return slot >= 0 && slot < kSoundSlotCount ? &slots[slot] : nullptr;
}

host::AudioBuffer** GetDuplicateSlots() {
    return duplicates;
}

int ParseWave(const uint8_t* data, uint32_t size, host::WaveFormat* format, const uint8_t** samples,
              uint32_t* sampleSize) {
    if (format) *format = host::WaveFormat();
    if (samples) *samples = nullptr;
    if (sampleSize) *sampleSize = 0;
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return ParseFailed(format, samples, sampleSize);
    // The walk stays inside both the RIFF size and the data actually given,
    // in 64-bit offsets so that no chunk size can wrap it back.
    uint64_t end = 8ull + ReadLe32(data + 4);
    // A RIFF size of 36 gives end 44; when only 40 bytes were given, end becomes 40.
    if (end > size) end = size;
    bool wantFormat = format != nullptr;
    bool wantSamples = samples != nullptr || sampleSize != nullptr;
    uint64_t pos = 12;
    // Format and data chunks are accepted in either order, and the walk stops as soon as the last
    // wanted one is found. At least 8 bytes must remain, for a chunk's tag and size.
    while (pos + 8 <= end) {
        const uint8_t* chunk = data + pos;
        const uint32_t chunkSize = ReadLe32(chunk + 4);
        const uint64_t body = pos + 8;
        // Tested only for the chunks that are used; any other chunk that is too long just moves
        // pos beyond end, which ends the walk as a failure.
        const bool fits = body + chunkSize <= end;
        if (wantFormat && std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 14 || !fits) return ParseFailed(format, samples, sampleSize);
            const uint8_t* f = data + body;
            format->formatTag = ReadLe16(f);
            format->channels = ReadLe16(f + 2);
            format->samplesPerSec = ReadLe32(f + 4);
            format->avgBytesPerSec = ReadLe32(f + 8);
            format->blockAlign = ReadLe16(f + 12);
            // The 14-byte form of the chunk carries no bit depth, so it is reported as 0.
            format->bitsPerSample = chunkSize >= 16 ? ReadLe16(f + 14) : 0;
            format->cbSize = 0;
            wantFormat = false;
            if (!wantSamples) return 1;
        } else if (wantSamples && std::memcmp(chunk, "data", 4) == 0) {
            if (!fits) return ParseFailed(format, samples, sampleSize);
            if (samples) *samples = data + body;
            if (sampleSize) *sampleSize = chunkSize;
            wantSamples = false;
            if (!wantFormat) return 1;
        }
        // Chunks start at even offsets: a body at 20 with 5 bytes ends at 25, and the pad byte
        // puts the next chunk at 26.
        pos = body + chunkSize + (chunkSize & 1u);
    }
    return ParseFailed(format, samples, sampleSize);
}

int FillSoundBuffer(host::AudioBuffer* buffer, const uint8_t* samples, uint32_t size) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // A WAV file with an empty data chunk parses but is refused here, so CreateStaticBuffer
    // returns null for it.
    if (!buffer || !samples || size == 0 || buffer->Lock(0, size, &p1, &n1, &p2, &n2) != 0) {
        DebugPrintf("Could not fill sound buffer!\n");
        return 0;
    }
    std::memcpy(p1, samples, n1);
    if (p2 && n2) std::memcpy(p2, samples + n1, n2);
    buffer->Unlock(p1, n1, p2, n2);
    return 1;
}

host::AudioBuffer* CreateStaticBuffer(host::AudioDevice* device, const uint8_t* data, uint32_t size) {
    host::WaveFormat format;
    const uint8_t* samples = nullptr;
    uint32_t sampleSize = 0;
    if (!device || !ParseWave(data, size, &format, &samples, &sampleSize)) return nullptr;
    host::AudioBuffer* buffer = nullptr;
    constexpr uint32_t caps = host::audio::CapsStatic | host::audio::CtrlFrequency | host::audio::CtrlPan |
                              host::audio::CtrlVolume | host::audio::GetCurrentPosition2;
    if (device->Mixer().CreateBuffer(format, sampleSize, caps, &buffer) != 0) return nullptr;
    if (!FillSoundBuffer(buffer, samples, sampleSize)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

// Loading and freeing take the sound lock: the sound thread looks at every
// slot in each pass.
void FreeSoundSlot(int slot) {
    SoundSlot* s = GetSoundSlot(slot);
    if (!s) return;
    SoundLock lock;
    s->data.clear();
    s->data.shrink_to_fit();
    if (s->buffer) s->buffer->Release();
    s->buffer = nullptr;
    s->size = 0;
}

void LoadSoundSlot(int slot, const void* data, uint32_t size) {
    SoundSlot* s = GetSoundSlot(slot);
    if (!s) return;
    SoundLock lock;
    // Takes the lock a second time on this thread, so SoundLock has to be re-entrant. data must
    // not point into the slot's own copy, which is gone after this call.
    FreeSoundSlot(slot);
    if (data && size) s->data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    s->size = static_cast<uint32_t>(s->data.size());
    s->buffer = CreateStaticBuffer(GetSoundDevice(), s->data.data(), s->size);
}

void RestoreSoundSlots() {
    for (auto& s : slots) {
        if (!s.buffer) continue;
        uint32_t status = 0;
        if (s.buffer->GetStatus(&status) != 0 || !(status & host::audio::StatusBufferLost)) continue;
        s.buffer->Restore();
        const uint8_t* samples = nullptr;
        uint32_t sampleSize = 0;
        // The format is not asked for: the buffer keeps the one it was created with.
        if (ParseWave(s.data.data(), s.size, nullptr, &samples, &sampleSize))
            FillSoundBuffer(s.buffer, samples, sampleSize);
    }
    // Duplicates have no WAV copy to refill from, so a lost one is released like a finished one. A
    // failed status query counts as finished too.
    for (auto& d : duplicates) {
        if (!d) continue;
        uint32_t status = 0;
        if (d->GetStatus(&status) != 0 || (status & host::audio::StatusBufferLost) ||
            !(status & host::audio::StatusPlaying)) {
            d->Release();
            d = nullptr;
        }
    }
}
