/*
 * Checks streamed Ogg sounds from byte source to output: a failing or unseekable source, mono
 * spread to both sides, and resampling. FailingByteSource stands in for the file where reads or
 * seeks must fail; the other tests write a real file. Each test that plays compares pulled output
 * with a separate decoding of the same data, sample by sample, and expects silence after the
 * sound's end.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "SoundFixture.h"
#include "sound/OggSoundStream.h"
#include "tools/soundgen/SoundGen.h"

using namespace sound_test;

namespace {

// Ogg bytes in memory whose reads, once failFrom is set, fail from that
// offset on (errno set, nothing delivered), as a file on a failing disk does.
class FailingByteSource : public RefCounted<ByteSource> {
public:
    explicit FailingByteSource(std::string bytes) : bytes_(std::move(bytes)) {}
    int Open(const char*) override {
        position_ = 0;
        return 1;
    }
    int Close() override { return 1; }
    size_t Read(void* destination, size_t n) override {
        ++reads;
        // Zero bytes alone would look like the end of the file; libvorbisfile takes a zero-byte
        // read as an error when errno is set.
        if (position_ >= failFrom) {
            errno = EIO;
            return 0;
        }
        // Stops at the request, the end of the data or failFrom, whichever comes first: with 1000
        // bytes, failFrom 600 and position 500, a read of 4096 gives 100. The check above and the
        // bounds in Seek keep the subtraction from going below zero. At the end of the data it
        // gives 0 and leaves errno alone.
        const size_t got = std::min(n, std::min(bytes_.size(), failFrom) - position_);
        std::memcpy(destination, bytes_.data() + position_, got);
        position_ += got;
        return got;
    }
    int64_t Seek(int64_t offset, int origin) override {
        if (seekFails) return -1;
        const int64_t base = origin == 0 ? 0 : (origin == 1 ? static_cast<int64_t>(position_) : GetSize());
        // A target outside the data is refused and the position stays as it was; the offset just
        // past the last byte is allowed, as finding the length needs it.
        if (base + offset < 0 || base + offset > static_cast<int64_t>(bytes_.size())) return -1;
        position_ = static_cast<size_t>(base + offset);
        return static_cast<int64_t>(position_);
    }
    int64_t Tell() override { return static_cast<int64_t>(position_); }
    uint64_t GetSize() override { return bytes_.size(); }

    long reads = 0;
    size_t failFrom = SIZE_MAX;
    bool seekFails = false;

private:
    std::string bytes_;
    size_t position_ = 0;
};

}  // namespace

TEST_F(SoundTest, AFailingReadEndsTheStreamLoopingOrNot) {
    ASSERT_EQ(Start(Params()), 0);
    const std::string ogg = soundgen::MakeOggVorbis(2, kRate, 8 * kSegmentFrames);
    testing_support::WriteFile(dir_.File("whole.ogg"), ogg);
    const std::vector<int16_t> decoded = DecodeFile(dir_.File("whole.ogg"));
    for (const int loop : {0, 1}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        auto* source = new FailingByteSource(ogg);
        source->AddRef();  // one of our own, to count its reads
        SoundStream* stream = NewOggSoundStream(source);
        ASSERT_EQ(stream->Open("failing.ogg"), 1);
        // Set after Open, because opening a seekable Ogg stream also reads near its end, which
        // would fail already if half the file were out of reach.
        source->failFrom = ogg.size() / 2;
        int channel = -1;
        {
            // Held just while the channel is set up, and released before the service passes begin.
            SoundLock lock;
            channel = StartChannel(0, stream, 4096, 0, 0, loop);
        }
        ASSERT_EQ(channel, 0);
        // The sound plays what could be read, then silence (never the stale
        // bytes of an earlier segment), then ends: a loop that cannot go back
        // to its start ends too, instead of playing silence forever.
        std::vector<int16_t> out;
        int passes = 0;
        // The limit of 40 keeps a sound that fails to end from hanging the test.
        while (IsChannelPlaying(0) && passes < 40) {
            const auto part = PullAndService(kSegmentFrames);
            out.insert(out.end(), part.begin(), part.end());
            ++passes;
        }
        EXPECT_EQ(IsChannelPlaying(0), 0);
        EXPECT_LE(passes, 12);
        size_t same = 0;
        while (same < out.size() && same < decoded.size() && out[same] == decoded[same]) ++same;
        // Counts samples, not frames: one stereo segment is 2757 * 2 = 5514. More than that must
        // match, yet less than the whole sound, which proves that the failure was reached while
        // playing.
        EXPECT_GT(same, kSegmentFrames * 2);
        EXPECT_LT(same, decoded.size());
        for (size_t i = same; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
        // A stream that kept retrying the failed read would run this count up.
        EXPECT_LT(source->reads, 1000);
        source->Release();
    }
}

TEST_F(SoundTest, AStreamThatCannotSeekHasNoLengthAndDoesNotOpen) {
    ASSERT_EQ(Start(Params()), 0);
    auto* source = new FailingByteSource(soundgen::MakeOggVorbis(2, kRate, 3 * kSegmentFrames));
    source->seekFails = true;
    SoundStream* stream = NewOggSoundStream(source);
    EXPECT_EQ(stream->Open("fixed.ogg"), 0);
    // No channel has taken the stream over, so the test gives up its own reference.
    stream->Release();
}

TEST_F(SoundTest, AMonoStreamAtFullVolumeGivesItsSamplesOnBothSides) {
    ASSERT_EQ(Start(Params()), 0);
    // 5 * 2757 / 2 + 37 is 6929 frames: two full pulls and 1415 frames of a third, so the sound
    // ends inside a pull and the rest has to be silent.
    const std::string path = WriteOgg("mono.ogg", 1, kRate, 5 * kSegmentFrames / 2 + 37);
    const std::vector<int16_t> decoded = DecodeFile(path);
    ASSERT_EQ(PlayStream(nullptr, path.c_str(), 3, 0, 4096, 0, 0), 3);
    std::vector<int16_t> out;
    for (int pass = 0; pass < 8 && IsChannelPlaying(3); ++pass) {
        const auto part = PullAndService(kSegmentFrames);
        out.insert(out.end(), part.begin(), part.end());
    }
    EXPECT_EQ(IsChannelPlaying(3), 0);
    ASSERT_GE(out.size(), 2 * decoded.size());
    for (size_t i = 0; i < decoded.size(); ++i) {
        ASSERT_EQ(out[2 * i], decoded[i]) << i;
        ASSERT_EQ(out[2 * i + 1], decoded[i]) << i;
    }
    for (size_t i = 2 * decoded.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
}

TEST_F(SoundTest, StreamsAreResampledToTheOutputRate) {
    // A stream at half the output's rate gives each frame, then the midpoint
    // towards the next; with a rate factor of 8192 its buffer runs at the
    // output's rate and gives every frame once.
    SoundParams p = Params();
    p.rate = 2 * kRate;
    ASSERT_EQ(Start(p), 0);
    const std::string path = WriteOgg("half.ogg", 2, kRate, 6 * kSegmentFrames);
    const std::vector<int16_t> decoded = DecodeFile(path);
    ASSERT_EQ(PlayStream(nullptr, path.c_str(), 0, 0, 4096, 0, 0), 0);
    std::vector<int16_t> out;
    for (int pass = 0; pass < 3; ++pass) {
        const auto part = PullAndService(2 * kSegmentFrames);
        out.insert(out.end(), part.begin(), part.end());
    }
    const size_t frames = 3 * kSegmentFrames - 1;
    for (size_t i = 0; i < frames; ++i) {
        for (int side = 0; side < 2; ++side) {
            // Source frame i becomes output frames 2i and 2i + 1, hence the index 4 * i in stereo
            // samples. With a = 100 and b = 103 the midpoint 101.5 is cut to 101; the cast drops
            // the fraction towards zero, and the sum is taken as int, so it cannot overflow 16
            // bits.
            const int16_t a = decoded[2 * i + side], b = decoded[2 * i + 2 + side];
            ASSERT_EQ(out[4 * i + side], a) << i;
            ASSERT_EQ(out[4 * i + 2 + side], static_cast<int16_t>((a + b) * 0.5f)) << i;
        }
    }
    StopChannel(0);

    // 4096 stands for the normal rate, so 8192 doubles 22050 to 44100, the output's rate.
    ASSERT_EQ(PlayStream(nullptr, path.c_str(), 0, 0, 8192, 0, 0), 0);
    out.clear();
    // Five of the file's six segments, so the comparison stays within the decoded samples.
    for (int pass = 0; pass < 5; ++pass) {
        const auto part = PullAndService(kSegmentFrames);
        out.insert(out.end(), part.begin(), part.end());
    }
    ASSERT_EQ(out.size(), 5 * kSegmentFrames * 2);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], decoded[i]) << i;
}
