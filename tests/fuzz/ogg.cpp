// Ogg Vorbis sounds: the input is the file, opened as a stream over a byte
// source in memory (through the stream's own decoder callbacks), decoded to
// its end and looped once, in segments, up to a bound per pass.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/FuzzSupport.h"
#include "sound/OggSoundStream.h"
#include "sound/SoundChannel.h"

namespace {

constexpr uint32_t kSegment = 16384;
// PCM bytes decoded per pass at most: a short input can claim hours.
constexpr uint64_t kPassBytes = 8u << 20;

// Reads segments until the channel's pass ends; the bytes decoded.
uint64_t Pass(SoundStream* stream, SoundChannel& channel, std::vector<uint8_t>& segment) {
    uint64_t decoded = 0;
    for (uint64_t read = 0; read < kPassBytes; read += kSegment) {
        const uint32_t got = stream->ReadPcm(&channel, segment.data(), kSegment);
        FUZZ_CHECK(got <= kSegment, "a segment of %u bytes decoded into %u", got, kSegment);
        decoded += got;
        if (channel.flags & SoundChannelFlag::Exhausted) break;
    }
    return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietProcess();
    ByteSource* source = fuzz::NewMemoryByteSource(std::string_view(reinterpret_cast<const char*>(data), size));
    RefPtr<SoundStream> stream(NewOggSoundStream(source));
    if (!stream->Open("fuzz.ogg")) return 0;
    const host::WaveFormat& format = stream->GetFormat();
    FUZZ_CHECK(format.blockAlign > 0 && stream->GetLength() % format.blockAlign == 0,
               "a length of %u bytes in frames of %u", stream->GetLength(), format.blockAlign);
    SoundChannel channel;
    channel.format = format;
    channel.flags = SoundChannelFlag::Loop;
    channel.totalBytes = channel.remainingBytes = stream->GetLength();
    std::vector<uint8_t> segment(kSegment);
    const uint64_t first = Pass(stream.get(), channel, segment);
    FUZZ_CHECK(first <= stream->GetLength(), "%llu bytes decoded of a length of %u",
               static_cast<unsigned long long>(first), stream->GetLength());
    // The loop starts again from the first sample, or the sound ends.
    Pass(stream.get(), channel, segment);
    return 0;
}
