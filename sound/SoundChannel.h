#pragma once
// The four stream channels: each a looping ring buffer of 8 segments that its
// stream refills, one segment whenever the play cursor enters the next one.
#include <cstdint>

#include "host/AudioMixer.h"

class Archive;
class SoundStream;

constexpr int kChannelCount = 4;
constexpr int kChannelSegments = 8;

namespace SoundChannelFlag {
constexpr uint32_t Playing = 0x1;
constexpr uint32_t Exhausted = 0x2;  // the decoder reached the end of the sound
constexpr uint32_t Loop = 0x4;
constexpr uint32_t StopRequest = 0x8;  // the next service pass stops and frees the channel
constexpr uint32_t Fading = 0x10;      // the volume goes down every 100 ms
}  // namespace SoundChannelFlag

struct SoundChannel {
    int32_t index = 0;
    uint32_t startPosition = 0;   // byte-source position when the stream started
    uint32_t totalBytes = 0;      // PCM bytes of the whole sound
    uint32_t sourcePosition = 0;  // byte-source position after the last refill
    uint32_t remainingBytes = 0;  // PCM bytes not yet decoded in this pass over the sound
    uint32_t writeOffset = 0;     // ring offset of the next segment to write
    uint32_t boundary = 0;        // last byte of the segment the cursor was last seen in
    uint32_t passedBytes = 0;     // bytes played, in whole segments
    uint32_t segmentSize = 0;
    uint32_t bufferSize = 0;  // kChannelSegments * segmentSize
    uint32_t flags = 0;
    host::WaveFormat format;
    host::AudioBuffer* buffer = nullptr;  // null: the channel is free
    bool notify = false;                  // the buffer offers position notification
    int (*callback)(SoundChannel* channel, int reason) = nullptr;
    SoundStream* stream = nullptr;  // the channel holds one reference
    int32_t fadeLevel = 0;
    int32_t fadeStep = 0;
    uint32_t fadeTime = 0;
};

void ClearChannels();
// The lowest channel without a buffer, or -1.
int FindFreeChannel();
// Null for a number outside 0 ... 3.
SoundChannel* GetChannel(int number);
void ReleaseChannel(SoundChannel* channel);
host::AudioBuffer* CreateStreamBuffer(const host::WaveFormat& format, uint32_t bytes);
// Starts the stream (whose reference the channel takes over) on the channel,
// or on a free one for -1. Returns the channel or -1. attached (optional)
// tells whether the channel took the stream, and so released it on failure.
int StartChannel(int channel, SoundStream* stream, uint32_t rateFactor, int32_t attenuation, int32_t pan, int loop,
                 bool* attached = nullptr);
int ChannelCallback(SoundChannel* channel, int reason);
void SilenceChannel(SoundChannel* channel);
void ServiceChannels();

// The name's Ogg Vorbis sound from the data source (or, with null, the file
// of that path) on the channel (-1: the first free). The rate factor is in
// 1/4096 of the sound's own rate; attenuation in hundredths of a decibel; pan
// -10000 (left) ... 10000 (right). Returns the channel or -1.
int PlayStream(Archive* source, const char* name, int channel, int loop, uint32_t rateFactor, int32_t attenuation,
               int32_t pan);
int PlayStreamUnlocked(Archive* source, const char* name, int channel, int loop, uint32_t rateFactor,
                       int32_t attenuation, int32_t pan);
void StopChannel(int channel);
int IsChannelPlaying(int channel);
// 0 free, 2 fading, else the Playing bit.
int GetChannelState(int channel);
int SetChannelVolume(int channel, int32_t attenuation);
