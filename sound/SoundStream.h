#pragma once
// The source behind a stream channel: it opens a sound, sizes the channel's
// ring, primes it and refills one segment whenever the channel asks.
#include <cstdint>

#include "foundation/ByteSource.h"
#include "foundation/RefObject.h"
#include "host/AudioMixer.h"

struct SoundChannel;

class SoundStream : public RefObject {
public:
    virtual int Open(const char* name) = 0;
    // Silences and frees the channel (which releases this stream).
    virtual int Stop(SoundChannel* channel);
    // 1 started; -1 no buffer; 0 the ring could not be primed.
    virtual int Start(SoundChannel* channel, uint32_t rateFactor, int32_t attenuation, int32_t pan, int loop);
    virtual int ReservedA() = 0;
    // Back to the first sample: 1, or 0 when the decoder could not go there.
    virtual int Rewind(SoundChannel* channel);
    // Decodes n bytes into destination (silence after the end); returns the
    // bytes decoded.
    virtual uint32_t ReadPcm(SoundChannel* channel, uint8_t* destination, uint32_t n) = 0;
    virtual const host::WaveFormat& GetFormat() { return format_; }
    virtual uint32_t GetLength() = 0;
    virtual ByteSource* GetSource() { return source_; }
    // Reason 0: the cursor entered the next segment (refill one); reason 1:
    // the end of a finished sound has been played.
    virtual int Service(SoundChannel* channel, int reason);
    virtual int ComputeSizes(SoundChannel* channel) = 0;
    virtual int Prime(SoundChannel* channel);

protected:
    SoundStream() = default;
    // Releases the byte source.
    ~SoundStream();

    host::WaveFormat format_;
    ByteSource* source_ = nullptr;  // owned: one reference
};
