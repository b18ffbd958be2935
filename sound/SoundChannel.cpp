/*
 * Plays streamed sounds through a fixed table of channels, where a non-null buffer marks a channel
 * as taken. PlayStreamUnlocked opens an Ogg stream over a byte source, and StartChannel binds it
 * to a channel, where the stream's Start creates and primes a looping buffer. ServiceChannels must
 * then run regularly: it compares the play cursor with the segment last seen and, through
 * ChannelCallback, has the stream's Service refill a segment or end the sound. It takes no lock
 * itself, so the caller holds the sound lock, which nested calls take again.
 */
#include "sound/SoundChannel.h"

#include <cstring>

#include "foundation/ByteSource.h"
#include "foundation/DebugOutput.h"
#include "foundation/RefObject.h"
#include "host/AudioDevice.h"
#include "host/Clock.h"
#include "sound/OggSoundStream.h"
#include "sound/SoundObserver.h"
#include "sound/SoundStream.h"
#include "sound/SoundSystem.h"

namespace {

SoundChannel channels[kChannelCount];

bool ValidChannel(int number) {
    return number >= 0 && number < kChannelCount;
}

}  // namespace

// Pointers are dropped without a Release, so a channel still in use would leak its buffer and
// stream. The zero segmentSize also makes SilenceChannel skip its clearing of memory.
void ClearChannels() {
    for (int i = 0; i < kChannelCount; ++i) {
        channels[i].index = i;
        channels[i].segmentSize = 0;
        channels[i].flags = 0;
        channels[i].buffer = nullptr;
        channels[i].notify = false;
        channels[i].stream = nullptr;
    }
}

int FindFreeChannel() {
    for (int i = 0; i < kChannelCount; ++i)
        if (!channels[i].buffer) return i;
    return -1;
}

SoundChannel* GetChannel(int number) {
    return ValidChannel(number) ? &channels[number] : nullptr;
}

// Works on a half-started channel and when called twice: each pointer is tested and nulled, so no
// reference is given back a second time.
void ReleaseChannel(SoundChannel* channel) {
    if (!channel) return;
    channel->notify = false;
    if (channel->buffer) {
        channel->buffer->Stop();
        channel->buffer->Release();
        channel->buffer = nullptr;
    }
    if (SoundStream* stream = channel->stream) {
        channel->stream = nullptr;
        stream->Release();
    }
    channel->flags = 0;
}

host::AudioBuffer* CreateStreamBuffer(const host::WaveFormat& format, uint32_t bytes) {
    host::AudioDevice* device = GetSoundDevice();
    host::AudioBuffer* buffer = nullptr;
    // Start turns down a buffer without CtrlPositionNotify. GlobalFocus keeps the sound audible
    // while another window has the focus.
    constexpr uint32_t caps = host::audio::CtrlFrequency | host::audio::CtrlPan | host::audio::CtrlVolume |
                              host::audio::CtrlPositionNotify | host::audio::GlobalFocus |
                              host::audio::GetCurrentPosition2;
    const int32_t r = device ? device->Mixer().CreateBuffer(format, bytes, caps, &buffer) : host::audio::NoDriver;
    if (r != 0) {
        MessageBoxPrintf(nullptr, "DirectSound",
                         "CreateStreamBuffer(%X)\r\n  wFormatTag=%4X\r\n  nChannels=%d\r\n  nSamplesPerSec=%d\r\n  "
                         "nAvgBytesPerSec=%d\r\n  nBlockAlign=%d\r\n  wBitsPerSample=%d\r\n  cbSize=%d\r\n",
                         static_cast<unsigned>(r), format.formatTag, format.channels,
                         static_cast<int>(format.samplesPerSec), static_cast<int>(format.avgBytesPerSec),
                         format.blockAlign, format.bitsPerSample, format.cbSize);
        return nullptr;
    }
    return buffer;
}

int StartChannel(int number, SoundStream* stream, uint32_t rateFactor, int32_t attenuation, int32_t pan, int loop,
                 bool* attached) {
    if (attached) *attached = false;
    if (number == -1) number = FindFreeChannel();
    SoundChannel* channel = GetChannel(number);
    // FindFreeChannel's -1 makes GetChannel return null, so a full table and a bad number both end
    // here, with the stream still the caller's.
    if (!channel || channel->buffer) return -1;
    channel->callback = ChannelCallback;
    channel->stream = stream;
    if (attached) *attached = true;
    // The stream may free the channel, and so itself, inside Stop.
    stream->AddRef();
    RefPtr<SoundStream> hold(stream);
    // Start answers 1, 0 or -1, and only 1 is success. After the others Stop empties the channel
    // and gives back its stream reference, so the caller must not release the stream again.
    if (stream->Start(channel, rateFactor, attenuation, pan, loop) == 1) return number;
    stream->Stop(channel);
    return -1;
}

int ChannelCallback(SoundChannel* channel, int reason) {
    if (!channel || !channel->stream) return 0;
    SoundLock lock;
    // Service may free the channel and release the stream it runs on: one
    // reference of our own keeps it alive until the call returns.
    SoundStream* stream = channel->stream;
    stream->AddRef();
    RefPtr<SoundStream> hold(stream);
    return stream->Service(channel, reason);
}

void SilenceChannel(SoundChannel* channel) {
    if (!channel) return;
    if (channel->buffer && channel->segmentSize) {
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        const uint32_t bytes = 4 * channel->segmentSize;
        if (bytes <= channel->buffer->Size() && channel->buffer->Lock(0, bytes, &p1, &n1, &p2, &n2) == 0) {
            std::memset(p1, 0, n1);
            if (p2 && n2) std::memset(p2, 0, n2);
            channel->buffer->Unlock(p1, n1, p2, n2);
        }
    }
    ReleaseChannel(channel);
}

namespace {

void ServiceChannel(SoundChannel& ch) {
    using namespace SoundChannelFlag;
    uint32_t status = 0;
    if (ch.buffer->GetStatus(&status) == 0 && (status & host::audio::StatusBufferLost)) ch.buffer->Restore();
    if (ch.flags & Fading) {
        const uint32_t now = host::Milliseconds();
        // Unsigned subtraction survives the clock's wrap: fadeTime 4294967246 and now 50 give 100.
        const uint32_t elapsed = now - ch.fadeTime;
        if (elapsed >= 100) {
            if (ch.fadeLevel == 0) {
                ch.flags |= StopRequest;
            } else {
                // One step for each full 100 ms: elapsed 250 with fadeStep 20 takes 40 off. Level
                // 0 is first set as a volume; a later step turns it into a StopRequest, which the
                // test below handles in the same pass.
                ch.fadeLevel -= static_cast<int32_t>(elapsed / 100) * ch.fadeStep;
                if (ch.fadeLevel < 0) ch.fadeLevel = 0;
                ch.buffer->SetVolume(LevelToAttenuation(ch.fadeLevel));
            }
            ch.fadeTime = now;
        }
    }
    if (ch.flags & StopRequest) {
        ch.buffer->Stop();
        ReleaseChannel(&ch);
        return;
    }
    uint32_t play = 0;
    if (ch.buffer->GetCurrentPosition(&play, nullptr) != 0) return;
    const uint32_t s = ch.segmentSize;
    const uint32_t n = ch.bufferSize;
    if (s == 0 || n == 0) return;
    // Every segment the cursor entered since the last pass counts, so a late
    // pass catches up instead of waiting for the cursor to come round again.
    const uint32_t segments = n / s;
    // With s 1000 and n 8000, boundary 7999 is segment 7 and play 1500 is segment 1, so (1 + 8 -
    // 7) % 8 gives 2 crossings. Adding segments keeps the unsigned difference from going below
    // zero.
    const uint32_t crossings = (play / s + segments - ch.boundary / s) % segments;
    for (uint32_t i = 0; i < crossings && ch.buffer; ++i) {
        ch.passedBytes += s;
        if (ch.callback) ch.callback(&ch, 0);
        ch.boundary = (ch.boundary + s) % n;
        // passedBytes counts whole segments, so a sound of 2500 bytes with s 1000 ends at the
        // third crossing, when the cursor has left its last samples behind.
        if (ch.buffer && (ch.flags & Exhausted) && !(ch.flags & Loop) && ch.passedBytes >= ch.totalBytes) {
            if (ch.callback) ch.callback(&ch, 1);
            return;
        }
    }
    // Needed for a pass without crossings: an exhausted sound with totalBytes 0 ends here at once.
    if (ch.buffer && (ch.flags & Exhausted) && !(ch.flags & Loop) && ch.passedBytes >= ch.totalBytes) {
        if (ch.callback) ch.callback(&ch, 1);
    }
}

}  // namespace

void ServiceChannels() {
    for (auto& ch : channels) {
        if (ch.buffer) ServiceChannel(ch);
    }
}

int PlayStreamUnlocked(Archive* source, const char* name, int channel, int loop, uint32_t rateFactor,
                       int32_t attenuation, int32_t pan) {
    if (!IsSoundEnabled()) return -1;
    if (channel < -1 || channel >= kChannelCount || !name) return -1;
    ByteSource* bytes = source ? NewEntryByteSource(source) : NewFileByteSource();
    if (!bytes) return -1;
    SoundStream* stream = NewOggSoundStream(bytes);
    // The stream owns the byte source by now, so after a failed Open one Release gives up both.
    if (!stream->Open(name)) {
        stream->Release();
        return -1;
    }
    bool attached = false;
    const int result = StartChannel(channel, stream, rateFactor, attenuation, pan, loop, &attached);
    // StartChannel has already given back an attached stream; only one it never took is still ours
    // to release.
    if (result < 0 && !attached) stream->Release();
    if (result >= 0) NotifySoundObserver({SoundEvent::Start, result, name, loop, attenuation, pan});
    return result;
}

int PlayStream(Archive* source, const char* name, int channel, int loop, uint32_t rateFactor, int32_t attenuation,
               int32_t pan) {
    SoundLock lock;
    return PlayStreamUnlocked(source, name, channel, loop, rateFactor, attenuation, pan);
}

void StopChannel(int number) {
    SoundChannel* ch = GetChannel(number);
    if (!ch) return;
    SoundLock lock;
    if (ch->buffer && (ch->flags & SoundChannelFlag::Playing)) {
        ch->flags |= SoundChannelFlag::StopRequest;
        // Running the service pass here makes the stop immediate: the buffer is gone before the
        // observer hears of it.
        ServiceChannels();
        NotifySoundObserver({SoundEvent::Stop, number, {}});
    }
}

int IsChannelPlaying(int number) {
    SoundChannel* ch = GetChannel(number);
    if (!ch) return 0;
    SoundLock lock;
    return ch->buffer && (ch->flags & SoundChannelFlag::Playing) ? 1 : 0;
}

int GetChannelState(int number) {
    SoundChannel* ch = GetChannel(number);
    if (!ch) return 0;
    SoundLock lock;
    if (!ch->buffer) return 0;
    if (ch->flags & SoundChannelFlag::Fading) return 2;
    return ch->flags & SoundChannelFlag::Playing;
}

int SetChannelVolume(int number, int32_t attenuation) {
    if (!IsSoundEnabled()) return 1;
    SoundChannel* ch = GetChannel(number);
    if (!ch) return 0;
    SoundLock lock;
    if (!ch->buffer) return 0;
    // fadeLevel is not touched, so a running fade sets its own volume again at its next step.
    ch->buffer->SetVolume(attenuation);
    NotifySoundObserver({SoundEvent::Volume, number, {}, 0, attenuation});
    return 1;
}
