/*
 * Mixes PCM buffers of 8 or 16 bits, mono or stereo, into one 16-bit stereo stream, resampling by
 * linear interpolation. Mix clears a 32-bit accumulator, lets MixBuffer and MixFrames add each
 * playing buffer to it, and clamps the sums at the end. The mixer owns the buffers, and they guard
 * their state with its mutex, so a buffer pointer is useless once the mixer is gone. Left and
 * right gains are cached per buffer and recomputed whenever volume, pan or master volume changes.
 * Sample data enters through Lock and Unlock by way of a staging copy.
 */
#include "platform/host/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {

// Nothing is checked here; CreateBuffer rejects unusable formats. Two channels at 22050 Hz and 16
// bits give a blockAlign of 4 and 88200 bytes per second.
WaveFormat MakePcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
    WaveFormat f;
    f.formatTag = 1;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = static_cast<uint16_t>(channels * (bits / 8));
    f.avgBytesPerSec = rate * f.blockAlign;
    f.cbSize = 0;
    return f;
}

// Attenuation is in hundredths of a decibel, and the gain is 16.16 fixed point with 65536 as
// unity: -600 gives 32846, about half. Sums above 0 are held at unity, so volume and master
// together can't amplify.
int32_t AttenuationToGain(int32_t attenuation) {
    if (attenuation <= audio::VolumeMin) return 0;
    if (attenuation >= 0) return 65536;
    return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, attenuation / 2000.0)));
}

namespace {

bool ValidFormat(const WaveFormat& f) {
    if (f.formatTag != 1) return false;
    if (f.channels != 1 && f.channels != 2) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    // Fetch works out frame offsets from channels and bits alone, while the frame count and byte
    // offsets use blockAlign, so the two must agree.
    if (f.blockAlign != f.channels * (f.bitsPerSample / 8)) return false;
    return f.samplesPerSec >= audio::FrequencyMin && f.samplesPerSec <= audio::FrequencyMax;
}

// Reads one frame as a left and right pair in 16-bit range. Unsigned 8-bit samples centre on 128,
// so 0 becomes -32768 and 255 becomes 32512; mono goes to both sides.
template <int Channels, int Bits>
inline void Fetch(const uint8_t* d, uint32_t frame, int32_t& l, int32_t& r) {
    if constexpr (Bits == 16) {
        // Samples are little-endian, as is every target this builds for.
        int16_t s[Channels];
        std::memcpy(s, d + static_cast<size_t>(frame) * Channels * 2, sizeof s);
        l = s[0];
        // The index Channels - 1 keeps the mono instantiation inside its one-element array, since
        // both arms of the conditional are compiled.
        r = Channels == 2 ? s[Channels - 1] : l;
    } else {
        const uint8_t* p = d + static_cast<size_t>(frame) * Channels;
        l = (static_cast<int32_t>(p[0]) - 128) << 8;
        r = Channels == 2 ? (static_cast<int32_t>(p[1]) - 128) << 8 : l;
    }
}

template <int Channels, int Bits>
inline void MixOne(const uint8_t* d, uint32_t idx, uint32_t next, int32_t frac, int32_t gl, int32_t gr, int32_t* acc) {
    int32_t l, r, l1, r1;
    Fetch<Channels, Bits>(d, idx, l, r);
    Fetch<Channels, Bits>(d, next, l1, r1);
    // 15 bits of fraction keep the products inside 32 bits; a fraction of 0
    // gives the sample itself.
    l += ((l1 - l) * frac) >> 15;
    r += ((r1 - r) * frac) >> 15;
    // At unity gain a sample of -32768 gives exactly the smallest int32, so a gain above 65536
    // would overflow here.
    acc[0] += (l * gl) >> 16;
    acc[1] += (r * gr) >> 16;
}

// Mixes from a 32.32 frame position; returns false when a one-shot buffer ran
// off its end (the position is then left at 0). Runs of frames whose
// neighbour lies inside the buffer go through tight loops; only the last
// frame of the buffer takes the careful way round the end.
template <int Channels, int Bits>
bool MixFrames(const uint8_t* d, uint32_t frames, bool loop, uint64_t& position, uint64_t step, int32_t gl, int32_t gr,
               int32_t* acc, size_t count) {
    // The upper 32 bits of a position are the frame, the lower 32 the fraction. Below inner, both
    // a frame and its neighbour exist. At least one frame is required, or frames - 1 would wrap.
    const uint64_t end = static_cast<uint64_t>(frames) << 32;
    const uint64_t inner = static_cast<uint64_t>(frames - 1) << 32;
    uint64_t pos = position;
    size_t i = 0;
    while (i < count) {
        size_t run = 0;
        if (pos < inner) {
            // Rounded up, this counts the outputs whose position is still below inner. With 10
            // frames and a step of 2 frames from 0, the result is 5: positions 0, 2, 4, 6 and 8.
            // The step must not be 0.
            const uint64_t n = (inner - pos + step - 1) / step;
            run = n < count - i ? static_cast<size_t>(n) : count - i;
        }
        if (run > 0) {
            int32_t* a = acc + 2 * i;
            // At equal rates from a whole frame no fraction can arise, so samples are copied
            // without interpolation.
            if (step == (1ull << 32) && static_cast<uint32_t>(pos) == 0) {
                const uint32_t base = static_cast<uint32_t>(pos >> 32);
                for (size_t k = 0; k < run; ++k) {
                    int32_t l, r;
                    Fetch<Channels, Bits>(d, base + static_cast<uint32_t>(k), l, r);
                    a[2 * k] += (l * gl) >> 16;
                    a[2 * k + 1] += (r * gr) >> 16;
                }
                pos += static_cast<uint64_t>(run) << 32;
            } else if (step == (1ull << 31) && (static_cast<uint32_t>(pos) & 0x7FFFFFFFu) == 0) {
                // Twice the buffer's rate (22050 on 44100): each source frame,
                // then the midpoint towards the next, loading every frame once.
                uint32_t idx = static_cast<uint32_t>(pos >> 32);
                size_t k = 0;
                int32_t l, r;
                Fetch<Channels, Bits>(d, idx, l, r);
                // A start on a midpoint is written first, so that the pair loop below begins on a
                // whole frame. Halving the difference matches MixOne with a fraction of 16384.
                if (static_cast<uint32_t>(pos) != 0) {
                    int32_t l1, r1;
                    Fetch<Channels, Bits>(d, idx + 1, l1, r1);
                    a[0] += ((l + ((l1 - l) >> 1)) * gl) >> 16;
                    a[1] += ((r + ((r1 - r) >> 1)) * gr) >> 16;
                    l = l1;
                    r = r1;
                    ++idx;
                    k = 1;
                }
                // Each round writes a frame and the midpoint after it. A run of 5 from frame 0
                // writes 0, 0.5, 1 and 1.5 here and leaves 2 to the tail, for which l and r are
                // already loaded.
                for (; k + 1 < run; k += 2) {
                    int32_t l1, r1;
                    Fetch<Channels, Bits>(d, idx + 1, l1, r1);
                    a[2 * k] += (l * gl) >> 16;
                    a[2 * k + 1] += (r * gr) >> 16;
                    a[2 * k + 2] += ((l + ((l1 - l) >> 1)) * gl) >> 16;
                    a[2 * k + 3] += ((r + ((r1 - r) >> 1)) * gr) >> 16;
                    l = l1;
                    r = r1;
                    ++idx;
                }
                if (k < run) {
                    a[2 * k] += (l * gl) >> 16;
                    a[2 * k + 1] += (r * gr) >> 16;
                }
                // The loops above moved only idx, so the position catches up in one go.
                pos += step * run;
            } else {
                for (size_t k = 0; k < run; ++k) {
                    const uint32_t idx = static_cast<uint32_t>(pos >> 32);
                    // Keeps the top 15 bits of the fraction: one half, 0x80000000, becomes 16384.
                    const int32_t frac = static_cast<int32_t>(static_cast<uint32_t>(pos) >> 17);
                    MixOne<Channels, Bits>(d, idx, idx + 1, frac, gl, gr, a + 2 * k);
                    pos += step;
                }
            }
            i += run;
        } else {
            const uint32_t idx = static_cast<uint32_t>(pos >> 32);
            const int32_t frac = static_cast<int32_t>(static_cast<uint32_t>(pos) >> 17);
            // The last frame blends towards frame 0 when looping; a one-shot buffer holds its last
            // sample instead.
            const uint32_t next = idx + 1 < frames ? idx + 1 : (loop ? 0 : idx);
            MixOne<Channels, Bits>(d, idx, next, frac, gl, gr, acc + 2 * i);
            pos += step;
            ++i;
        }
        if (pos >= end) {
            if (!loop) {
                // The rest of the accumulator is left as it was, so the buffer adds silence from
                // here, and a later Play starts at the beginning.
                position = 0;
                return false;
            }
            // The remainder keeps the fraction, so a loop doesn't drift. One subtraction would not
            // do, since a step can be longer than a very short buffer.
            pos %= end;
        }
    }
    position = pos;
    return true;
}

}  // namespace

// The frame count rounds down, so 10 bytes at a blockAlign of 4 make 2 frames. The data starts as
// silence, which is 0x80 for unsigned 8-bit samples. CreateBuffer fills in the gains afterwards.
AudioBuffer::AudioBuffer(AudioMixer* mixer, const WaveFormat& format, uint32_t size, uint32_t caps)
    : mixer_(mixer),
      format_(format),
      size_(size),
      frames_(size / format.blockAlign),
      caps_(caps),
      data_(size, format.bitsPerSample == 8 ? 0x80 : 0),
      frequency_(format.samplesPerSec) {}

// The caller holds the mixer's mutex. Pan only lowers the side it moves away from: 1000 takes 10
// dB off the left and leaves the right at the base level.
void AudioBuffer::UpdateGains() {
    const int32_t base = volume_ + mixer_->master_;
    gainLeft_ = AttenuationToGain(base + std::min(0, -pan_));
    gainRight_ = AttenuationToGain(base + std::min(0, pan_));
}

// Continues from the current position without rewinding. On a buffer that is already playing, only
// the loop flag changes. A lost buffer has to go through Restore first.
int32_t AudioBuffer::Play(bool loop) {
    std::lock_guard<std::mutex> g(mixer_->mutex_);
    if (lost_) return audio::BufferLost;
    playing_ = true;
    looping_ = loop;
    return audio::Ok;
}

int32_t AudioBuffer::Stop() {
    std::lock_guard<std::mutex> g(mixer_->mutex_);
    playing_ = false;
    return audio::Ok;
}

int32_t AudioBuffer::GetStatus(uint32_t* status) {
    if (!status) return audio::InvalidParam;
    std::lock_guard<std::mutex> g(mixer_->mutex_);
    uint32_t s = 0;
    // The loop flag survives Stop, so it is reported only while the buffer plays.
    if (playing_) s |= audio::StatusPlaying | (looping_ ? audio::StatusLooping : 0);
    if (lost_) s |= audio::StatusBufferLost;
    *status = s;
    return audio::Ok;
}

int32_t AudioBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
    std::lock_guard<std::mutex> g(mixer_->mutex_);
    // The fraction is dropped, so the offset falls on a frame boundary. Both cursors report the
    // same place, and either pointer may be null.
    const uint32_t offset = static_cast<uint32_t>(position_ >> 32) * format_.blockAlign;
    if (play) *play = offset;
    if (write) *write = offset;
    return audio::Ok;
}

int32_t AudioBuffer::SetCurrentPosition(uint32_t offset) {
    std::lock_guard<std::mutex> g(mixer_->mutex_);
    if (offset >= size_) return audio::InvalidParam;
    // Rounds down to a whole frame: offset 7 with a blockAlign of 4 selects frame 1, at byte 4.
    position_ = static_cast<uint64_t>(offset / format_.blockAlign) << 32;
    return audio::Ok;
}

int32_t AudioBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1, void** part2,
                          uint32_t* size2) {
    if (!part1 || !size1) return audio::InvalidParam;
    std::lock_guard<std::mutex> g(mixer_->mutex_);
    if (lost_) return audio::BufferLost;
    // A second lock would resize the staging copy and could invalidate the pointers already handed
    // out.
    if (locked_) return audio::InvalidCall;
    if (bytes == 0 || bytes > size_ || offset >= size_) return audio::InvalidParam;
    // A range past the end wraps to the start: 300 bytes at offset 900 of a 1000-byte buffer split
    // into 100 and 200.
    const uint32_t first = std::min(bytes, size_ - offset);
    const uint32_t second = bytes - first;
    if (second != 0 && !part2) return audio::InvalidParam;
    // The caller writes into a staging copy that Unlock puts back under the
    // mixer's mutex, so the output never reads half-written bytes.
    staging_.resize(bytes);
    // The staging copy starts with the current bytes, so whatever the caller leaves unwritten goes
    // back unchanged.
    std::memcpy(staging_.data(), data_.data() + offset, first);
    if (second) std::memcpy(staging_.data() + first, data_.data(), second);
    locked_ = true;
    lockOffset_ = offset;
    *part1 = staging_.data();
    *size1 = first;
    if (part2) *part2 = second ? staging_.data() + first : nullptr;
    if (size2) *size2 = second;
    return audio::Ok;
}

int32_t AudioBuffer::Unlock(void* part1, uint32_t size1, void* part2, uint32_t size2) {
    std::lock_guard<std::mutex> g(mixer_->mutex_);
    // Only the pointer given out by Lock is accepted. Loss isn't checked, so a lock taken before
    // LoseBuffers can still be closed.
    if (!locked_ || part1 != staging_.data()) return audio::InvalidParam;
    const uint32_t first = std::min(size1, size_ - lockOffset_);
    const uint32_t second = part2 ? std::min(size2, static_cast<uint32_t>(staging_.size()) - first) : 0;
    std::memcpy(data_.data() + lockOffset_, staging_.data(), std::min<size_t>(first, staging_.size()));
    if (second) std::memcpy(data_.data(), staging_.data() + first, second);
    locked_ = false;
    return audio::Ok;
}

int32_t AudioBuffer::SetVolume(int32_t attenuation) {
    if (attenuation < audio::VolumeMin || attenuation > audio::VolumeMax) return audio::InvalidParam;
    std::lock_guard<std::mutex> g(mixer_->mutex_);
    volume_ = attenuation;
    // Done under the same lock as the change, so Mix can't run with a new volume and old gains.
    UpdateGains();
    return audio::Ok;
}

int32_t AudioBuffer::GetVolume(int32_t* attenuation) {
    if (!attenuation) return audio::InvalidParam;
    std::lock_guard<std::mutex> g(mixer_->mutex_);
    *attenuation = volume_;
    return audio::Ok;
}

int32_t AudioBuffer::SetPan(int32_t pan) {
    if (pan < audio::PanLeft || pan > audio::PanRight) return audio::InvalidParam;
    std::lock_guard<std::mutex> g(mixer_->mutex_);
    pan_ = pan;
    UpdateGains();
    return audio::Ok;
}

int32_t AudioBuffer::GetPan(int32_t* pan) {
    if (!pan) return audio::InvalidParam;
    std::lock_guard<std::mutex> g(mixer_->mutex_);
    *pan = pan_;
    return audio::Ok;
}

int32_t AudioBuffer::SetFrequency(uint32_t rate) {
    // Zero selects the format's own rate. The position counts source frames, so a new rate changes
    // the speed from the next Mix on without a jump.
    if (rate == 0) rate = format_.samplesPerSec;
    if (rate < audio::FrequencyMin || rate > audio::FrequencyMax) return audio::InvalidParam;
    std::lock_guard<std::mutex> g(mixer_->mutex_);
    frequency_ = rate;
    return audio::Ok;
}

int32_t AudioBuffer::GetFrequency(uint32_t* rate) {
    if (!rate) return audio::InvalidParam;
    std::lock_guard<std::mutex> g(mixer_->mutex_);
    *rate = frequency_;
    return audio::Ok;
}

int32_t AudioBuffer::Restore() {
    std::lock_guard<std::mutex> g(mixer_->mutex_);
    if (lost_) {
        lost_ = false;
        // The old contents are given up, so the caller has to write the samples again and call
        // Play, because LoseBuffers also stopped the buffer. Without a loss nothing changes.
        std::fill(data_.begin(), data_.end(), SilenceByte());
        position_ = 0;
    }
    return audio::Ok;
}

void AudioBuffer::Release() {
    // This destroys the object, so neither this function nor its caller may touch the buffer
    // afterwards.
    mixer_->ReleaseBuffer(this);
}

// A rate of 0 becomes 44100, because MixBuffer divides by it; SetOutputRate ignores 0 for the same
// reason.
AudioMixer::AudioMixer(uint32_t outputRate) : outputRate_(outputRate ? outputRate : 44100) {}

AudioMixer::~AudioMixer() = default;

int32_t AudioMixer::CreateBuffer(const WaveFormat& format, uint32_t bytes, uint32_t caps, AudioBuffer** out) {
    if (!out) return audio::InvalidParam;
    *out = nullptr;
    if (!ValidFormat(format)) return audio::BadFormat;
    // At least one whole frame is needed, which MixFrames relies on when it computes frames - 1.
    if (bytes < format.blockAlign || bytes > audio::BufferSizeMax) return audio::InvalidParam;
    std::unique_ptr<AudioBuffer> b(new AudioBuffer(this, format, bytes, caps));
    std::lock_guard<std::mutex> g(mutex_);
    // The gains include the master volume, so they are computed under the mutex.
    b->UpdateGains();
    *out = b.get();
    // The caller's pointer was taken before this move empties b. It is borrowed: the mixer keeps
    // ownership until ReleaseBuffer.
    buffers_.push_back(std::move(b));
    return audio::Ok;
}

void AudioMixer::ReleaseBuffer(AudioBuffer* buffer) {
    // Mix holds the same mutex, so a buffer can't vanish while it is being mixed. A pointer that
    // isn't in the list is ignored.
    std::lock_guard<std::mutex> g(mutex_);
    auto it = std::find_if(buffers_.begin(), buffers_.end(), [&](const auto& p) { return p.get() == buffer; });
    if (it != buffers_.end()) buffers_.erase(it);
}

void AudioMixer::SetOutputRate(uint32_t rate) {
    std::lock_guard<std::mutex> g(mutex_);
    if (rate) outputRate_ = rate;
}

uint32_t AudioMixer::OutputRate() {
    std::lock_guard<std::mutex> g(mutex_);
    return outputRate_;
}

int32_t AudioMixer::SetMasterVolume(int32_t attenuation) {
    if (attenuation < audio::VolumeMin || attenuation > audio::VolumeMax) return audio::InvalidParam;
    std::lock_guard<std::mutex> g(mutex_);
    master_ = attenuation;
    UpdateAllGains();
    return audio::Ok;
}

int32_t AudioMixer::MasterVolume() {
    std::lock_guard<std::mutex> g(mutex_);
    return master_;
}

// The caller already holds the mutex; locking it again here would deadlock, as std::mutex is not
// recursive.
void AudioMixer::UpdateAllGains() {
    for (auto& b : buffers_) b->UpdateGains();
}

void AudioMixer::LoseBuffers() {
    std::lock_guard<std::mutex> g(mutex_);
    for (auto& b : buffers_) {
        // The sample bytes stay until Restore overwrites them with silence, but Play and Lock fail
        // until then.
        b->lost_ = true;
        b->playing_ = false;
    }
}

size_t AudioMixer::BufferCount() {
    std::lock_guard<std::mutex> g(mutex_);
    return buffers_.size();
}

void AudioMixer::MixBuffer(AudioBuffer& b, int32_t* acc, size_t frames) {
    // Source frames per output frame in 32.32 fixed point. 22050 Hz into 44100 Hz gives 1 << 31,
    // which takes the half-step path in MixFrames.
    const uint64_t step = (static_cast<uint64_t>(b.frequency_) << 32) / outputRate_;
    if (b.gainLeft_ == 0 && b.gainRight_ == 0) {
        // Silent: only the cursor moves.
        const uint64_t end = static_cast<uint64_t>(b.frames_) << 32;
        // The end is handled as in MixFrames, so a muted sound stops or loops on time and is at
        // the right place when it becomes audible again.
        const uint64_t next = b.position_ + step * frames;
        if (next < end) {
            b.position_ = next;
        } else if (b.looping_) {
            b.position_ = next % end;
        } else {
            b.position_ = 0;
            b.playing_ = false;
        }
        return;
    }
    const uint8_t* d = b.data_.data();
    bool go;
    // Stereo 16-bit gives 2 * 100 + 16 = 216. ValidFormat admits four combinations, so the default
    // case is mono 8-bit, 108.
    const int key = b.format_.channels * 100 + b.format_.bitsPerSample;
    switch (key) {
        case 216:
            go = MixFrames<2, 16>(d, b.frames_, b.looping_, b.position_, step, b.gainLeft_, b.gainRight_, acc, frames);
            break;
        case 116:
            go = MixFrames<1, 16>(d, b.frames_, b.looping_, b.position_, step, b.gainLeft_, b.gainRight_, acc, frames);
            break;
        case 208:
            go = MixFrames<2, 8>(d, b.frames_, b.looping_, b.position_, step, b.gainLeft_, b.gainRight_, acc, frames);
            break;
        default:
            go = MixFrames<1, 8>(d, b.frames_, b.looping_, b.position_, step, b.gainLeft_, b.gainRight_, acc, frames);
            break;
    }
    if (!go) b.playing_ = false;
}

// Writes frames * 2 samples, left before right, and silence when nothing plays.
void AudioMixer::Mix(int16_t* out, size_t frames) {
    std::lock_guard<std::mutex> g(mutex_);
    accumulator_.assign(frames * 2, 0);
    for (auto& b : buffers_) {
        if (b->playing_ && !b->lost_ && b->frames_ != 0) MixBuffer(*b, accumulator_.data(), frames);
    }
    const int32_t* acc = accumulator_.data();
    for (size_t i = 0; i < frames * 2; ++i) {
        const int32_t v = acc[i];
        // Clamping waits until all buffers are summed: 30000 + 10000 - 10000 stays 30000, where
        // clamping after each addition would give 22767.
        out[i] = static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
    }
}

}  // namespace host
