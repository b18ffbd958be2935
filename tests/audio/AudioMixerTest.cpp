/*
 * Plays small hand-made buffers through the software mixer and compares the 16-bit stereo output
 * with values that can be worked out on paper. The usual path is to create a buffer, fill it
 * between Lock and Unlock, start it with Play, pull frames with Mix and then read the cursor or
 * the status. Pulling is what moves time on, so a second pull on the same mixer goes on from where
 * the first one stopped. The last tests cover the gain conversion, the headless device, which adds
 * a play state in front of its mixer, and the device factory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "host/AudioDevice.h"
#include "host/AudioMixer.h"
#include "host/headless/HeadlessAudioDevice.h"

using host::AudioBuffer;
using host::AudioMixer;
using host::MakePcmFormat;
namespace audio = host::audio;

namespace {

// A buffer filled with the given bytes.
AudioBuffer* MakeBuffer(AudioMixer& m, const host::WaveFormat& f, const std::vector<uint8_t>& bytes) {
    // The EXPECT checks do not stop the helper, so a failed creation is reported here but the code
    // still goes on to use the pointer.
    AudioBuffer* b = nullptr;
    EXPECT_EQ(m.CreateBuffer(f, static_cast<uint32_t>(bytes.size()), audio::CtrlVolume, &b), audio::Ok);
    void *p1, *p2;
    uint32_t n1, n2;
    EXPECT_EQ(b->Lock(0, static_cast<uint32_t>(bytes.size()), &p1, &n1, &p2, &n2), audio::Ok);
    // A lock of the whole buffer from offset 0 has nothing to wrap, so the first part is taken to
    // hold all the bytes and the second is left alone.
    std::memcpy(p1, bytes.data(), n1);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), audio::Ok);
    return b;
}

// Takes interleaved left and right samples and copies their memory as it stands, two bytes to a
// sample, so four bytes make one stereo frame.
std::vector<uint8_t> Stereo16(const std::vector<int16_t>& s) {
    std::vector<uint8_t> out(s.size() * 2);
    std::memcpy(out.data(), s.data(), out.size());
    return out;
}

// Left climbs by 100 a frame from -20000 while right falls by 70 from 15000, so a skipped,
// repeated or swapped frame changes the samples. Left stays within 16 bits up to frame 527
// (32700); longer ramps would wrap.
std::vector<int16_t> Ramp(size_t frames) {
    std::vector<int16_t> s;
    for (size_t i = 0; i < frames; ++i) {
        s.push_back(static_cast<int16_t>(i * 100 - 20000));
        s.push_back(static_cast<int16_t>(15000 - i * 70));
    }
    return s;
}

// The count is in frames, so the result holds twice as many samples, left at even and right at odd
// indices.
std::vector<int16_t> Mix(AudioMixer& m, size_t frames) {
    std::vector<int16_t> out(frames * 2);
    m.Mix(out.data(), frames);
    return out;
}

}  // namespace

// 300 source frames give 600 samples that must come through unchanged; the other 100 frames of the
// pull lie past the end and must be silent. The status starts at 99 so that a call that writes
// nothing cannot pass for a stopped buffer.
TEST(AudioMixer, EqualRateAtFullVolumeCopiesSamplesThenSilence) {
    AudioMixer m(44100);
    const auto src = Ramp(300);
    AudioBuffer* b = MakeBuffer(m, MakePcmFormat(2, 44100, 16), Stereo16(src));
    ASSERT_EQ(b->Play(false), audio::Ok);
    const auto out = Mix(m, 400);
    for (size_t i = 0; i < 600; ++i) ASSERT_EQ(out[i], src[i]) << i;
    for (size_t i = 600; i < 800; ++i) ASSERT_EQ(out[i], 0) << i;
    uint32_t status = 99;
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
}

TEST(AudioMixer, LoopingBufferWrapsAndCursorFollows) {
    AudioMixer m(44100);
    const auto src = Ramp(100);
    AudioBuffer* b = MakeBuffer(m, MakePcmFormat(2, 44100, 16), Stereo16(src));
    b->Play(true);
    uint32_t status = 0;
    b->GetStatus(&status);
    EXPECT_EQ(status, audio::StatusPlaying | audio::StatusLooping);
    auto out = Mix(m, 130);
    for (size_t i = 0; i < 130; ++i) ASSERT_EQ(out[2 * i], src[2 * (i % 100)]) << i;
    uint32_t play = 0, write = 0;
    b->GetCurrentPosition(&play, &write);
    // 130 frames out of a 100-frame loop leave the cursor at frame 30. Positions are in bytes, so
    // that reads as 120.
    EXPECT_EQ(play, 30u * 4);
    EXPECT_EQ(write, play);
    // Byte 399 lies inside frame 99, and the position is rounded down to that frame's start, 396.
    b->SetCurrentPosition(99 * 4 + 3);
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 99u * 4);  // whole frames
}

// Levels are in hundredths of a decibel: -600 is -6 dB, a gain of 10^(-6/20) = 0.5012. Pan lowers
// just the side it moves away from, and the attenuations add up: with -1000 for all three, left
// gets -2000 (0.1) and right -3000 (10^-1.5). At -10000 the gain is exactly zero.
TEST(AudioMixer, VolumePanAndMasterScaleTheOutput) {
    struct Case {
        int32_t volume, pan, master;
        double left, right;  // expected gains
    };
    const Case cases[] = {
        {0, 0, 0, 1.0, 1.0},      {-600, 0, 0, 0.5012, 0.5012},
        {-2000, 0, 0, 0.1, 0.1},  {0, 10000, 0, 0.0, 1.0},
        {0, -10000, 0, 1.0, 0.0}, {0, 2000, 0, 0.1, 1.0},
        {0, 0, -2000, 0.1, 0.1},  {-1000, -1000, -1000, 0.1, std::pow(10.0, -1.5)},
        {-10000, 0, 0, 0.0, 0.0}, {0, 0, -10000, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        AudioMixer m(22050);
        std::vector<int16_t> src(200, 20000);
        AudioBuffer* b = MakeBuffer(m, MakePcmFormat(2, 22050, 16), Stereo16(src));
        ASSERT_EQ(b->SetVolume(c.volume), audio::Ok);
        ASSERT_EQ(b->SetPan(c.pan), audio::Ok);
        ASSERT_EQ(m.SetMasterVolume(c.master), audio::Ok);
        b->Play(false);
        const auto out = Mix(m, 10);
        // The tolerance of two steps leaves room for the rounded gain and for the conversion back
        // to whole samples.
        EXPECT_NEAR(out[0], 20000 * c.left, 2.0) << c.volume << " " << c.pan << " " << c.master;
        EXPECT_NEAR(out[1], 20000 * c.right, 2.0) << c.volume << " " << c.pan << " " << c.master;
    }
}

TEST(AudioMixer, RefusesOutOfRangeControls) {
    AudioMixer m;
    AudioBuffer* b = nullptr;
    ASSERT_EQ(m.CreateBuffer(MakePcmFormat(1, 22050, 8), 100, 0, &b), audio::Ok);
    EXPECT_EQ(b->SetVolume(1), audio::InvalidParam);
    EXPECT_EQ(b->SetVolume(-10001), audio::InvalidParam);
    EXPECT_EQ(b->SetPan(10001), audio::InvalidParam);
    EXPECT_EQ(b->SetFrequency(50), audio::InvalidParam);
    EXPECT_EQ(m.SetMasterVolume(5), audio::InvalidParam);
    host::WaveFormat bad = MakePcmFormat(3, 22050, 16);
    EXPECT_EQ(m.CreateBuffer(bad, 100, 0, &b), audio::BadFormat);
    // The pointer still held the first buffer before this call, so null shows that a refused
    // creation clears it.
    EXPECT_EQ(b, nullptr);
    // Two bytes are less than one 4-byte stereo frame, so the buffer could not hold a single
    // frame.
    EXPECT_EQ(m.CreateBuffer(MakePcmFormat(2, 22050, 16), 2, 0, &b), audio::InvalidParam);
}

// Left starts -20000, -19900, so the output between them is -19950. 60 output frames use up 30
// source frames, and the second half of the test starts from there.
TEST(AudioMixer, ResamplesToTheOutputRate) {
    // A 22050 Hz buffer on a 44100 Hz output: every source frame, then the
    // midpoint towards the next.
    AudioMixer m(44100);
    const auto src = Ramp(50);
    AudioBuffer* b = MakeBuffer(m, MakePcmFormat(2, 22050, 16), Stereo16(src));
    b->Play(true);
    const auto out = Mix(m, 60);
    for (size_t i = 0; i < 30; ++i) {
        ASSERT_EQ(out[4 * i], src[2 * i]);
        ASSERT_NEAR(out[4 * i + 2], (src[2 * i] + src[2 * i + 2]) / 2, 1);
    }
    uint32_t play = 0;
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 30u * 4);
    // Twice the buffer's rate: the cursor moves twice as fast, frames are skipped.
    ASSERT_EQ(b->SetFrequency(88200), audio::Ok);
    const auto fast = Mix(m, 5);
    // At two source frames per output frame the pull reads frames 30, 32, 34, 36 and 38 and leaves
    // the cursor at 40.
    for (size_t i = 0; i < 5; ++i) ASSERT_EQ(fast[2 * i], src[2 * (30 + 2 * i)]);
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 40u * 4);
}

// 8-bit samples are unsigned around 0x80, and each is widened as (byte - 128) * 256: 0xFF gives
// 32512, 0x00 gives -32768, 0xC0 gives 16384. The fifth frame is past the end and silent.
TEST(AudioMixer, EightBitMonoGoesToBothSides) {
    AudioMixer m(11025);
    AudioBuffer* b = MakeBuffer(m, MakePcmFormat(1, 11025, 8), {0x80, 0xFF, 0x00, 0xC0});
    b->Play(false);
    const auto out = Mix(m, 5);
    const std::vector<int16_t> expect = {0, 0, 127 << 8, 127 << 8, -32768, -32768, 64 << 8, 64 << 8, 0, 0};
    EXPECT_EQ(out, expect);
}

// The two buffers add up to 60000 and -60000, which must stop at the 16-bit limits; wrapping
// around would flip the sign.
TEST(AudioMixer, SumsSaturateTo16Bits) {
    AudioMixer m(44100);
    std::vector<int16_t> loud = {30000, -30000, 30000, -30000};
    MakeBuffer(m, MakePcmFormat(2, 44100, 16), Stereo16(loud))->Play(false);
    MakeBuffer(m, MakePcmFormat(2, 44100, 16), Stereo16(loud))->Play(false);
    const auto out = Mix(m, 2);
    EXPECT_EQ(out, (std::vector<int16_t>{32767, -32768, 32767, -32768}));
}

TEST(AudioMixer, LockWrapsIntoTwoParts) {
    AudioMixer m;
    AudioBuffer* b = nullptr;
    ASSERT_EQ(m.CreateBuffer(MakePcmFormat(2, 44100, 16), 40, 0, &b), audio::Ok);
    void *p1, *p2;
    uint32_t n1, n2;
    // From offset 32 only 8 bytes are left of the 40, so the other 8 of the 16 come from the start
    // of the ring.
    ASSERT_EQ(b->Lock(32, 16, &p1, &n1, &p2, &n2), audio::Ok);
    EXPECT_EQ(n1, 8u);
    EXPECT_EQ(n2, 8u);
    ASSERT_NE(p2, nullptr);
    void *q1, *q2;
    uint32_t m1, m2;
    // A second lock is refused while the first is still open, even for a range that the first also
    // covers in part.
    EXPECT_EQ(b->Lock(0, 4, &q1, &m1, &q2, &m2), audio::InvalidCall);
    std::memset(p1, 0x11, n1);
    std::memset(p2, 0x22, n2);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), audio::Ok);
    // The parts went to the end and to the start of the ring.
    b->Play(false);
    const auto out = Mix(m, 10);
    // The 40 bytes are 20 samples: 0 to 3 come from the second part, 16 to 19 from the first, and
    // those between were never written and must read as zero.
    for (size_t i = 0; i < 20; ++i) ASSERT_EQ(out[i], i < 4 ? 0x2222 : (i >= 16 ? 0x1111 : 0)) << i;
    // An offset equal to the size is already outside, a length may not exceed the buffer, and a
    // length of zero is refused too.
    EXPECT_EQ(b->Lock(40, 4, &p1, &n1, &p2, &n2), audio::InvalidParam);
    EXPECT_EQ(b->Lock(0, 41, &p1, &n1, &p2, &n2), audio::InvalidParam);
    EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2), audio::InvalidParam);
}

TEST(AudioMixer, LostBuffersStopUntilRestored) {
    AudioMixer m;
    const auto src = Ramp(20);
    AudioBuffer* b = MakeBuffer(m, MakePcmFormat(2, 44100, 16), Stereo16(src));
    b->Play(true);
    m.LoseBuffers();
    uint32_t status = 0;
    b->GetStatus(&status);
    // The exact comparison also shows that the playing and looping bits are gone.
    EXPECT_EQ(status, audio::StatusBufferLost);
    EXPECT_EQ(b->Play(true), audio::BufferLost);
    void *p1, *p2;
    uint32_t n1, n2;
    EXPECT_EQ(b->Lock(0, 4, &p1, &n1, &p2, &n2), audio::BufferLost);
    EXPECT_EQ(Mix(m, 4), std::vector<int16_t>(8, 0));
    ASSERT_EQ(b->Restore(), audio::Ok);
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(b->Play(true), audio::Ok);
    // The ramp begins at -20000, so zeros here cannot be the old contents. Whoever restores a
    // buffer has to fill it again.
    EXPECT_EQ(Mix(m, 4), std::vector<int16_t>(8, 0));  // the memory came back empty
}

// Releases the buffer while it is still looping: the mixer must drop it at once, and the pointer
// must not be used afterwards.
TEST(AudioMixer, ReleaseEndsTheBuffer) {
    AudioMixer m;
    AudioBuffer* b = MakeBuffer(m, MakePcmFormat(2, 44100, 16), Stereo16(Ramp(10)));
    b->Play(true);
    EXPECT_EQ(m.BufferCount(), 1u);
    b->Release();
    EXPECT_EQ(m.BufferCount(), 0u);
    EXPECT_EQ(Mix(m, 4), std::vector<int16_t>(8, 0));
}

// Gains are fixed point with 65536 as full volume, so a tenth is 6553.6, rounded to 6554. Anything
// below -10000 stays at zero.
TEST(AudioMixer, AttenuationToGain) {
    EXPECT_EQ(host::AttenuationToGain(0), 65536);
    EXPECT_EQ(host::AttenuationToGain(-10000), 0);
    EXPECT_EQ(host::AttenuationToGain(-20000), 0);
    EXPECT_EQ(host::AttenuationToGain(-2000), 6554);
}

TEST(HeadlessAudioDevice, PullsSilenceUntilPlayedAndTakesTheRate) {
    host::HeadlessAudioDevice d;
    ASSERT_EQ(d.SetFormat(MakePcmFormat(2, 22050, 16)), audio::Ok);
    EXPECT_EQ(d.Mixer().OutputRate(), 22050u);
    AudioBuffer* b = MakeBuffer(d.Mixer(), MakePcmFormat(2, 22050, 16), Stereo16(Ramp(10)));
    b->Play(false);
    // Before the device plays, a pull gives silence and must not run the mixer, or the buffer
    // would lose its first frames. The cursor still at 0 and the later first sample of -20000
    // confirm it.
    EXPECT_EQ(d.Pull(4), std::vector<int16_t>(8, 0));
    uint32_t play = 0;
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);
    d.Play();
    const auto out = d.Pull(2);
    EXPECT_EQ(out[0], -20000);
    EXPECT_EQ(d.SetFormat(MakePcmFormat(2, 50, 16)), audio::BadFormat);
}

TEST(AudioDeviceFactory, NoFactoryMeansNoDevice) {
    host::SetAudioDeviceFactory(nullptr);
    EXPECT_EQ(host::CreateAudioDevice(), nullptr);
    host::ScopedAudioDeviceFactory f([] { return std::make_shared<host::HeadlessAudioDevice>(); });
    EXPECT_NE(host::CreateAudioDevice(), nullptr);
}
