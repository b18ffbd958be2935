/*
 * Checks how sound channels stream Ogg files through a ring buffer of eight segments. PlayStream
 * fills the first part of the ring, pulling from the device plays it, and a service pass refills
 * what was played and frees the channel once the sound is over. The tests drive these steps by
 * hand, so positions, flags and samples can be predicted exactly for each pass. Start has to
 * succeed before anything is played.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "SoundFixture.h"
#include "host/headless/HeadlessClock.h"
#include "sound/SoundObserver.h"
#include "sound/SoundStream.h"
#include "tools/soundgen/SoundGen.h"

using namespace sound_test;
namespace flag = SoundChannelFlag;

namespace {

// The product is cut to whole frames: 1.2 segments of 2757 frames are 3308.4, which gives 3308, so
// such a sound ends inside its second segment.
uint32_t FramesFor(double segments) {
    return static_cast<uint32_t>(segments * kSegmentFrames);
}

}  // namespace

TEST_F(SoundTest, SegmentsAreSizedFromTheStreamRate) {
    ASSERT_EQ(Start(Params()), 0);
    const std::string path = WriteOgg("a.ogg", 2, kRate, 5 * kSegmentFrames);
    ASSERT_EQ(PlayStream(nullptr, path.c_str(), 0, 0, 4096, 0, 0), 0);
    SoundChannel* ch = GetChannel(0);
    EXPECT_EQ(ch->segmentSize, kSegmentBytes);  // 4 * 22050 / 8 = 11025, rounded up to 11028
    EXPECT_EQ(ch->bufferSize, 8 * kSegmentBytes);
    EXPECT_EQ(ch->format.samplesPerSec, kRate);
    uint32_t rate = 0;
    ch->buffer->GetFrequency(&rate);
    EXPECT_EQ(rate, kRate);
    // Twice the rate: the buffer plays twice as fast, the segments stay.
    ASSERT_EQ(PlayStream(nullptr, path.c_str(), 1, 0, 8192, 0, 0), 1);
    SoundChannel* fast = GetChannel(1);
    EXPECT_EQ(fast->segmentSize, kSegmentBytes);
    // A speed of 4096 is the file's own rate, so 8192 gives 2 * 22050 = 44100 Hz and, at four
    // bytes a frame, 176400 bytes a second.
    EXPECT_EQ(fast->format.samplesPerSec, 2 * kRate);
    EXPECT_EQ(fast->format.avgBytesPerSec, 8 * kRate);
    // 1378 output frames use up 2756 frames of the fast buffer, 11024 bytes, which is still inside
    // the first segment of 11028.
    device_->Pull(kSegmentFrames / 2);
    uint32_t play = 0;
    fast->buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 2 * (kSegmentFrames / 2) * 4);
}

// Priming writes four segments and each pass one more, so a sound of 10 segments is written out
// after pass 6 and played out in pass 10; for 16 segments these are passes 12 and 16. A shorter
// sound frees its channel in the pass that plays the segment with its last frame: 1.2 segments end
// in pass 2. Loops are expected to be still playing after all 40 passes, and the loop of exactly
// three segments is primed with three.
TEST_F(SoundTest, ChannelTable) {
    // writeOffset after priming and the refill pass (one segment played
    // between passes) in which the channel is free again.
    const struct {
        double segments;
        bool loop;
        uint32_t primedWriteSegments;
        int exhaustedAfter;  // passes until Exhausted is set (0: set by priming)
        int freedIn;         // pass that frees the channel; 0: still playing after 40 passes
    } cases[] = {
        {0.5, false, 4, 0, 1},  {1.2, false, 4, 0, 2}, {3, false, 4, 0, 3},  {10, false, 4, 6, 10},
        {16, false, 4, 12, 16}, {0.5, true, 4, 0, 0},  {1.2, true, 4, 0, 0}, {3, true, 3, 0, 0},
        {10, true, 4, 6, 0},    {16, true, 4, 12, 0},
    };
    ASSERT_EQ(Start(Params()), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.segments << (c.loop ? " looping" : ""));
        const std::string path = WriteOgg("t.ogg", 2, kRate, FramesFor(c.segments));
        ASSERT_EQ(PlayStream(nullptr, path.c_str(), 0, c.loop, 4096, 0, 0), 0);
        SoundChannel* ch = GetChannel(0);
        EXPECT_EQ(ch->totalBytes, FramesFor(c.segments) * 4);
        EXPECT_EQ(ch->writeOffset, c.primedWriteSegments * kSegmentBytes);
        // The boundary is the last byte of the segment now playing, here the first one.
        EXPECT_EQ(ch->boundary, kSegmentBytes - 1);
        EXPECT_EQ(ch->flags & flag::Playing, flag::Playing);
        EXPECT_EQ((ch->flags & flag::Loop) != 0, c.loop);
        // The rows with 0 are all shorter than four segments, so priming has already read them to
        // their end, looping or not.
        if (c.exhaustedAfter == 0) {
            EXPECT_EQ((ch->flags & flag::Exhausted) != 0, c.segments < 4);
        }
        int freed = 0;
        for (int pass = 1; pass <= 40 && !freed; ++pass) {
            const uint32_t before = ch->writeOffset;
            PullAndService(kSegmentFrames);
            // ch points to the channel's own entry, which stays when the sound ends, so its null
            // buffer can be read as the sign that this pass freed it.
            if (!ch->buffer) {
                freed = pass;
                break;
            }
            EXPECT_EQ(ch->passedBytes % kSegmentBytes, 0u);
            // The write position moves one segment per pass, also after the sound has run out, and
            // wraps at the end of the ring: primed at 4, it is back at 0 after pass 4.
            EXPECT_EQ(ch->writeOffset, (before + kSegmentBytes) % ch->bufferSize) << pass;
            if (!c.loop && c.exhaustedAfter > 0) {
                EXPECT_EQ((ch->flags & flag::Exhausted) != 0, pass >= c.exhaustedAfter) << pass;
            }
        }
        EXPECT_EQ(freed, c.freedIn);
        // A looping row is still playing here, and the next row would be refused with -1 on a busy
        // channel. For the other rows the channel is already free and the call changes nothing.
        StopChannel(0);
        EXPECT_EQ(ch->buffer, nullptr);
    }
    // A count above zero would mean that a channel was freed without giving its buffer back to the
    // mixer.
    EXPECT_EQ(device_->Mixer().BufferCount(), 0u);
}

TEST_F(SoundTest, OutputAtFullVolumeEqualsTheDecodedSamplesThenSilence) {
    ASSERT_EQ(Start(Params()), 0);
    // Three segments fit into the primed part; 10.5 go round the ring of eight and end in the
    // middle of a segment, so both the wrap and the silent filling are heard.
    for (double segments : {3.0, 10.5}) {
        const std::string path = WriteOgg("o.ogg", 2, kRate, FramesFor(segments));
        const std::vector<int16_t> decoded = DecodeFile(path);
        // Samples are counted over both channels, hence two for each frame.
        ASSERT_EQ(decoded.size(), FramesFor(segments) * 2u);
        ASSERT_EQ(PlayStream(nullptr, path.c_str(), -1, 0, 4096, 0, 0), 0);
        const std::vector<int16_t> out = PlayOut(0, 16);
        EXPECT_EQ(IsChannelPlaying(0), 0);
        ASSERT_GE(out.size(), decoded.size());
        for (size_t i = 0; i < decoded.size(); ++i) ASSERT_EQ(out[i], decoded[i]) << i;
        for (size_t i = decoded.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
        // After the channel is free there is only silence.
        EXPECT_EQ(device_->Pull(100), std::vector<int16_t>(200, 0));
    }
}

TEST_F(SoundTest, ALoopingShortSoundRepeatsPaddedToWholeSegments) {
    ASSERT_EQ(Start(Params()), 0);
    const std::string path = WriteOgg("l.ogg", 2, kRate, FramesFor(1.2));
    const std::vector<int16_t> decoded = DecodeFile(path);
    ASSERT_EQ(PlayStream(nullptr, path.c_str(), 2, 1, 4096, 0, 0), 2);
    std::vector<int16_t> out;
    for (int pass = 0; pass < 12; ++pass) {
        const auto part = PullAndService(kSegmentFrames);
        out.insert(out.end(), part.begin(), part.end());
    }
    // The period is 11028 samples, of which the sound fills 2 * 3308 = 6616; the other 4412 are
    // silence before it starts again.
    const size_t period = 2 * kSegmentFrames * 2;  // two segments of samples
    for (size_t i = 0; i < out.size(); ++i) {
        const size_t at = i % period;
        ASSERT_EQ(out[i], at < decoded.size() ? decoded[at] : 0) << i;
    }
    EXPECT_EQ(IsChannelPlaying(2), 1);
}

// The sound fills its segments exactly, so no silence may come between rounds. Twelve passes play
// it four times, and since eight is no multiple of three, the ring also wraps in the middle of a
// round.
TEST_F(SoundTest, ALoopOfThreeSegmentsRestartsAtItsEnd) {
    ASSERT_EQ(Start(Params()), 0);
    const std::string path = WriteOgg("l3.ogg", 2, kRate, FramesFor(3));
    const std::vector<int16_t> decoded = DecodeFile(path);
    ASSERT_EQ(PlayStream(nullptr, path.c_str(), 0, 1, 4096, 0, 0), 0);
    std::vector<int16_t> out;
    for (int pass = 0; pass < 12; ++pass) {
        const auto part = PullAndService(kSegmentFrames);
        out.insert(out.end(), part.begin(), part.end());
    }
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], decoded[i % decoded.size()]) << i;
}

// One pass has to make up for all the segments played since the last one, not just for one of
// them.
TEST_F(SoundTest, LatePassesCatchUpEverySegmentPassed) {
    ASSERT_EQ(Start(Params()), 0);
    const std::string path = WriteOgg("late.ogg", 2, kRate, FramesFor(10));
    ASSERT_EQ(PlayStream(nullptr, path.c_str(), 0, 0, 4096, 0, 0), 0);
    SoundChannel* ch = GetChannel(0);
    PullAndService(3 * kSegmentFrames);
    EXPECT_EQ(ch->passedBytes, 3 * kSegmentBytes);
    EXPECT_EQ(ch->boundary, 4 * kSegmentBytes - 1);
    // Four primed segments and three refilled ones make 7; after the next three the position is
    // 10, which wraps to 2 in the ring of eight.
    EXPECT_EQ(ch->writeOffset, 7 * kSegmentBytes);
    PullAndService(3 * kSegmentFrames);
    EXPECT_EQ(ch->passedBytes, 6 * kSegmentBytes);
    EXPECT_EQ(ch->writeOffset, 2 * kSegmentBytes);
    // Nine of the ten segments have been played now, so the channel must still be busy; the last
    // pull ends it.
    PullAndService(3 * kSegmentFrames);
    EXPECT_EQ(IsChannelPlaying(0), 1);
    PullAndService(kSegmentFrames);
    EXPECT_EQ(IsChannelPlaying(0), 0);
}

// For PlayStream, -1 asks for the lowest free channel, so the calls get 0, 1, 2 and 3 in turn and
// the fifth finds none.
TEST_F(SoundTest, ChannelAllocationAndStates) {
    ASSERT_EQ(Start(Params()), 0);
    const std::string a = WriteOgg("a.ogg", 2, kRate, FramesFor(6));
    const std::string b = WriteOgg("b.ogg", 1, 11025, FramesFor(6));
    EXPECT_EQ(GetChannelState(0), 0);
    ASSERT_EQ(PlayStream(nullptr, a.c_str(), -1, 0, 4096, 0, 0), 0);
    ASSERT_EQ(PlayStream(nullptr, a.c_str(), -1, 0, 4096, 0, 0), 1);
    EXPECT_EQ(PlayStream(nullptr, b.c_str(), -1, 0, 4096, 0, 0), 2);
    EXPECT_EQ(GetChannelState(1), 1);
    EXPECT_EQ(IsChannelPlaying(2), 1);
    // A busy channel is left alone.
    SoundStream* before = GetChannel(1)->stream;
    EXPECT_EQ(PlayStream(nullptr, b.c_str(), 1, 0, 4096, 0, 0), -1);
    EXPECT_EQ(GetChannel(1)->stream, before);
    EXPECT_EQ(PlayStream(nullptr, b.c_str(), -1, 0, 4096, 0, 0), 3);
    EXPECT_EQ(PlayStream(nullptr, b.c_str(), -1, 0, 4096, 0, 0), -1);
    // Numbers outside the four channels.
    for (int bad : {-2, 4, 1000}) {
        EXPECT_EQ(PlayStream(nullptr, a.c_str(), bad, 0, 4096, 0, 0), -1);
        EXPECT_EQ(IsChannelPlaying(bad), 0);
        EXPECT_EQ(GetChannelState(bad), 0);
        EXPECT_EQ(SetChannelVolume(bad, 0), 0);
        StopChannel(bad);
    }
    // Here -1 names no channel: only PlayStream gives it a meaning.
    EXPECT_EQ(SetChannelVolume(-1, 0), 0);
    StopChannel(1);
    EXPECT_EQ(GetChannelState(1), 0);
    EXPECT_EQ(GetChannel(1)->buffer, nullptr);
    EXPECT_EQ(SetChannelVolume(1, 0), 0);
    // Stopping a free channel again must change nothing; the buffer count at the end still expects
    // the three other sounds.
    StopChannel(1);
    EXPECT_EQ(SetChannelVolume(2, -500), 1);
    int32_t volume = 0;
    GetChannel(2)->buffer->GetVolume(&volume);
    EXPECT_EQ(volume, -500);
    EXPECT_EQ(device_->Mixer().BufferCount(), 3u);
}

TEST_F(SoundTest, MissingAndForeignFilesDoNotPlay) {
    ASSERT_EQ(Start(Params()), 0);
    EXPECT_EQ(PlayStream(nullptr, dir_.File("none.ogg").c_str(), -1, 0, 4096, 0, 0), -1);
    const std::string wav = dir_.File("x.ogg");
    // Wave data under an .ogg name: the content decides, not the name.
    testing_support::WriteFile(wav, soundgen::MakeWave(2, kRate, 16, 1000));
    EXPECT_EQ(PlayStream(nullptr, wav.c_str(), -1, 0, 4096, 0, 0), -1);
    const std::string empty = dir_.File("empty.ogg");
    testing_support::WriteFile(empty, "");
    EXPECT_EQ(PlayStream(nullptr, empty.c_str(), -1, 0, 4096, 0, 0), -1);
    EXPECT_EQ(GetChannelState(0), 0);
    EXPECT_EQ(device_->Mixer().BufferCount(), 0u);
}

TEST_F(SoundTest, ADamagedStreamEndsWithoutHanging) {
    ASSERT_EQ(Start(Params()), 0);
    std::string bytes = soundgen::MakeOggVorbis(2, kRate, FramesFor(8));
    // Damage the audio pages (the headers stay whole).
    for (size_t i = bytes.size() * 6 / 10; i < bytes.size() * 8 / 10; i += 7)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    const std::string path = dir_.File("bad.ogg");
    testing_support::WriteFile(path, bytes);
    // Makes sure that the damage really reaches the audio; otherwise the test would only play a
    // whole file.
    ASSERT_LT(DecodeFile(path).size(), FramesFor(8) * 2u);  // the damage loses samples
    const int ch = PlayStream(nullptr, path.c_str(), -1, 0, 4096, 0, 0);
    ASSERT_EQ(ch, 0);
    int passes = 0;
    while (IsChannelPlaying(ch) && passes < 40) {
        PullAndService(kSegmentFrames);
        ++passes;
    }
    EXPECT_EQ(IsChannelPlaying(ch), 0);
    // The undamaged eight segments would be over in pass 8, so a stream that lost samples has no
    // reason to go past 9.
    EXPECT_LE(passes, 9);
}

TEST_F(SoundTest, VolumeAndPanReachTheOutput) {
    ASSERT_EQ(Start(Params()), 0);
    const std::string path = WriteOgg("v.ogg", 2, kRate, FramesFor(2));
    const std::vector<int16_t> decoded = DecodeFile(path);
    ASSERT_EQ(PlayStream(nullptr, path.c_str(), 0, 0, 4096, -10000, 0), 0);
    // 1000 frames are less than one segment, so the primed data is enough and no service pass is
    // needed in this test.
    EXPECT_EQ(device_->Pull(1000), std::vector<int16_t>(2000, 0));
    StopChannel(0);
    ASSERT_EQ(PlayStream(nullptr, path.c_str(), 0, 0, 4096, 0, 10000), 0);
    const auto right = device_->Pull(1000);
    // Samples alternate left and right. Pan 10000 silences the left one and leaves the right one
    // as decoded.
    for (size_t i = 0; i < 1000; ++i) {
        ASSERT_EQ(right[2 * i], 0);
        ASSERT_EQ(right[2 * i + 1], decoded[2 * i + 1]);
    }
    StopChannel(0);
    ASSERT_EQ(PlayStream(nullptr, path.c_str(), 0, 0, 4096, -600, 0), 0);
    const auto half = device_->Pull(1000);
    // Attenuation is in hundredths of a decibel: -600 is -6 dB, a factor of 10^(-6/20) = 0.5012.
    // The margin allows for rounding.
    for (size_t i = 0; i < 2000; ++i) ASSERT_NEAR(half[i], decoded[i] * 0.5012, 1.5) << i;
}

TEST_F(SoundTest, AFadeLowersTheVolumeEveryTenthOfASecondThenStops) {
    host::HeadlessClock clock(1000);
    host::ScopedClock scopedClock(&clock);
    ASSERT_EQ(Start(Params()), 0);
    const std::string path = WriteOgg("f.ogg", 2, kRate, FramesFor(20));
    // The sound loops and the test pulls no audio, so only the fade can end it.
    ASSERT_EQ(PlayStream(nullptr, path.c_str(), 0, 1, 4096, 0, 0), 0);
    SoundChannel* ch = GetChannel(0);
    {
        // The fade's fields are set together under the lock, which the end of the block releases
        // before the first service pass.
        SoundLock lock;
        ch->flags |= flag::Fading;
        ch->fadeLevel = 255;
        ch->fadeStep = 100;
        ch->fadeTime = 1000;
    }
    EXPECT_EQ(GetChannelState(0), 2);
    // One millisecond short of a step, so the level must not move yet.
    clock.Advance(99);
    SoundServicePass();
    EXPECT_EQ(ch->fadeLevel, 255);
    clock.Advance(151);  // 250 ms: two steps
    SoundServicePass();
    EXPECT_EQ(ch->fadeLevel, 55);
    int32_t volume = 0;
    ch->buffer->GetVolume(&volume);
    EXPECT_EQ(volume, LevelToAttenuation(55));
    // The third step would give 55 - 100 = -45; the level stops at 0. The channel still counts as
    // fading and is only freed by the step after that.
    clock.Advance(100);
    SoundServicePass();
    EXPECT_EQ(ch->fadeLevel, 0);
    EXPECT_EQ(GetChannelState(0), 2);
    clock.Advance(100);
    SoundServicePass();
    EXPECT_EQ(GetChannelState(0), 0);
}

TEST_F(SoundTest, AnEmptySoundDoesNotPlay) {
    ASSERT_EQ(Start(Params()), 0);
    const std::string path = WriteOgg("zero.ogg", 2, kRate, 0);
    // Refused even with looping asked for, since there is no sample to repeat.
    EXPECT_EQ(PlayStream(nullptr, path.c_str(), -1, 1, 4096, 0, 0), -1);
    EXPECT_EQ(GetChannelState(0), 0);
}

TEST_F(SoundTest, ABufferThatCannotBeMadeShowsItsFormatAndLeavesTheChannelFree) {
    ASSERT_EQ(Start(Params()), 0);
    // Six channels of 16 bits make a block of 12 bytes, and 22050 * 12 = 264600 bytes a second,
    // the figures the box must show.
    const std::string path = WriteOgg("six.ogg", 6, kRate, 1000);
    EXPECT_EQ(PlayStream(nullptr, path.c_str(), 2, 0, 4096, 0, 0), -1);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].caption, "DirectSound");
    EXPECT_EQ(boxes_.shown[0].text,
              "CreateStreamBuffer(88780064)\r\n  wFormatTag=   1\r\n  nChannels=6\r\n  nSamplesPerSec=22050\r\n  "
              "nAvgBytesPerSec=264600\r\n  nBlockAlign=12\r\n  wBitsPerSample=16\r\n  cbSize=0\r\n");
    EXPECT_EQ(GetChannelState(2), 0);
    EXPECT_EQ(GetChannel(2)->stream, nullptr);
    // A rate the output cannot take fails the same way.
    const std::string ok = WriteOgg("ok.ogg", 2, kRate, 1000);
    // 40960 is ten times the normal speed, which asks for 220500 Hz.
    EXPECT_EQ(PlayStream(nullptr, ok.c_str(), 2, 0, 40960, 0, 0), -1);
    EXPECT_EQ(boxes_.shown.size(), 2u);
    // Channel 2 failed twice above, and must still take a sound that can be played.
    EXPECT_EQ(PlayStream(nullptr, ok.c_str(), 2, 0, 4096, 0, 0), 2);
}

TEST_F(SoundTest, TheObserverHearsStartsStopsOfPlayingChannelsAndVolumes) {
    ASSERT_EQ(Start(Params()), 0);
    std::vector<std::string> heard;
    // Each event becomes one line of text, so the comparison at the end checks order and values at
    // once, and an extra event fails it too. The failed start, the volume of a free channel and
    // the second stop must leave no line.
    SetSoundObserver([&](const SoundEvent& e) {
        const std::string ch = std::to_string(e.channel);
        switch (e.kind) {
            case SoundEvent::Start:
                heard.push_back("start " + ch + " " + e.name + " " + std::to_string(e.loop) + " " +
                                std::to_string(e.attenuation) + " " + std::to_string(e.pan));
                break;
            case SoundEvent::Stop:
                heard.push_back("stop " + ch);
                break;
            case SoundEvent::Volume:
                heard.push_back("volume " + ch + " " + std::to_string(e.attenuation));
                break;
        }
    });
    const std::string path = WriteOgg("a.ogg", 2, kRate, 2 * kSegmentFrames);
    ASSERT_EQ(PlayStream(nullptr, path.c_str(), 2, 1, 4096, -300, 500), 2);
    ASSERT_EQ(PlayStream(nullptr, "missing.ogg", 1, 0, 4096, 0, 0), -1);
    SetChannelVolume(2, -1200);
    SetChannelVolume(1, -1200);  // a free channel: nothing changes
    StopChannel(2);
    StopChannel(2);  // no longer playing
    // An empty observer switches the reports off, so the start that follows is not heard. It also
    // drops the lambda, which refers to the local list, before that list goes away.
    SetSoundObserver({});
    ASSERT_EQ(PlayStream(nullptr, path.c_str(), 2, 1, 4096, 0, 0), 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"start 2 " + path + " 1 -300 500", "volume 2 -1200", "stop 2"}));
}
