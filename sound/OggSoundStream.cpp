#include "sound/OggSoundStream.h"

#include <vorbis/vorbisfile.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/DebugOutput.h"
#include "foundation/ExceptionHandle.h"
#include "sound/SoundChannel.h"
#include "sound/SoundSystem.h"
#include "sound/VorbisHeaderCheck.h"

// The decoder's state, followed by the way back to the stream: the decoder
// callbacks get this block as their data source.
struct OggDecoderBlock {
    OggVorbis_File file;
    OggSoundStream* owner;
    ByteSource* source;
};

namespace {

// Consecutive decoder errors that make no progress before the read gives up:
// a hole is reported once and skipped, damage that repeats ends the sound.
constexpr int kMaxDecodeErrors = 32;

size_t ReadCallback(void* buffer, size_t size, size_t count, void* data) {
    auto* block = static_cast<OggDecoderBlock*>(data);
    if (size == 0 || count == 0) return 0;
    const size_t limit = static_cast<size_t>(UINT32_MAX) / size;
    const size_t n = (count > limit ? limit : count) * size;
    return block->source->Read(buffer, n) / size;
}

// Reports the seek's real result: 0 only when the byte source now stands at
// the place asked for; a place outside the data is refused.
int SeekCallback(void* data, ogg_int64_t offset, int origin) {
    auto* block = static_cast<OggDecoderBlock*>(data);
    ByteSource* source = block->source;
    int64_t base;
    switch (origin) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = source->Tell();
            break;
        case SEEK_END:
            base = static_cast<int64_t>(source->GetSize());
            break;
        default:
            return -1;
    }
    const int64_t target = base + offset;
    if (base < 0 || target < 0 || target > static_cast<int64_t>(source->GetSize()) || target > UINT32_MAX) return -1;
    if (source->Seek(target, 0) < 0) return -1;
    return source->Tell() == target ? 0 : -1;
}

int CloseCallback(void*) {
    return 0;
}

long TellCallback(void* data) {
    return static_cast<long>(static_cast<OggDecoderBlock*>(data)->source->Tell());
}

const ov_callbacks kCallbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};

}  // namespace

OggSoundStream::OggSoundStream(ByteSource* source) : decoder_(new OggDecoderBlock()) {
    source_ = source;
}

OggSoundStream::~OggSoundStream() {
    Close();
}

SoundStream* NewOggSoundStream(ByteSource* source) {
    return new OggSoundStream(source);
}

void OggSoundStream::Close() {
    if (opened_) ov_clear(&decoder_->file);
    opened_ = false;
    undecodable_ = false;
    if (source_) source_->Close();
}

int OggSoundStream::Open(const char* name) {
    if (!source_) return 0;
    try {
        if (!source_->Open(name)) return 0;
    } catch (const ExceptionHandle& e) {
        // A damaged entry is not played; the reason goes to the debugger.
        DebugPrintf("%s: %s\n", name, e.Message);
        return 0;
    }
    // libvorbis divides by a codebook's dimension in the first ov_read: a
    // stream whose headers do not hold up is never handed to it.
    const std::string fault = CheckVorbisHeaders(source_);
    if (!fault.empty()) {
        DebugPrintf("%s: %s\n", name, fault.c_str());
        Close();
        return 0;
    }
    decoder_->owner = this;
    decoder_->source = source_;
    if (ov_open_callbacks(decoder_.get(), &decoder_->file, nullptr, 0, kCallbacks) != 0) {
        Close();
        return 0;
    }
    opened_ = true;
    const vorbis_info* info = ov_info(&decoder_->file, -1);
    if (!info || info->channels < 1 || info->channels > 0x7FFF || info->rate < 1 || info->rate > INT32_MAX) {
        Close();
        return 0;
    }
    format_ = host::MakePcmFormat(static_cast<uint16_t>(info->channels), static_cast<uint32_t>(info->rate), 16);
    // An unseekable stream or an empty one has no length to play.
    const ogg_int64_t total = ov_pcm_total(&decoder_->file, -1);
    if (total <= 0) {
        Close();
        return 0;
    }
    const uint64_t bytes = static_cast<uint64_t>(total) * format_.blockAlign;
    const uint64_t limit = UINT32_MAX / format_.blockAlign * format_.blockAlign;
    pcmLength_ = static_cast<uint32_t>(bytes > limit ? limit : bytes);
    return 1;
}

int OggSoundStream::Rewind(SoundChannel* channel) {
    SoundStream::Rewind(channel);
    // Seeking decodes too, so a stream that cannot be decoded does not go back.
    return opened_ && !undecodable_ && ov_pcm_seek(&decoder_->file, 0) == 0 ? 1 : 0;
}

int OggSoundStream::ComputeSizes(SoundChannel* channel) {
    channel->flags = 0;
    channel->totalBytes = channel->remainingBytes = GetLength();
    const uint32_t align = channel->format.blockAlign ? channel->format.blockAlign : 1;
    uint64_t segment = static_cast<uint64_t>(align) * format_.samplesPerSec * GetStreamSize() / 8;
    segment = (segment + align - 1) / align * align;
    if (segment == 0) segment = align;
    channel->segmentSize = static_cast<uint32_t>(segment);
    channel->bufferSize = static_cast<uint32_t>(segment * kChannelSegments);
    return 1;
}

uint32_t OggSoundStream::Decode(uint8_t* destination, uint32_t n) {
    if (!opened_ || undecodable_) return 0;
    uint32_t done = 0;
    int errors = 0;
    while (done < n) {
        int section = 0;
        const uint32_t want = n - done > INT_MAX ? INT_MAX : n - done;
        const long r = ov_read(&decoder_->file, reinterpret_cast<char*>(destination + done), static_cast<int>(want), 0,
                               2, 1, &section);
        if (r == 0) break;
        // A link whose decoder could not be built: libvorbis leaves its books
        // half made, and any later read or seek would decode with them (and
        // can divide by zero), so the sound ends here for good.
        if (r == OV_EBADLINK) {
            undecodable_ = true;
            break;
        }
        if (r < 0) {
            if (++errors > kMaxDecodeErrors) break;
            continue;
        }
        errors = 0;
        done += static_cast<uint32_t>(r);
    }
    return done;
}

uint32_t OggSoundStream::ReadPcm(SoundChannel* channel, uint8_t* destination, uint32_t n) {
    using namespace SoundChannelFlag;
    if (channel->flags & Exhausted) {
        if (!(channel->flags & Loop)) return 0;
        channel->remainingBytes = channel->totalBytes;
        channel->flags &= ~Exhausted;
        if (!Rewind(channel)) {
            // The loop cannot start again: the sound ends after this silence.
            channel->flags &= ~Loop;
            channel->flags |= Exhausted;
            channel->remainingBytes = 0;
            std::memset(destination, 0, n);
            return 0;
        }
    }
    const uint32_t want = channel->remainingBytes < n ? channel->remainingBytes : n;
    const uint32_t got = Decode(destination, want);
    // Whatever the decoder did not deliver is silence, never stale bytes; a
    // sound that ends before its stated length counts as ended.
    if (got < n) std::memset(destination + got, 0, n - got);
    if (got < want || channel->remainingBytes <= n) {
        channel->remainingBytes = 0;
        channel->flags |= Exhausted;
    } else {
        channel->remainingBytes -= n;
    }
    return got;
}
