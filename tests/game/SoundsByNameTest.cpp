/*
 * Checks which sounds the by-name calls start and stop, read back as text lines giving channel,
 * path, loop or once, and attenuation. The fixture fills an archive with short sounds; each case
 * sets Settings, SkipState or InputState as it needs, makes its calls, and has the lines heard
 * compared with those built by Start. Music, voices and effects differ in how they treat repeats,
 * skipping and switched-off settings. The later tests look at the names kept per channel and at a
 * directory used in place of the archive.
 */
#include <gtest/gtest.h>

#include <functional>

#include "GameWorld.h"
#include "main/state/DataSources.h"
#include "main/state/GameSettings.h"
#include "script/GameScreen.h"
#include "script/SoundsByName.h"
#include "sound/SoundSystem.h"
#include "tools/soundgen/SoundGen.h"

using namespace game_test;

namespace {

using Lines = std::vector<std::string>;

// One recording serves for all names, since the checks compare paths and not contents.
std::string Ogg() {
    return soundgen::MakeOggVorbis(2, 22050, 2205);
}

// Names alike in their first 19 characters (a packed name has at most 20).
const std::string kLongA = "ABCDEFGHIJKLMNOPQRS/1";
// The two differ only in the last character. A comparison that stopped after 19 would take the
// second for the music already playing and not start it.
const std::string kLongB = "ABCDEFGHIJKLMNOPQRS/2";

class SoundsByNameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseSoundArchive({{"bgm/THEME.ogg", Ogg()},
                         {"bgm/OTHER.ogg", Ogg()},
                         {"bgm/" + kLongA + ".ogg", Ogg()},
                         {"bgm/" + kLongB + ".ogg", Ogg()},
                         {"voice/V001.ogg", Ogg()},
                         {"voice/V002.ogg", Ogg()},
                         {"se/DOOR.ogg", Ogg()}});
    }
};

// Attenuation of each volume at full and at half setting: music and effects
// play at a tenth of their level.
const int32_t kBgmFull = LevelToAttenuation(25);
// A volume of 100 gives level 255 and 50 gives 127; a tenth of each, rounded down, is the 25 and
// 12 used for music and effects.
const int32_t kVoiceFull = LevelToAttenuation(255);
const int32_t kVoiceHalf = LevelToAttenuation(127);
const int32_t kSeHalf = LevelToAttenuation(12);

std::string Start(int channel, const std::string& path, bool loop, int32_t attenuation) {
    return "start " + std::to_string(channel) + " " + path + (loop ? " loop " : " once ") + std::to_string(attenuation);
}

TEST_F(SoundsByNameTest, EachRequestStartsAndStopsWhatTheSettingsAndTheReaderSay) {
    struct Case {
        const char* what;
        std::function<void()> calls;
        Lines expected;
    };
    const Case cases[] = {
        {"music loops on channel 0 at a tenth of its volume",
         [] { PlayBgmOrVoice(0, "THEME", 0); },
         {Start(0, "bgm/THEME.ogg", true, kBgmFull)}},
        {"music asked again, in another case, keeps playing",
         [] {
             // Music names are compared without regard to case, so neither later call stops or
             // restarts the track.
             PlayBgmOrVoice(0, "THEME", 0);
             PlayBgmOrVoice(0, "theme", 0);
             PlayMusic(0, "Theme", 1);
         },
         {Start(0, "bgm/THEME.ogg", true, kBgmFull)}},
        {"other music stops the first",
         [] {
             PlayBgmOrVoice(0, "THEME", 0);
             PlayBgmOrVoice(0, "OTHER", 0);
         },
         {Start(0, "bgm/THEME.ogg", true, kBgmFull), "stop 0", Start(0, "bgm/OTHER.ogg", true, kBgmFull)}},
        {"names alike in their first 19 characters are two sounds",
         [] {
             PlayBgmOrVoice(0, kLongA.c_str(), 0);
             PlayBgmOrVoice(0, kLongB.c_str(), 0);
         },
         {Start(0, "bgm/" + kLongA + ".ogg", true, kBgmFull), "stop 0",
          Start(0, "bgm/" + kLongB + ".ogg", true, kBgmFull)}},
        {"music switched off still starts, silent",
         [] {
             // Switched-off music still starts, at -10000, unlike a switched-off voice, which does
             // not start at all.
             Settings.EnableBgm = 0;
             PlayBgmOrVoice(0, "THEME", 0);
         },
         {Start(0, "bgm/THEME.ogg", true, -10000)}},
        {"a voice plays once on channel 3 at its full level",
         [] { PlayBgmOrVoice(3, "V001", 0); },
         {Start(3, "voice/V001.ogg", false, kVoiceFull)}},
        {"a voice at half volume",
         [] {
             Settings.VoiceVolume = 50;
             PlayBgmOrVoice(3, "V001", 0);
         },
         {Start(3, "voice/V001.ogg", false, kVoiceHalf)}},
        {"a voice in skip mode only stops the one before",
         [] {
             PlayBgmOrVoice(3, "V001", 0);
             // Set between the two calls, so the first voice starts; the second call still stops
             // it, though its own voice is skipped.
             SkipState = SkipByButton;
             PlayBgmOrVoice(3, "V002", 0);
         },
         {Start(3, "voice/V001.ogg", false, kVoiceFull), "stop 3"}},
        {"a voice while Shift is held only stops the one before",
         [] {
             PlayBgmOrVoice(3, "V001", 0);
             InputState.Held = InputBit::RightShift;
             PlayBgmOrVoice(3, "V002", 0);
         },
         {Start(3, "voice/V001.ogg", false, kVoiceFull), "stop 3"}},
        {"a voice while the right button is held does not start",
         [] {
             // Nothing is playing yet, so not even a stop line is expected.
             InputState.Held = InputBit::MouseRight;
             PlayBgmOrVoice(3, "V002", 0);
         },
         {}},
        {"a forced voice plays in skip mode",
         [] {
             SkipState = SkipByShift;
             PlayBgmOrVoice(3, "V002", 1);
         },
         {Start(3, "voice/V002.ogg", false, kVoiceFull)}},
        {"the same voice asked again starts again",
         [] {
             // Unlike music, a voice asked for again is stopped and played from the start.
             PlayBgmOrVoice(3, "V001", 0);
             PlayBgmOrVoice(3, "V001", 0);
         },
         {Start(3, "voice/V001.ogg", false, kVoiceFull), "stop 3", Start(3, "voice/V001.ogg", false, kVoiceFull)}},
        {"voices switched off only stop",
         [] {
             PlayBgmOrVoice(3, "V001", 0);
             // The setting outranks the force argument: the 1 below would get V002 past skip mode,
             // but not past this.
             Settings.EnableVoice = 0;
             PlayBgmOrVoice(3, "V002", 1);
         },
         {Start(3, "voice/V001.ogg", false, kVoiceFull), "stop 3"}},
        {"an effect always starts again, looping or once",
         [] {
             Settings.SeVolume = 50;
             // The last argument chooses looping. The third call uses channel 2, so it leaves the
             // sound on channel 1 alone.
             PlaySe(1, "DOOR", 1);
             PlaySe(1, "DOOR", 0);
             PlaySe(2, "DOOR", 0);
         },
         {Start(1, "se/DOOR.ogg", true, kSeHalf), "stop 1", Start(1, "se/DOOR.ogg", false, kSeHalf),
          Start(2, "se/DOOR.ogg", false, kSeHalf)}},
        {"effects switched off start silent",
         [] {
             Settings.EnableSe = 0;
             PlaySe(2, "DOOR", 0);
         },
         {Start(2, "se/DOOR.ogg", false, -10000)}},
        {"a missing sound is silent",
         [] {
             PlayBgmOrVoice(0, "NOSUCH", 0);
             PlaySe(1, "NOSUCH", 0);
         },
         {}},
    };
    for (const Case& c : cases) {
        // Stopping a channel may itself add a line, so heard is cleared after this, just before
        // the calls.
        for (int channel = 0; channel < kChannelCount; ++channel) StopChannel(channel);
        for (std::string& name : PlayingSoundNames) name.clear();
        Settings.EnableBgm = Settings.EnableVoice = Settings.EnableSe = 1;
        Settings.BgmVolume = Settings.VoiceVolume = Settings.SeVolume = 100;
        SkipState = SkipOff;
        InputState = InputStateWords{};
        heard.clear();
        c.calls();
        EXPECT_EQ(SoundLines(), c.expected) << c.what;
    }
}

TEST_F(SoundsByNameTest, TheNameStartedIsKeptPerChannel) {
    PlayBgmOrVoice(0, "THEME", 0);
    PlayBgmOrVoice(3, "V001", 0);
    EXPECT_EQ(PlayingSoundNames[0], "THEME");
    EXPECT_EQ(PlayingSoundNames[3], "V001");
    PlaySe(1, "DOOR", 0);
    EXPECT_EQ(PlayingSoundNames[1], "") << "effects do not keep theirs";
    // PlayOggStream gives back the channel on success and -1 for a missing file or a null source.
    // The name is passed without its .ogg.
    EXPECT_EQ(PlayOggStream(SoundSource, "bgm/OTHER", 2, 0, 4096, 0, 0), 2);
    EXPECT_EQ(PlayOggStream(SoundSource, "bgm/NOSUCH", 1, 0, 4096, 0, 0), -1);
    EXPECT_EQ(PlayOggStream(nullptr, "bgm/OTHER", 1, 0, 4096, 0, 0), -1);
}

TEST_F(SoundsByNameTest, ADirectorySourceFindsNamesInAnyCaseAndNothingOutsideIt) {
    UseSoundDirectory("script/sound", {{"Bgm/Theme.ogg", Ogg()}, {"se/door.OGG", Ogg()}});
    // These files really exist, so a refusal comes from where they lie and not from their absence:
    // from script/sound, se/../../outside leads to script/outside.ogg.
    testing_support::WriteFile(dir.File("script/outside.ogg"), Ogg());
    testing_support::WriteFile(dir.File("outside.ogg"), Ogg());
    PlayBgmOrVoice(0, "THEME", 0);
    PlaySe(1, "DOOR", 0);
    PlaySe(2, "../outside", 0);
    PlaySe(2, "../../outside", 0);
    EXPECT_EQ(PlayOggStream(SoundSource, "../outside", 2, 0, 4096, 0, 0), -1);
    // The lines show the name as asked for, not as spelled on disk. The effect shares kBgmFull,
    // since both play at level 25.
    EXPECT_EQ(SoundLines(),
              (Lines{Start(0, "bgm/THEME.ogg", true, kBgmFull), Start(1, "se/DOOR.ogg", false, kBgmFull)}));
}

}  // namespace
