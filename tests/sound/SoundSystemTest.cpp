/*
 * Checks starting, refusing and stopping the sound system, and the level table. InitSound returns
 * 0 both when sound runs and when it is merely off, so the tests ask IsSoundEnabled as well; a
 * failed device step returns its error and shows a box. The headless device and the captured boxes
 * and debug text show what happened.
 */
#include <gtest/gtest.h>

#include "SoundFixture.h"
#include "host/headless/HeadlessAudioDevice.h"
#include "sound/DirectMusicPlayer.h"

using namespace sound_test;

TEST(LevelToAttenuation, Table) {
    // Levels from 1 to 255 follow 1000 * log10(level / 255), cut towards zero: 128 / 255 is 0.502,
    // whose logarithm is -0.2993, giving -299. Levels of 0 or less, where no logarithm exists,
    // give DirectSound's minimum of -10000, and levels above 255 give 0.
    const struct {
        int32_t level, attenuation;
    } cases[] = {{-5, -10000}, {0, -10000}, {1, -2406}, {64, -600}, {128, -299}, {254, -1}, {255, 0}, {300, 0}};
    for (const auto& c : cases) EXPECT_EQ(LevelToAttenuation(c.level), c.attenuation) << c.level;
}

TEST_F(SoundTest, DisabledSoundAnswersWithoutTouchingAnything) {
    SoundParams p = Params();
    p.enabled = 0;
    EXPECT_EQ(Start(p), 0);
    EXPECT_EQ(IsSoundEnabled(), 0);
    EXPECT_EQ(PlayStream(nullptr, "missing.ogg", -1, 0, 4096, 0, 0), -1);
    EXPECT_EQ(SetChannelVolume(0, -100), 1);
    EXPECT_EQ(IsChannelPlaying(0), 0);
    EXPECT_EQ(GetChannelState(0), 0);
    StopChannel(0);
    SetMasterVolume(-500);
    // The device exists, but its volume keeps the initial 0: the -500 did not reach it.
    EXPECT_EQ(device_->Mixer().MasterVolume(), 0);
    ShutdownSound();
    ShutdownSound();
    EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(SoundTest, NoDeviceIsSilentMode) {
    // Start would install a working device, so this test sets its own factory, which returns an
    // empty pointer.
    host::ScopedAudioDeviceFactory none([] { return std::shared_ptr<host::AudioDevice>(); });
    SetSoundThreadStartForTesting(SoundThreadStart::Manual);
    EXPECT_EQ(InitSound(nullptr, Params()), 0);
    EXPECT_EQ(IsSoundEnabled(), 0);
    EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(SoundTest, FailedSetUpStepsShowTheirBoxAndReturnTheResult) {
    // The number in each text is the failing result, BufferLost, in hexadecimal without a prefix.
    const struct {
        int step;
        const char* text;
    } cases[] = {
        {0, "SetCooperativeLevel(88780096)"}, {1, "CreatePrimaryBuffer(88780096)"}, {2, "SetPrimaryFormat(88780096)"}};
    for (const auto& c : cases) {
        boxes_.shown.clear();
        device_ = std::make_shared<host::HeadlessAudioDevice>();
        const int32_t fail = host::audio::BufferLost;
        if (c.step == 0) device_->failCooperativeLevel = fail;
        if (c.step == 1) device_->failCreatePrimary = fail;
        if (c.step == 2) device_->failSetFormat = fail;
        auto d = device_;
        host::ScopedAudioDeviceFactory f([d] { return d; });
        SetSoundThreadStartForTesting(SoundThreadStart::Manual);
        EXPECT_EQ(InitSound(nullptr, Params()), fail);
        EXPECT_EQ(IsSoundEnabled(), 0);
        // Exactly one box: the first failing step ends the set-up, and later steps report nothing.
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(boxes_.shown[0].text, c.text);
        EXPECT_EQ(boxes_.shown[0].caption, "DirectSound");
        EXPECT_FALSE(device_->Playing());
    }
}

TEST_F(SoundTest, StartsThePrimaryOutputInTheGivenFormat) {
    ASSERT_EQ(Start(Params()), 0);
    EXPECT_EQ(IsSoundEnabled(), 1);
    EXPECT_TRUE(device_->Playing());
    EXPECT_EQ(device_->Format().samplesPerSec, kRate);
    // Two channels of 2 bytes make 4 bytes a frame, and 22050 * 4 = 88200 bytes a second.
    EXPECT_EQ(device_->Format().blockAlign, 4);
    EXPECT_EQ(device_->Format().avgBytesPerSec, kRate * 4);
    SetMasterVolume(-1234);
    EXPECT_EQ(device_->Mixer().MasterVolume(), -1234);
    ShutdownSound();
    EXPECT_EQ(IsSoundEnabled(), 0);
    EXPECT_FALSE(device_->Playing());
}

TEST_F(SoundTest, AThreadThatCannotStartLeavesSoundOff) {
    EXPECT_EQ(Start(Params(), SoundThreadStart::Fail), 0);
    EXPECT_EQ(IsSoundEnabled(), 0);
    EXPECT_NE(debug_.All().find("sound thread"), std::string::npos);
    // The file exists, so -1 comes from sound being off. The temporary path string lives until the
    // call returns, which keeps c_str() valid.
    EXPECT_EQ(PlayStream(nullptr, WriteOgg("a.ogg", 2, kRate, 1000).c_str(), -1, 0, 4096, 0, 0), -1);
    ShutdownSound();
}

TEST_F(SoundTest, ShutdownWaitsForTheThreadAndASecondDoesNothing) {
    ASSERT_EQ(Start(Params(), SoundThreadStart::Normal), 0);
    ASSERT_EQ(IsSoundEnabled(), 1);
    const std::string path = WriteOgg("a.ogg", 2, kRate, 5 * kSegmentFrames);
    // Looping, so the sound cannot end by itself and shutdown meets a channel in use.
    EXPECT_EQ(PlayStream(nullptr, path.c_str(), 0, 1, 4096, 0, 0), 0);
    ShutdownSound();
    EXPECT_EQ(IsSoundEnabled(), 0);
    // The channels went with the device: nothing refers to a dead buffer.
    EXPECT_EQ(device_->Mixer().BufferCount(), 0u);
    EXPECT_EQ(IsChannelPlaying(0), 0);
    StopChannel(0);
    ShutdownSound();
}

TEST_F(SoundTest, TheMusicPerformanceIsNotAvailable) {
    SoundParams p = Params();
    p.directMusic = 1;
    ASSERT_EQ(Start(p), 0);
    EXPECT_EQ(IsSoundEnabled(), 1);
    DirectMusicPlayer player;
    // Init reports 0 and leaves no performance, yet stopping and releasing still answer 1, so
    // callers need no special case.
    EXPECT_EQ(player.Init(device_.get(), nullptr), 0);
    EXPECT_FALSE(player.HasPerformance());
    EXPECT_EQ(player.StopAll(), 1);
    EXPECT_EQ(player.ReleaseAll(), 1);
}

TEST_F(SoundTest, StreamSizeIsKeptSane) {
    // A negative size becomes 4, zero becomes 1, and a huge one is held at kMaxStreamSize.
    const struct { int32_t given, used; } cases[] = {{-3, 4}, {0, 1}, {1, 1}, {4, 4}, {1000000, kMaxStreamSize}};
    for (const auto& c : cases) {
        SoundParams p = Params();
        p.streamSize = c.given;
        ASSERT_EQ(Start(p), 0);
        EXPECT_EQ(GetStreamSize(), c.used) << c.given;
        ShutdownSound();
    }
}
