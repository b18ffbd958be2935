/*
 * Drives a channel's ring buffer for the decoders. Start sizes and creates the ring, Prime fills
 * its first four segments, and Service then writes one segment per call or ends the sound, with
 * PCM taken from the decoder's ReadPcm. writeOffset in the ring and sourcePosition in the byte
 * source carry the state from one refill to the next. After a full prime, segment 4 is written
 * when the cursor enters segment 1.
 */
#include "sound/SoundStream.h"

#include <cstring>

#include "sound/SoundChannel.h"
#include "sound/SoundSystem.h"

SoundStream::~SoundStream() {
    if (source_) source_->Release();
}

// Drops the channel's reference, which may delete this object, so no member may be used after the
// call.
int SoundStream::Stop(SoundChannel* channel) {
    SilenceChannel(channel);
    return 1;
}

int SoundStream::Rewind(SoundChannel* channel) {
    channel->passedBytes = 0;
    return 1;
}

int SoundStream::Start(SoundChannel* channel, uint32_t rateFactor, int32_t attenuation, int32_t pan, int loop) {
    const uint32_t position = static_cast<uint32_t>(source_->Tell());
    channel->startPosition = position;
    channel->sourcePosition = position;
    channel->writeOffset = 0;
    channel->passedBytes = 0;
    // The buffer plays rateFactor / 4096 times as fast (and as high); the
    // segments stay sized from the sound's own rate.
    channel->format = format_;
    // A rateFactor of 4096 is normal speed: 44100 with 2048 gives 22050. The product needs 64
    // bits, as 176400 bytes per second times 32768 does not fit in 32.
    channel->format.samplesPerSec =
        static_cast<uint32_t>((static_cast<uint64_t>(format_.samplesPerSec) * rateFactor) >> 12);
    channel->format.avgBytesPerSec =
        static_cast<uint32_t>((static_cast<uint64_t>(format_.avgBytesPerSec) * rateFactor) >> 12);
    ComputeSizes(channel);
    channel->buffer = CreateStreamBuffer(channel->format, channel->bufferSize);
    if (!channel->buffer) return -1;
    channel->notify = (channel->buffer->Caps() & host::audio::CtrlPositionNotify) != 0;
    if (!channel->notify) return -1;
    channel->flags |= SoundChannelFlag::Playing;
    // Set before Prime, which reads the Loop flag to decide whether a short sound is repeated.
    if (loop) channel->flags |= SoundChannelFlag::Loop;
    if (!Prime(channel)) return 0;
    channel->buffer->SetPan(pan);
    channel->buffer->SetVolume(attenuation);
    channel->buffer->SetCurrentPosition(0);
    channel->buffer->Play(true);
    return 1;
}

int SoundStream::Prime(SoundChannel* channel) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (channel->buffer->Lock(0, 4 * channel->segmentSize, &p1, &n1, &p2, &n2) != 0) return 0;
    uint8_t* region = static_cast<uint8_t*>(p1);
    const uint32_t length = n1;
    ReadPcm(channel, region, length);
    if (channel->totalBytes < length && (channel->flags & SoundChannelFlag::Loop)) {
        // A short looping sound is repeated, whole segments at a time, for as
        // many copies as fit into the primed region.
        const uint32_t s = channel->segmentSize;
        // With s 1000 and a region of 4000, 1500 bytes round up to 2000 and fit twice; 2500 round
        // up to 3000 and fit once. A whole of 0 would never move end, hence the test in the loop.
        const uint32_t whole = (channel->totalBytes + s - 1) / s * s;
        uint32_t end = whole;
        while (whole != 0 && end + whole <= length) {
            std::memcpy(region + end, region, whole);
            end += whole;
        }
        channel->writeOffset = end;
    } else {
        channel->writeOffset = length;
    }
    channel->passedBytes = 0;
    channel->boundary = channel->segmentSize - 1;
    channel->sourcePosition = static_cast<uint32_t>(source_->Tell());
    channel->buffer->Unlock(p1, n1, p2, n2);
    return 1;
}

int SoundStream::Service(SoundChannel* channel, int reason) {
    const uint32_t flags = channel->flags;
    if (reason == 0 && !(flags & SoundChannelFlag::StopRequest)) {
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        if (channel->buffer->Lock(channel->writeOffset, channel->segmentSize, &p1, &n1, &p2, &n2) != 0) return 0;
        if (!(flags & SoundChannelFlag::Exhausted) || (flags & SoundChannelFlag::Loop)) {
            source_->Seek(channel->sourcePosition, 0);
            ReadPcm(channel, static_cast<uint8_t*>(p1), n1);
            if (p2 && n2) ReadPcm(channel, static_cast<uint8_t*>(p2), n2);
            channel->sourcePosition = static_cast<uint32_t>(source_->Tell());
        } else {
            // Unsigned 8-bit PCM is silent at 0x80, 16-bit at 0. Silence follows the sound until
            // the cursor has passed its end.
            const int fill = channel->format.bitsPerSample == 8 ? 0x80 : 0;
            std::memset(p1, fill, n1);
            if (p2 && n2) std::memset(p2, fill, n2);
        }
        channel->buffer->Unlock(p1, n1, p2, n2);
        channel->writeOffset = (channel->writeOffset + channel->segmentSize) % channel->bufferSize;
        return 1;
    }
    if ((flags & SoundChannelFlag::StopRequest) ||
        (reason == 1 && (flags & SoundChannelFlag::Exhausted) && !(flags & SoundChannelFlag::Loop))) {
        channel->buffer->Stop();
        // Frees the buffer and the channel's reference to this stream; the one ChannelCallback
        // took keeps the object alive until the return.
        SilenceChannel(channel);
        return 1;
    }
    return 1;
}
