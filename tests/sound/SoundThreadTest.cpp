#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "SoundFixture.h"
#include "sound/SoundSlot.h"
#include "tools/soundgen/SoundGen.h"

using namespace sound_test;

// The real sound thread, an output thread pulling like a device callback, and
// the main thread's channel calls all at once (the ThreadSanitizer build runs
// this too). Nothing here depends on timing: the waits only bound the test.
TEST_F(SoundTest, TheSoundThreadOutputAndMainThreadShareTheChannels) {
    ASSERT_EQ(Start(Params(), SoundThreadStart::Normal), 0);
    const std::string shortSound = WriteOgg("s.ogg", 2, kRate, kSegmentFrames / 2);
    const std::string music = WriteOgg("m.ogg", 1, 11025, 4 * kSegmentFrames);
    std::atomic<bool> stop{false};
    std::atomic<long> loud{0};
    std::thread output([&] {
        while (!stop) {
            const auto part = device_->Pull(2048);
            for (int16_t v : part)
                if (v != 0) ++loud;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    ASSERT_EQ(PlayStream(nullptr, music.c_str(), 0, 1, 4096, -600, 0), 0);
    for (int round = 0; round < 3; ++round) {
        const int ch = PlayStream(nullptr, shortSound.c_str(), -1, 0, 4096, 0, -2000);
        ASSERT_EQ(ch, 1);
        // The sound ends by itself: the thread frees its channel.
        for (int wait = 0; wait < 5000 && IsChannelPlaying(ch); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(IsChannelPlaying(ch), 0);
        SetChannelVolume(0, -100 * round);
        EXPECT_EQ(GetChannelState(0), 1);
    }
    StopChannel(0);
    EXPECT_EQ(GetChannelState(0), 0);
    stop = true;
    output.join();
    EXPECT_GT(loud.load(), 0);
    ShutdownSound();
    EXPECT_EQ(IsSoundEnabled(), 0);
}

// Interface sounds load on the main thread while the sound thread runs; a
// lost buffer comes back filled in a later pass of the thread.
TEST_F(SoundTest, SlotsLoadWhileTheThreadRunsAndComeBackAfterALoss) {
    ASSERT_EQ(Start(Params(), SoundThreadStart::Normal), 0);
    const std::string wav = soundgen::MakeWave(2, kRate, 16, 200);
    LoadSoundSlot(0, wav.data(), static_cast<uint32_t>(wav.size()));
    LoadSoundSlot(1, wav.data(), static_cast<uint32_t>(wav.size()));
    device_->Mixer().LoseBuffers();
    bool restored = false;
    for (int wait = 0; wait < 5000 && !restored; ++wait) {
        uint32_t status = 0;
        {
            SoundLock lock;
            GetSoundSlot(1)->buffer->GetStatus(&status);
        }
        restored = (status & host::audio::StatusBufferLost) == 0;
        if (!restored) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(restored);
    ShutdownSound();
}
