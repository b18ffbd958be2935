#pragma once
// The software mixer behind the sound system: secondary buffers with the
// semantics the sound code expects of a hardware mixer (play and write
// cursors, locked ring regions, looping, volume, pan, frequency, status),
// mixed into 16-bit stereo at the output rate.
//
// Two locks never meet here: the mixer has its own short internal mutex,
// taken by the output callback and by every buffer call; the sound system's
// own lock is never taken by anything in this file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace host {

// A PCM format, field for field the wave format record of WAV files.
struct WaveFormat {
    uint16_t formatTag = 0;  // 1: PCM
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t cbSize = 0;
};

// A PCM format with its derived fields filled in.
WaveFormat MakePcmFormat(uint16_t channels, uint32_t rate, uint16_t bits);

namespace audio {
// Results: 0 succeeds, negative values fail (shown in hexadecimal by callers).
constexpr int32_t Ok = 0;
constexpr int32_t InvalidParam = static_cast<int32_t>(0x80070057u);
constexpr int32_t OutOfMemory = static_cast<int32_t>(0x8007000Eu);
constexpr int32_t InvalidCall = static_cast<int32_t>(0x88780032u);
constexpr int32_t BadFormat = static_cast<int32_t>(0x88780064u);
constexpr int32_t NoDriver = static_cast<int32_t>(0x88780078u);
constexpr int32_t BufferLost = static_cast<int32_t>(0x88780096u);
constexpr int32_t Unsupported = static_cast<int32_t>(0x80004001u);

// Buffer status bits.
constexpr uint32_t StatusPlaying = 0x1;
constexpr uint32_t StatusBufferLost = 0x2;
constexpr uint32_t StatusLooping = 0x4;

// Buffer capability flags (only CtrlPositionNotify changes behaviour: a buffer
// without it has no notification interface).
constexpr uint32_t CapsPrimary = 0x1;
constexpr uint32_t CapsStatic = 0x2;
constexpr uint32_t CtrlFrequency = 0x20;
constexpr uint32_t CtrlPan = 0x40;
constexpr uint32_t CtrlVolume = 0x80;
constexpr uint32_t CtrlPositionNotify = 0x100;
constexpr uint32_t GlobalFocus = 0x8000;
constexpr uint32_t GetCurrentPosition2 = 0x10000;

constexpr int32_t VolumeMin = -10000;  // silence
constexpr int32_t VolumeMax = 0;
constexpr int32_t PanLeft = -10000;
constexpr int32_t PanRight = 10000;
constexpr uint32_t FrequencyMin = 100;
constexpr uint32_t FrequencyMax = 200000;
constexpr uint32_t BufferSizeMax = 0x0FFFFFFF;
}  // namespace audio

// The gain of an attenuation in hundredths of a decibel, in 1/65536 units:
// 0 gives exactly 65536, -10000 and below give 0.
int32_t AttenuationToGain(int32_t attenuation);

class AudioMixer;

// One secondary buffer. Made and owned by an AudioMixer; Release ends it.
class AudioBuffer {
public:
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    const WaveFormat& Format() const { return format_; }
    uint32_t Size() const { return size_; }
    uint32_t Caps() const { return caps_; }

    int32_t Play(bool loop);
    int32_t Stop();
    int32_t GetStatus(uint32_t* status);
    // Byte offsets in the ring, in whole sample frames. Everything up to the
    // play cursor has been handed to the output, so the write cursor equals it.
    int32_t GetCurrentPosition(uint32_t* play, uint32_t* write);
    int32_t SetCurrentPosition(uint32_t offset);
    // Locks bytes from offset, in two parts when the region wraps past the end
    // (the second part starts at offset 0). The caller writes every byte of
    // the parts (they do not hold the buffer's bytes); Unlock puts them into
    // the buffer. One lock at a time.
    int32_t Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1, void** part2, uint32_t* size2);
    int32_t Unlock(void* part1, uint32_t size1, void* part2, uint32_t size2);
    int32_t SetVolume(int32_t attenuation);
    int32_t GetVolume(int32_t* attenuation);
    int32_t SetPan(int32_t pan);
    int32_t GetPan(int32_t* pan);
    // 0 restores the format's own rate.
    int32_t SetFrequency(uint32_t rate);
    int32_t GetFrequency(uint32_t* rate);
    // Gives back the memory of a lost buffer (its contents are silence).
    int32_t Restore();
    // Ends the buffer: it stops and the pointer is no longer valid.
    void Release();

private:
    friend class AudioMixer;
    AudioBuffer(AudioMixer* mixer, const WaveFormat& format, uint32_t size, uint32_t caps);
    void UpdateGains();
    uint8_t SilenceByte() const { return format_.bitsPerSample == 8 ? 0x80 : 0; }

    AudioMixer* mixer_;
    WaveFormat format_;
    uint32_t size_;
    uint32_t frames_;
    uint32_t caps_;
    std::vector<uint8_t> data_;
    // Position in frames, 32.32 fixed point.
    uint64_t position_ = 0;
    uint32_t frequency_;
    int32_t volume_ = 0;
    int32_t pan_ = 0;
    float gainLeft_ = 1.0f;  // with the master volume
    float gainRight_ = 1.0f;
    bool playing_ = false;
    bool looping_ = false;
    bool lost_ = false;
    bool locked_ = false;
    uint32_t lockOffset_ = 0;
    std::vector<uint8_t> staging_;
};

// Mixes every playing buffer into 16-bit stereo at the output rate.
class AudioMixer {
public:
    explicit AudioMixer(uint32_t outputRate = 44100);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    int32_t CreateBuffer(const WaveFormat& format, uint32_t bytes, uint32_t caps, AudioBuffer** out);
    void SetOutputRate(uint32_t rate);
    uint32_t OutputRate();
    int32_t SetMasterVolume(int32_t attenuation);
    int32_t MasterVolume();
    // Fills frames interleaved left/right samples and moves the cursors of the
    // playing buffers. Called by the output device's thread (or a test).
    void Mix(int16_t* out, size_t frames);
    // Marks every buffer lost and stops it, as when the device is taken away.
    void LoseBuffers();
    size_t BufferCount();

private:
    friend class AudioBuffer;
    void ReleaseBuffer(AudioBuffer* buffer);
    void UpdateAllGains();
    // Mixes one playing buffer into the accumulator (storing when it is the
    // first to put samples there); false when it put none (it is silent).
    bool MixBuffer(AudioBuffer& b, float* acc, size_t frames, bool first);

    std::mutex mutex_;
    uint32_t outputRate_;
    int32_t master_ = 0;
    std::vector<std::unique_ptr<AudioBuffer>> buffers_;
    std::vector<float> accumulator_;
};

}  // namespace host
