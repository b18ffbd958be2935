/*
 * Checks the way from a wave file to a sound buffer: ParseWave finds the format and the samples, a
 * slot holds the file's size and a buffer made from its samples, and a service pass brings back
 * buffers that the device has lost. Files are built in memory, and results are read from the slot,
 * the mixer, pulled output and the captured debug text. Tests that load a slot call Start first,
 * which puts the device in place.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "SoundFixture.h"
#include "foundation/LittleEndian.h"
#include "sound/SoundSlot.h"
#include "tools/soundgen/SoundGen.h"

using namespace sound_test;
using soundgen::FmtChunk;
using soundgen::RiffWave;

namespace {

const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// Four bytes to patch over a size field, so that a built file gets a wrong size without changing
// its length.
std::string Le32(uint32_t v) {
    std::string s;
    AppendLe32(s, v);
    return s;
}

}  // namespace

TEST_F(SoundTest, ParseWaveTable) {
    const std::string fmt = FmtChunk(2, 22050, 16);
    const std::string samples = "0123456789ab";
    const std::string good = RiffWave({{"fmt ", fmt}, {"data", samples}});
    std::string riffTooLong = good;
    // Offset 4 is the RIFF header's own size. Its row expects success: a value beyond the data
    // does not make the file unreadable.
    riffTooLong.replace(4, 4, Le32(100000));
    std::string dataTooLong = good;
    // The data chunk comes last, so its size field is the 4 bytes just before the samples. It
    // claims 13 bytes where 12 follow, one too many.
    dataTooLong.replace(dataTooLong.size() - samples.size() - 4, 4, Le32(13));
    std::string hugeChunk = RiffWave({{"junk", "x"}, {"fmt ", fmt}, {"data", samples}});
    // The first chunk starts after the 12-byte RIFF header and its size follows a 4-byte id, hence
    // offset 16. The size is odd, and rounding it up to even would wrap to 0 in 32 bits.
    hugeChunk.replace(16, 4, Le32(0xFFFFFFFF));
    std::string loopChunk = RiffWave({{"junk", "xx"}, {"fmt ", fmt}, {"data", samples}});
    loopChunk.replace(16, 4, Le32(0xFFFFFFF8));  // 8 + size wraps to the same chunk in 32 bits
    // Rows with result 1 differ in layout but hold the same format and 12 sample bytes, so one set
    // of checks serves them. In the fmt chunk blockAlign ends at byte 14: a 14-byte chunk is
    // enough, while a 12-byte one lacks that field and fails.
    const struct {
        const char* name;
        std::string data;
        int result;
        uint32_t sampleSize;
    } cases[] = {
        {"plain", good, 1, 12},
        {"data before fmt", RiffWave({{"data", samples}, {"fmt ", fmt}}), 1, 12},
        {"odd LIST between", RiffWave({{"fmt ", fmt}, {"LIST", "abc"}, {"data", samples}}), 1, 12},
        {"14-byte fmt", RiffWave({{"fmt ", fmt.substr(0, 14)}, {"data", samples}}), 1, 12},
        {"12-byte fmt", RiffWave({{"fmt ", fmt.substr(0, 12)}, {"data", samples}}), 0, 0},
        {"no data", RiffWave({{"fmt ", fmt}}), 0, 0},
        {"no fmt", RiffWave({{"data", samples}}), 0, 0},
        {"not RIFF", "RIFX" + good.substr(4), 0, 0},
        {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12), 0, 0},
        {"too short", "RIFF", 0, 0},
        {"RIFF size past the data", riffTooLong, 1, 12},
        {"data chunk past the end", dataTooLong, 0, 0},
        {"truncated file", good.substr(0, good.size() - 3), 0, 0},
        {"huge chunk size", hugeChunk, 0, 0},
        {"wrapping chunk size", loopChunk, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        debug_.lines.clear();
        host::WaveFormat format;
        const uint8_t* found = nullptr;
        // Starts at a value no row expects, so the 0 required after a failure has to be written by
        // ParseWave.
        uint32_t size = 99;
        EXPECT_EQ(ParseWave(Bytes(c.data), static_cast<uint32_t>(c.data.size()), &format, &found, &size), c.result);
        EXPECT_EQ(size, c.sampleSize);
        if (c.result) {
            EXPECT_EQ(format.formatTag, 1);
            EXPECT_EQ(format.channels, 2);
            EXPECT_EQ(format.samplesPerSec, 22050u);
            EXPECT_EQ(format.blockAlign, 4);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(std::memcmp(found, samples.data(), samples.size()), 0);
            EXPECT_TRUE(debug_.lines.empty());
        } else {
            EXPECT_EQ(found, nullptr);
            EXPECT_EQ(debug_.All(), "Could not parse wave resource!\n");
        }
    }
}

// A null output pointer means that its chunk is not required: a file without data passes when just
// the format is asked for, and a file without fmt passes when just the size is.
TEST_F(SoundTest, ParseWaveLooksOnlyForWhatIsWanted) {
    const std::string onlyFormat = RiffWave({{"fmt ", FmtChunk(1, 11025, 8)}});
    host::WaveFormat format;
    EXPECT_EQ(ParseWave(Bytes(onlyFormat), static_cast<uint32_t>(onlyFormat.size()), &format, nullptr, nullptr), 1);
    EXPECT_EQ(format.samplesPerSec, 11025u);
    const std::string onlyData = RiffWave({{"data", "abcd"}});
    uint32_t size = 0;
    EXPECT_EQ(ParseWave(Bytes(onlyData), static_cast<uint32_t>(onlyData.size()), nullptr, nullptr, &size), 1);
    EXPECT_EQ(size, 4u);
}

TEST_F(SoundTest, LoadSoundSlotMakesAFilledStaticBuffer) {
    ASSERT_EQ(Start(Params()), 0);
    const std::string wav = soundgen::MakeWave(1, 22050, 16, 500);
    LoadSoundSlot(0, wav.data(), static_cast<uint32_t>(wav.size()));
    SoundSlot* slot = GetSoundSlot(0);
    ASSERT_NE(slot->buffer, nullptr);
    EXPECT_EQ(slot->size, wav.size());
    // 500 mono frames of 2 bytes make 1000. The buffer holds the samples alone, whereas slot->size
    // counts the headers too.
    EXPECT_EQ(slot->buffer->Size(), 1000u);
    EXPECT_EQ(slot->buffer->Caps() & host::audio::CapsStatic, host::audio::CapsStatic);
    // Static sounds are loaded but nothing plays them: the output stays silent.
    EXPECT_EQ(device_->Pull(10), std::vector<int16_t>(20, 0));
    const std::string other = soundgen::MakeWave(2, 11025, 8, 300);
    LoadSoundSlot(0, other.data(), static_cast<uint32_t>(other.size()));
    // Loading into an occupied slot replaces its buffer; a count of 2 would mean that the first
    // one leaked. The new size is 300 frames of 2 channels at 1 byte, 600.
    EXPECT_EQ(device_->Mixer().BufferCount(), 1u);
    EXPECT_EQ(slot->buffer->Size(), 600u);
    EXPECT_EQ(slot->size, other.size());
}

TEST_F(SoundTest, AWaveThatCannotBeParsedKeepsItsCopyWithoutBuffer) {
    ASSERT_EQ(Start(Params()), 0);
    const std::string bad = "RIFF\x04\0\0\0WAVEjunk";
    LoadSoundSlot(1, bad.data(), static_cast<uint32_t>(bad.size()));
    // The buffer can be null while the size is set, so code that uses a slot must test the buffer
    // itself.
    EXPECT_EQ(GetSoundSlot(1)->buffer, nullptr);
    EXPECT_EQ(GetSoundSlot(1)->size, bad.size());
    EXPECT_EQ(debug_.All(), "Could not parse wave resource!\n");
    LoadSoundSlot(200, bad.data(), static_cast<uint32_t>(bad.size()));  // no such slot: nothing happens
}

TEST_F(SoundTest, WithoutSoundTheSlotKeepsTheCopy) {
    SoundParams p = Params();
    p.enabled = 0;
    ASSERT_EQ(Start(p), 0);
    const std::string wav = soundgen::MakeWave(1, 22050, 16, 50);
    LoadSoundSlot(0, wav.data(), static_cast<uint32_t>(wav.size()));
    EXPECT_EQ(GetSoundSlot(0)->buffer, nullptr);
    EXPECT_EQ(GetSoundSlot(0)->size, wav.size());
    // With sound off there is no buffer to free, but the slot must still go back to size 0.
    FreeSoundSlot(0);
    EXPECT_EQ(GetSoundSlot(0)->size, 0u);
}

TEST_F(SoundTest, FillSoundBufferRefusesNothingToFill) {
    ASSERT_EQ(Start(Params()), 0);
    const uint8_t s[4] = {1, 2, 3, 4};
    EXPECT_EQ(FillSoundBuffer(nullptr, s, 4), 0);
    EXPECT_EQ(debug_.All(), "Could not fill sound buffer!\n");
}

TEST_F(SoundTest, LostStaticBuffersAreRefilledByTheServicePass) {
    ASSERT_EQ(Start(Params()), 0);
    const std::string wav = soundgen::MakeWave(2, 22050, 16, 100);
    LoadSoundSlot(5, wav.data(), static_cast<uint32_t>(wav.size()));
    host::AudioBuffer* b = GetSoundSlot(5)->buffer;
    ASSERT_NE(b, nullptr);
    device_->Mixer().LoseBuffers();
    SoundServicePass();
    uint32_t status = 0;
    b->GetStatus(&status);
    EXPECT_EQ(status & host::audio::StatusBufferLost, 0u);
    // Played, the buffer gives the file's samples again.
    ASSERT_EQ(b->Play(false), 0);
    const auto out = device_->Pull(100);
    // 100 stereo frames of 4 bytes are the last 400 bytes of the file. The file's rate equals the
    // output's, so no resampling alters them and they can be compared byte for byte.
    EXPECT_EQ(std::memcmp(out.data(), wav.data() + wav.size() - 400, 400), 0);
}

TEST_F(SoundTest, LostStreamBuffersAreRestoredAndPlayOn) {
    ASSERT_EQ(Start(Params()), 0);
    // Six segments leave plenty to play, so the channel cannot have ended merely by running out
    // before the last check.
    const std::string path = WriteOgg("lost.ogg", 2, kRate, 6 * kSegmentFrames);
    ASSERT_EQ(PlayStream(nullptr, path.c_str(), 0, 0, 4096, 0, 0), 0);
    device_->Mixer().LoseBuffers();
    SoundServicePass();
    uint32_t status = 0;
    GetChannel(0)->buffer->GetStatus(&status);
    EXPECT_EQ(status & host::audio::StatusBufferLost, 0u);
    EXPECT_EQ(IsChannelPlaying(0), 1);
}

TEST_F(SoundTest, TheRestorePassDropsDuplicatesThatNoLongerPlay) {
    ASSERT_EQ(Start(Params()), 0);
    host::AudioMixer& mixer = device_->Mixer();
    host::AudioBuffer* made[3] = {};
    for (auto& b : made) ASSERT_EQ(mixer.CreateBuffer(host::MakePcmFormat(2, kRate, 16), 4000, 0, &b), 0);
    mixer.LoseBuffers();
    made[0]->Restore();
    made[0]->Play(true);  // plays: kept
    made[1]->Restore();   // stopped: dropped
    // made[2] stays lost: dropped
    host::AudioBuffer** duplicates = GetDuplicateSlots();
    duplicates[3] = made[0];
    duplicates[7] = made[1];
    duplicates[31] = made[2];
    SoundServicePass();
    EXPECT_EQ(duplicates[3], made[0]);
    EXPECT_EQ(duplicates[7], nullptr);
    EXPECT_EQ(duplicates[31], nullptr);
    // Clearing the table entries is not enough: the two dropped buffers must also be gone from the
    // mixer.
    EXPECT_EQ(mixer.BufferCount(), 1u);
    // The entry is cleared before the release, so the table is not left pointing at a buffer the
    // test has given up.
    duplicates[3] = nullptr;
    made[0]->Release();
}
