/*
 * Resamples PCM buffers to the output rate, scales them by volume and pan, and sums them into
 * 16-bit stereo. A buffer is created through the mixer, filled with Lock and Unlock, then started
 * with Play; from there each Mix call advances its cursor. Mix accumulates in floats and converts
 * to integers at the end, so clipping applies to the sum and not to single buffers. The mixer's
 * one mutex guards the changing state of the mixer and its buffers. It is not recursive, so
 * helpers such as UpdateGains and MixBuffer expect it to be held already.
 */
#include "host/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace host {

WaveFormat MakePcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
    WaveFormat f;
    f.formatTag = 1;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = static_cast<uint16_t>(channels * (bits / 8));
    // For 2 channels at 44100 Hz and 16 bits, blockAlign is 4 and this is 176400.
    f.avgBytesPerSec = rate * f.blockAlign;
    f.cbSize = 0;
    return f;
}

int32_t AttenuationToGain(int32_t attenuation) {
    // The formula would give 0.655 at -10000 and round it to 1, so silence needs its own case.
    // MixBuffer's shortcut for silent buffers depends on an exact 0.
    if (attenuation <= audio::VolumeMin) return 0;
    if (attenuation >= 0) return 65536;
    // Hundredths of a decibel become an amplitude ratio, hence the 2000: -600 gives 65536 *
    // 10^-0.3, or 32846, about half.
    return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, attenuation / 2000.0)));
}

namespace {

bool ValidFormat(const WaveFormat& f) {
    if (f.formatTag != 1) return false;
    if (f.channels != 1 && f.channels != 2) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    // The kernels step by channels and sample width while the buffer counts its frames with
    // blockAlign, so the two must agree or a kernel would read at the wrong offsets.
    if (f.blockAlign != f.channels * (f.bitsPerSample / 8)) return false;
    return f.samplesPerSec >= audio::FrequencyMin && f.samplesPerSec <= audio::FrequencyMax;
}

// Sample frame as two floats on the 16-bit scale (8-bit samples are
// unsigned). Samples are little-endian, as on every target this builds for.
template <int Channels, int Bits>
inline void Fetch(const uint8_t* d, size_t frame, float& l, float& r) {
    if constexpr (Bits == 16) {
        int16_t s[Channels];
        // The byte pointer need not be aligned for int16_t, so the samples are copied out. With
        // one channel, index Channels - 1 is 0 and both sides get the same sample.
        std::memcpy(s, d + frame * Channels * 2, sizeof s);
        l = s[0];
        r = s[Channels - 1];
    } else {
        const uint8_t* p = d + frame * Channels;
        // Centres the unsigned sample and scales it to the 16-bit range: 128 becomes 0, 0 becomes
        // -32768 and 255 becomes 32512.
        l = static_cast<float>((static_cast<int32_t>(p[0]) - 128) * 256);
        r = static_cast<float>((static_cast<int32_t>(p[Channels - 1]) - 128) * 256);
    }
}

// How a kernel puts its samples into the accumulator: the first buffer of a
// mix stores them (nothing is there yet, so no clearing pass is needed),
// every later one adds. Storing v gives the sum 0 + v up to the sign of a
// zero, which the conversion to 16 bits does not see.
enum class Into { Store, Add };

template <Into M>
inline void Put(float* a, float v) {
    if constexpr (M == Into::Store)
        *a = v;
    else
        *a += v;
}

// Produces one output frame by linear interpolation between frames idx and next: samples 100 and
// 200 with a fraction of 0.25 give 125 before the gain. Both indices must lie inside the buffer;
// the caller decides what follows the last frame.
template <int Channels, int Bits, Into M>
inline void MixOne(const uint8_t* d, uint32_t idx, uint32_t next, float frac, float gl, float gr, float* acc) {
    float l, r, l1, r1;
    Fetch<Channels, Bits>(d, idx, l, r);
    Fetch<Channels, Bits>(d, next, l1, r1);
    // A fraction of 0 gives the sample itself.
    Put<M>(acc, (l + (l1 - l) * frac) * gl);
    Put<M>(acc + 1, (r + (r1 - r) * frac) * gr);
}

// Turns the low 32 bits of a position into a fraction of a frame: 0x80000000 becomes 0.5.
constexpr float kFraction = 1.0f / 4294967296.0f;

#ifdef __SSE2__
template <Into M>
inline void Put4(float* a, __m128 v) {
    if constexpr (M == Into::Store)
        _mm_storeu_ps(a, v);
    else
        _mm_storeu_ps(a, _mm_add_ps(_mm_loadu_ps(a), v));
}

// The low and the high four 16-bit lanes, widened to 32 bits.
inline __m128i Low32(__m128i x) {
    // Pairing each lane with itself puts the sample in the upper half of a 32-bit lane, and the
    // arithmetic shift brings it down with its sign: 0xFFFE becomes 0xFFFEFFFE, then -2.
    return _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16);
}
inline __m128i High32(__m128i x) {
    return _mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16);
}

// Equal rates: frames base ... base + run - 1, four at a time. Returns the
// frames done.
template <int Channels, Into M>
size_t MixEqual16(const uint8_t* d, size_t base, size_t run, float gl, float gr, float* a) {
    const __m128 g = _mm_setr_ps(gl, gr, gl, gr);
    size_t k = 0;
    // Stops while fewer than four frames remain; the caller's scalar loop continues from the
    // returned count.
    for (; k + 4 <= run; k += 4) {
        const uint8_t* p = d + (base + k) * Channels * 2;
        __m128i x;
        if constexpr (Channels == 2) {
            x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        } else {
            // Four mono samples fill only half a register; doubling each one gives the left/right
            // layout that the stereo path loads directly.
            x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
            x = _mm_unpacklo_epi16(x, x);
        }
        Put4<M>(a + 2 * k, _mm_mul_ps(_mm_cvtepi32_ps(Low32(x)), g));
        Put4<M>(a + 2 * k + 4, _mm_mul_ps(_mm_cvtepi32_ps(High32(x)), g));
    }
    return k;
}

// Doubled rate: source frames k ... k + 3 and the one after give eight output
// frames (each frame, then the midpoint towards the next). The midpoint
// (a + b) / 2 * g is taken as (a + b) * (g / 2): the sum is exact in integers
// and halving the gain is exact, so the product rounds as the float midpoint
// times the gain does. Pair k + 3 interpolates towards frame k + 4, which the
// caller's run guarantees to lie inside the buffer. Returns the source
// frames done.
template <int Channels, Into M>
size_t MixDouble16(const uint8_t* d, size_t base, size_t pairs, float gl, float gr, float* a) {
    // The first two lanes hold a source frame and the last two a sum of neighbours, so the halved
    // gains turn that sum into a midpoint.
    const __m128 g = _mm_setr_ps(gl, gr, 0.5f * gl, 0.5f * gr);
    size_t k = 0;
    for (; k + 4 <= pairs; k += 4) {
        const uint8_t* p = d + (base + k) * Channels * 2;
        float* o = a + 4 * k;
        __m128i f0, f1, f2, f3;  // frame, midpoint sum: L R L R (mono: M M S S)
        if constexpr (Channels == 2) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // Loads the same four frames shifted by one, so adding the registers lane by lane sums
            // each frame with its successor.
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4));
            const __m128i c0 = Low32(x), c1 = High32(x);
            const __m128i s0 = _mm_add_epi32(c0, Low32(y)), s1 = _mm_add_epi32(c1, High32(y));
            f0 = _mm_unpacklo_epi64(c0, s0);
            f1 = _mm_unpackhi_epi64(c0, s0);
            f2 = _mm_unpacklo_epi64(c1, s1);
            f3 = _mm_unpackhi_epi64(c1, s1);
        } else {
            const __m128i c = Low32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
            const __m128i s = _mm_add_epi32(c, Low32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 2))));
            // Interleaves samples with sums as c0 s0 c1 s1; doubling each lane afterwards gives c0
            // c0 s0 s0, the same left/right order as in stereo.
            const __m128i t0 = _mm_unpacklo_epi32(c, s), t1 = _mm_unpackhi_epi32(c, s);
            f0 = _mm_unpacklo_epi32(t0, t0);
            f1 = _mm_unpackhi_epi32(t0, t0);
            f2 = _mm_unpacklo_epi32(t1, t1);
            f3 = _mm_unpackhi_epi32(t1, t1);
        }
        Put4<M>(o, _mm_mul_ps(_mm_cvtepi32_ps(f0), g));
        Put4<M>(o + 4, _mm_mul_ps(_mm_cvtepi32_ps(f1), g));
        Put4<M>(o + 8, _mm_mul_ps(_mm_cvtepi32_ps(f2), g));
        Put4<M>(o + 12, _mm_mul_ps(_mm_cvtepi32_ps(f3), g));
    }
    return k;
}
#endif

// Mixes from a 32.32 frame position; returns false when a one-shot buffer ran
// off its end (the position is then left at 0, and a storing pass has
// cleared the frames it did not reach). Runs of frames whose neighbour lies
// inside the buffer go through tight loops; only the last frame of the
// buffer takes the careful way round the end.
template <int Channels, int Bits, Into M>
bool MixFrames(const uint8_t* d, uint32_t frames, bool loop, uint64_t& position, uint64_t step, float gl, float gr,
               float* acc, size_t count) {
    const uint64_t end = static_cast<uint64_t>(frames) << 32;
    // Start of the last frame. Below it, the next frame exists and can be read without a check. A
    // one-frame buffer has 0 here, so it always takes the careful path.
    const uint64_t inner = static_cast<uint64_t>(frames - 1) << 32;
    uint64_t pos = position;
    size_t i = 0;
    while (i < count) {
        size_t run = 0;
        if (pos < inner) {
            // Rounds up to count the output frames that start before the last source frame. With 4
            // source frames, position 0 and a step of 0.5, this is 6: positions 0 to 2.5. The
            // result is then cut to what the output still needs.
            const uint64_t n = (inner - pos + step - 1) / step;
            run = n < count - i ? static_cast<size_t>(n) : count - i;
        }
        if (run > 0) {
            float* a = acc + 2 * i;
            const uint32_t frac0 = static_cast<uint32_t>(pos);
            size_t base = static_cast<size_t>(pos >> 32);
            // At equal rates on a whole frame, the fraction stays 0 for the entire run and
            // interpolation can be left out.
            if (step == (1ull << 32) && frac0 == 0) {
                size_t k = 0;
#ifdef __SSE2__
                if constexpr (Bits == 16) k = MixEqual16<Channels, M>(d, base, run, gl, gr, a);
#endif
                for (; k < run; ++k) {
                    float l, r;
                    Fetch<Channels, Bits>(d, base + k, l, r);
                    Put<M>(a + 2 * k, l * gl);
                    Put<M>(a + 2 * k + 1, r * gr);
                }
            } else if (step == (1ull << 31) && (frac0 & 0x7FFFFFFFu) == 0) {
                // Twice the buffer's rate (22050 on 44100): each source frame,
                // then the midpoint towards the next.
                size_t left = run;
                // The run starts halfway between two frames, so that midpoint is written first and
                // the pairs can begin on a whole frame. A run of 7 from 2.5 writes one midpoint,
                // then three pairs from frame 3.
                if (frac0 != 0) {
                    MixOne<Channels, Bits, M>(d, static_cast<uint32_t>(base), static_cast<uint32_t>(base + 1), 0.5f, gl,
                                              gr, a);
                    a += 2;
                    ++base;
                    --left;
                }
                const size_t pairs = left / 2;
                size_t k = 0;
#ifdef __SSE2__
                if constexpr (Bits == 16) k = MixDouble16<Channels, M>(d, base, pairs, gl, gr, a);
#endif
                for (; k < pairs; ++k) {
                    float l, r, l1, r1;
                    Fetch<Channels, Bits>(d, base + k, l, r);
                    Fetch<Channels, Bits>(d, base + k + 1, l1, r1);
                    Put<M>(a + 4 * k, l * gl);
                    Put<M>(a + 4 * k + 1, r * gr);
                    Put<M>(a + 4 * k + 2, (l + l1) * 0.5f * gl);
                    Put<M>(a + 4 * k + 3, (r + r1) * 0.5f * gr);
                }
                // An odd count leaves one output frame that falls exactly on a source frame. Its
                // fraction is 0, so the neighbour does not affect the result and index 0 merely
                // serves as one that exists.
                if (left & 1)
                    MixOne<Channels, Bits, M>(d, static_cast<uint32_t>(base + pairs), 0, 0.0f, gl, gr, a + 4 * pairs);
            } else {
                // Any other ratio keeps the full 32.32 position per output frame, so rounding to
                // float affects only the interpolation weight and does not build up in the cursor.
                uint64_t p = pos;
                for (size_t k = 0; k < run; ++k) {
                    const uint32_t idx = static_cast<uint32_t>(p >> 32);
                    MixOne<Channels, Bits, M>(d, idx, idx + 1, static_cast<float>(static_cast<uint32_t>(p)) * kFraction,
                                              gl, gr, a + 2 * k);
                    p += step;
                }
            }
            pos += step * run;
            i += run;
        } else {
            const uint32_t idx = static_cast<uint32_t>(pos >> 32);
            // The last frame blends into frame 0 when looping, which keeps the seam smooth, and
            // into itself otherwise. In a 4-frame buffer, position 3.5 lies midway between frames
            // 3 and 0, or simply gives frame 3.
            const uint32_t next = idx + 1 < frames ? idx + 1 : (loop ? 0 : idx);
            MixOne<Channels, Bits, M>(d, idx, next, static_cast<float>(static_cast<uint32_t>(pos)) * kFraction, gl, gr,
                                      acc + 2 * i);
            pos += step;
            ++i;
        }
        if (pos >= end) {
            // The rest of the output must be cleared in a storing pass because the accumulator
            // still holds values from an earlier mix. An adding pass leaves the sums of the other
            // buffers alone.
            if (!loop) {
                position = 0;
                if constexpr (M == Into::Store) std::fill(acc + 2 * i, acc + 2 * count, 0.0f);
                return false;
            }
            // Keeps the overshoot so that the loop does not drift: in a 10-frame buffer, 10.25
            // becomes 0.25. The remainder also handles a step longer than the whole buffer.
            pos %= end;
        }
    }
    position = pos;
    return true;
}

// Picks the kernel once per buffer, so the format is not tested per sample. It treats anything but
// 16 bits as 8 and anything but 2 channels as mono, which holds because CreateBuffer admits no
// other formats.
template <Into M>
bool MixAny(const WaveFormat& f, const uint8_t* d, uint32_t frames, bool loop, uint64_t& position, uint64_t step,
            float gl, float gr, float* acc, size_t count) {
    if (f.bitsPerSample == 16) {
        if (f.channels == 2) return MixFrames<2, 16, M>(d, frames, loop, position, step, gl, gr, acc, count);
        return MixFrames<1, 16, M>(d, frames, loop, position, step, gl, gr, acc, count);
    }
    if (f.channels == 2) return MixFrames<2, 8, M>(d, frames, loop, position, step, gl, gr, acc, count);
    return MixFrames<1, 8, M>(d, frames, loop, position, step, gl, gr, acc, count);
}

}  // namespace

// Starts out filled with silence, which is 0x80 for unsigned 8-bit samples. The frame count rounds
// down, so trailing bytes that do not make up a whole frame are not counted. The division needs a
// format whose blockAlign is not 0, which CreateBuffer checks first.
AudioBuffer::AudioBuffer(AudioMixer* mixer, const WaveFormat& format, uint32_t size, uint32_t caps)
    : mixer_(mixer),
      format_(format),
      size_(size),
      frames_(size / format.blockAlign),
      caps_(caps),
      data_(size, format.bitsPerSample == 8 ? 0x80 : 0),
      frequency_(format.samplesPerSec) {}

// Recomputes both gains from volume, master volume and pan; call it with the mutex held after any
// of them changes. Pan only attenuates the opposite side: with the volumes at 0, a pan of 1000
// leaves the right at full gain and puts the left at -1000, a gain of about 0.316.
void AudioBuffer::UpdateGains() {
    const int32_t base = volume_ + mixer_->master_;
    gainLeft_ = static_cast<float>(AttenuationToGain(base + std::min(0, -pan_))) / 65536.0f;
    gainRight_ = static_cast<float>(AttenuationToGain(base + std::min(0, pan_))) / 65536.0f;
}

// Leaves the cursor where it is, so a stopped buffer resumes from there and a new start needs
// SetCurrentPosition(0). On a buffer that is already playing it only changes the loop flag. A lost
// buffer has to be restored first.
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
    // looping_ keeps its value after a stop, so it is reported only while the buffer plays.
    if (playing_) s |= audio::StatusPlaying | (looping_ ? audio::StatusLooping : 0);
    if (lost_) s |= audio::StatusBufferLost;
    *status = s;
    return audio::Ok;
}

int32_t AudioBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
    std::lock_guard<std::mutex> g(mixer_->mutex_);
    // Drops the fraction: position 100.5 in 16-bit stereo is reported as byte 400.
    const uint32_t offset = static_cast<uint32_t>(position_ >> 32) * format_.blockAlign;
    if (play) *play = offset;
    if (write) *write = offset;
    return audio::Ok;
}

int32_t AudioBuffer::SetCurrentPosition(uint32_t offset) {
    std::lock_guard<std::mutex> g(mixer_->mutex_);
    if (offset >= size_) return audio::InvalidParam;
    // Rounds down to a whole frame and clears the fraction: byte 10 with a blockAlign of 4 selects
    // frame 2.
    position_ = static_cast<uint64_t>(offset / format_.blockAlign) << 32;
    return audio::Ok;
}

int32_t AudioBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1, void** part2,
                          uint32_t* size2) {
    if (!part1 || !size1) return audio::InvalidParam;
    std::lock_guard<std::mutex> g(mixer_->mutex_);
    if (lost_) return audio::BufferLost;
    if (locked_) return audio::InvalidCall;
    if (bytes == 0 || bytes > size_ || offset >= size_) return audio::InvalidParam;
    // A region that passes the end is split: 300 bytes from offset 900 in a 1000-byte buffer give
    // 100 bytes there and 200 at the start.
    const uint32_t first = std::min(bytes, size_ - offset);
    const uint32_t second = bytes - first;
    // The split needs somewhere to report its second part. Refusing before any state changes
    // leaves the buffer unlocked.
    if (second != 0 && !part2) return audio::InvalidParam;
    // The caller writes into a staging area that Unlock copies in under the
    // mixer's mutex, so the output never reads half-written bytes.
    staging_.resize(bytes);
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
    // Only the pointer handed out by Lock is accepted; on a mismatch the buffer stays locked.
    // part2 is not read through, it merely says whether the wrapped part should be copied.
    if (!locked_ || part1 != staging_.data()) return audio::InvalidParam;
    const uint32_t first = std::min(size1, size_ - lockOffset_);
    const uint32_t second = part2 ? std::min(size2, static_cast<uint32_t>(staging_.size()) - first) : 0;
    std::memcpy(data_.data() + lockOffset_, staging_.data(), std::min<size_t>(first, staging_.size()));
    // The second part is the piece that wrapped, so it goes to the start of the ring.
    if (second) std::memcpy(data_.data(), staging_.data() + first, second);
    locked_ = false;
    return audio::Ok;
}

int32_t AudioBuffer::SetVolume(int32_t attenuation) {
    if (attenuation < audio::VolumeMin || attenuation > audio::VolumeMax) return audio::InvalidParam;
    std::lock_guard<std::mutex> g(mixer_->mutex_);
    volume_ = attenuation;
    // The mixing code reads only the stored gains, so a new volume has no effect until they are
    // recomputed.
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
    if (rate == 0) rate = format_.samplesPerSec;
    if (rate < audio::FrequencyMin || rate > audio::FrequencyMax) return audio::InvalidParam;
    std::lock_guard<std::mutex> g(mixer_->mutex_);
    // MixBuffer derives its step from this on each call, so a new rate applies from the next mix
    // and the cursor stays in place.
    frequency_ = rate;
    return audio::Ok;
}

int32_t AudioBuffer::GetFrequency(uint32_t* rate) {
    if (!rate) return audio::InvalidParam;
    std::lock_guard<std::mutex> g(mixer_->mutex_);
    *rate = frequency_;
    return audio::Ok;
}

// Brings a lost buffer back silent, at position 0 and stopped; the caller has to refill it and
// call Play again. Volume, pan and frequency are kept. A buffer that is not lost is left
// untouched.
int32_t AudioBuffer::Restore() {
    std::lock_guard<std::mutex> g(mixer_->mutex_);
    if (lost_) {
        lost_ = false;
        std::fill(data_.begin(), data_.end(), SilenceByte());
        position_ = 0;
    }
    return audio::Ok;
}

// The mixer destroys this object during the call, so nothing here may touch a member afterwards.
// The mutex belongs to the mixer and therefore outlives the buffer.
void AudioBuffer::Release() {
    mixer_->ReleaseBuffer(this);
}

// A rate of 0 falls back to 44100 because MixBuffer divides by the output rate; SetOutputRate
// ignores 0 for the same reason.
AudioMixer::AudioMixer(uint32_t outputRate) : outputRate_(outputRate ? outputRate : 44100) {}

// Destroys the buffers that are still in the list, so pointers from CreateBuffer must not be used
// after this.
AudioMixer::~AudioMixer() = default;

int32_t AudioMixer::CreateBuffer(const WaveFormat& format, uint32_t bytes, uint32_t caps, AudioBuffer** out) {
    if (!out) return audio::InvalidParam;
    *out = nullptr;
    if (!ValidFormat(format)) return audio::BadFormat;
    // At least one whole frame is required, since MixFrames computes frames - 1 unsigned. The
    // upper limit keeps a frame count shifted left by 32 bits below 2^60, well within the 64-bit
    // position.
    if (bytes < format.blockAlign || bytes > audio::BufferSizeMax) return audio::InvalidParam;
    // Allocated and filled before the mutex is taken, so a large buffer does not hold up Mix.
    std::unique_ptr<AudioBuffer> b(new AudioBuffer(this, format, bytes, caps));
    std::lock_guard<std::mutex> g(mutex_);
    // Done under the same lock as the insertion, so a master volume change cannot fall between the
    // two and miss this buffer.
    b->UpdateGains();
    *out = b.get();
    buffers_.push_back(std::move(b));
    return audio::Ok;
}

void AudioMixer::ReleaseBuffer(AudioBuffer* buffer) {
    std::lock_guard<std::mutex> g(mutex_);
    // Compares addresses only, so a pointer that is not in the list is ignored without being read.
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

void AudioMixer::UpdateAllGains() {
    for (auto& b : buffers_) b->UpdateGains();
}

// The buffers stay in the list and their pointers remain valid, but Play and Lock return
// BufferLost until Restore is called on each.
void AudioMixer::LoseBuffers() {
    std::lock_guard<std::mutex> g(mutex_);
    for (auto& b : buffers_) {
        b->lost_ = true;
        b->playing_ = false;
    }
}

size_t AudioMixer::BufferCount() {
    std::lock_guard<std::mutex> g(mutex_);
    return buffers_.size();
}

bool AudioMixer::MixBuffer(AudioBuffer& b, float* acc, size_t frames, bool first) {
    // Source frames per output frame in 32.32 fixed point: 22050 Hz on a 44100 Hz output gives
    // 0.5, or 1 << 31, which selects the doubled-rate path.
    const uint64_t step = (static_cast<uint64_t>(b.frequency_) << 32) / outputRate_;
    // The cursor must move just as it would when audible, so that position queries stay right, a
    // one-shot still ends, and a buffer turned up again is at the proper place. Returning false
    // leaves the storing pass to the next audible buffer.
    if (b.gainLeft_ == 0.0f && b.gainRight_ == 0.0f) {
        // Silent: only the cursor moves.
        const uint64_t end = static_cast<uint64_t>(b.frames_) << 32;
        const uint64_t next = b.position_ + step * frames;
        if (next < end) {
            b.position_ = next;
        } else if (b.looping_) {
            b.position_ = next % end;
        } else {
            b.position_ = 0;
            b.playing_ = false;
        }
        return false;
    }
    const bool go = first ? MixAny<Into::Store>(b.format_, b.data_.data(), b.frames_, b.looping_, b.position_, step,
                                                b.gainLeft_, b.gainRight_, acc, frames)
                          : MixAny<Into::Add>(b.format_, b.data_.data(), b.frames_, b.looping_, b.position_, step,
                                              b.gainLeft_, b.gainRight_, acc, frames);
    if (!go) b.playing_ = false;
    // True even when a one-shot ended during this call, because its samples are in the accumulator
    // and the storing pass cleared the remainder.
    return true;
}

void AudioMixer::Mix(int16_t* out, size_t frames) {
    std::lock_guard<std::mutex> g(mutex_);
    // Grows but never shrinks, so after the largest request no further allocation happens here.
    // Old contents are not cleared; the first audible buffer overwrites them.
    if (accumulator_.size() < frames * 2) accumulator_.resize(frames * 2);
    float* acc = accumulator_.data();
    bool any = false;
    for (auto& b : buffers_) {
        // !any is evaluated before the result is merged, so buffers store until one of them has
        // put samples down, and later ones add.
        if (b->playing_ && !b->lost_ && b->frames_ != 0) any |= MixBuffer(*b, acc, frames, !any);
    }
    // Without an audible buffer nothing was stored, and the accumulator may hold an earlier mix,
    // so the output is zeroed directly.
    if (!any) {
        std::fill_n(out, frames * 2, int16_t{0});
        return;
    }
    size_t i = 0;
#ifdef __SSE2__
    // Truncation toward zero, then the saturating pack to 16 bits.
    for (; i + 8 <= frames * 2; i += 8) {
        const __m128i lo = _mm_cvttps_epi32(_mm_loadu_ps(acc + i));
        const __m128i hi = _mm_cvttps_epi32(_mm_loadu_ps(acc + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(lo, hi));
    }
#endif
    // Handles what the vector loop left, or everything without SSE2. Clamping comes before the
    // cast, as converting an out-of-range float to int16_t is undefined. The cast truncates like
    // the vector path: 40000.7 becomes 32767 and -1.9 becomes -1.
    for (; i < frames * 2; ++i) {
        const float v = acc[i];
        out[i] = static_cast<int16_t>(v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v));
    }
}

}  // namespace host
