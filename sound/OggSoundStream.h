#pragma once
// Ogg Vorbis decoded to 16-bit PCM with libvorbisfile, read from a byte
// source through callbacks of its own.
#include <memory>

#include "sound/SoundStream.h"

struct OggDecoderBlock;

class OggSoundStream : public RefCounted<SoundStream> {
public:
    explicit OggSoundStream(ByteSource* source);
    ~OggSoundStream() override;

    int Open(const char* name) override;
    int ReservedA() override { return 1; }
    int Rewind(SoundChannel* channel) override;
    uint32_t ReadPcm(SoundChannel* channel, uint8_t* destination, uint32_t n) override;
    uint32_t GetLength() override { return pcmLength_; }
    int ComputeSizes(SoundChannel* channel) override;
    void Close();

private:
    uint32_t Decode(uint8_t* destination, uint32_t n);

    uint32_t pcmLength_ = 0;
    std::unique_ptr<OggDecoderBlock> decoder_;
    bool opened_ = false;
    // libvorbis could not build the decoder of a link: nothing more is decoded.
    bool undecodable_ = false;
};

// A new stream with count 1 that takes over the caller's reference to the
// byte source.
SoundStream* NewOggSoundStream(ByteSource* source);
