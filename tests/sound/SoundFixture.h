#pragma once
// A sound system on the headless device, with no sound thread: the test runs
// each service pass itself after pulling the samples that move the cursors.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/AudioDevice.h"
#include "host/DebugSink.h"
#include "host/MessageBoxHost.h"
#include "host/headless/CaptureDebugSink.h"
#include "host/headless/HeadlessAudioDevice.h"
#include "host/headless/ScriptedMessageBox.h"
#include "sound/SoundChannel.h"
#include "sound/SoundSystem.h"
#include "sound/SoundTesting.h"
#include "support/TestText.h"

namespace sound_test {

// 22050 Hz stereo with StreamSize 1: segments of 11028 bytes.
constexpr uint32_t kRate = 22050;
constexpr uint32_t kSegmentBytes = 11028;
constexpr uint32_t kSegmentFrames = kSegmentBytes / 4;

// Every sample ov_read gives for the file (16-bit, interleaved).
std::vector<int16_t> DecodeFile(const std::string& path);

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts sound on a fresh headless device (no thread unless asked).
    int32_t Start(SoundParams params, SoundThreadStart thread = SoundThreadStart::Manual);
    SoundParams Params() const;
    // An Ogg Vorbis file of the tone in the temporary directory.
    std::string WriteOgg(const std::string& name, int channels, uint32_t rate, uint32_t frames);
    // Pulls frames of output, then runs one service pass.
    std::vector<int16_t> PullAndService(size_t frames);
    // A segment's worth of PullAndService at a time while the channel plays,
    // at most maxPasses times: all that was pulled.
    std::vector<int16_t> PlayOut(int channel, int maxPasses);

    std::shared_ptr<host::HeadlessAudioDevice> device_;
    std::unique_ptr<host::ScopedAudioDeviceFactory> factory_;
    testing_support::TempDir dir_;
    host::ScriptedMessageBox boxes_;
    host::CaptureDebugSink debug_;
    std::unique_ptr<host::ScopedMessageBoxHost> boxGuard_;
    std::unique_ptr<host::ScopedDebugSink> debugGuard_;
};

}  // namespace sound_test
