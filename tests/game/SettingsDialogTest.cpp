// The system, sound and hero-name dialogs, driven through the scripted view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "DialogWorld.h"
#include "foundation/Cp932.h"
#include "main/state/GameSettings.h"
#include "main/state/MenuCommand.h"
#include "main/state/ShellState.h"
#include "platform/DirectDrawManager.h"
#include "platform/Window.h"
#include "script/GameMessageWindow.h"
#include "script/GameScreen.h"
#include "script/GuiScriptState.h"
#include "script/MessageSpeed.h"
#include "script/SceneEntry.h"
#include "script/SettingsDialogs.h"
#include "script/SoundsByName.h"
#include "script/SystemData.h"
#include "sound/SoundSystem.h"
#include "tools/soundgen/SoundGen.h"

using namespace game_test;

namespace {

using Lines = std::vector<std::string>;

std::string Ogg() {
    return soundgen::MakeOggVorbis(2, 22050, 2205);
}

// Expected volumes go through the same conversion as the game's own, so the tests fix which level
// reaches a channel and not the shape of the attenuation curve.
int32_t A(int32_t level) {
    return LevelToAttenuation(level);
}
std::string Volume(int channel, int32_t attenuation) {
    return "volume " + std::to_string(channel) + " " + std::to_string(attenuation);
}
// The word "once" is fixed, so this can only describe a sound started without looping, which is
// what the dialog's two test buttons are expected to start.
std::string Start(int channel, const std::string& path, int32_t attenuation) {
    return "start " + std::to_string(channel) + " " + path + " once " + std::to_string(attenuation);
}

// Levels at the fixture's volumes of 100: music and effects at a tenth.
const int32_t kMusicFull = A(25);
const int32_t kVoiceFull = A(255);
// Expected both for a volume of 0 and for a channel whose switch is off, so a sound line alone
// cannot tell the two apart. The cases check the settings for that.
constexpr int32_t kSilent = -10000;

// Takes the commands sent to the main window.
class CommandWindow : public Window {
public:
    // For the life of this object MainHwnd names it. Make it before the dialog opens, or the
    // dialog's commands go to whatever window was there before.
    CommandWindow() {
        hwnd = 77;
        kept = MainHwnd;
        MainHwnd = hwnd;
    }
    ~CommandWindow() override {
        MainHwnd = kept;
        hwnd = 0;  // no native window to take down
    }
    // Only the command number is kept, in order of arrival. Other messages are swallowed, so a
    // test can compare the whole list exactly.
    intptr_t HandleMessage(uint32_t message, uint64_t wParam, int64_t) override {
        if (message == host::MsgCommand) commands.push_back(static_cast<int>(wParam));
        return 0;
    }
    std::vector<int> commands;
    // The main window to put back. Nested objects must go in reverse order of creation, or a stale
    // id is restored.
    host::WindowId kept;
};

// Fixture for all three dialogs. A test queues event strings, opens a dialog that runs through
// them, then compares the controls, the sound lines and the globals. A queue that runs out closes
// the dialog as Esc does, with result -1.
class SettingsDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // THEME, V001 and LOOP are what PlayAll starts by bare name, the channel's kind supplying
        // the folder. V_TEST and INS02 are what the dialog's own test buttons play.
        UseSoundArchive({{"bgm/THEME.ogg", Ogg()},
                         {"voice/V001.ogg", Ogg()},
                         {"voice/V_TEST.ogg", Ogg()},
                         {"se/LOOP.ogg", Ogg()},
                         {"se/INS02.ogg", Ogg()}});
        keptFonts_ = FontNames;
        // Two of the names share their first characters, so a search by beginning has to look past
        // the common part to tell them apart.
        FontNames = {"IPAGothic", "ＭＳ 明朝", "ＭＳ ゴシック"};
        cp932::CopyBounded(Settings.FontName, sizeof Settings.FontName, "ＭＳ 明朝");
        ResetSystemData();
        // Taken last, so that the copy Fresh puts back includes the font name set above. Whatever
        // a derived fixture sets after this call is not in it.
        fresh_ = Settings;
    }
    void TearDown() override {
        FontNames = keptFonts_;
        // The main volume test leaves the master level changed. A fixed value here keeps that from
        // reaching the next test.
        SetMasterVolume(0);
        DialogTest::TearDown();
    }

    // The settings of the start, and something playing on every channel;
    // what was heard so far is forgotten.
    void Fresh() {
        Settings = fresh_;
        // The effect test button picks its channel by the kind of this entry, so a looping kind
        // left by one case would move the next case's sound to the other channel.
        SceneSe1 = SceneEntry{};
        PlayAll();
    }
    // Called alone by a test that has set its own volumes, since Fresh would put the starting ones
    // back. The log is cleared at the end, so expected lists begin with what the dialog itself
    // does.
    void PlayAll() {
        PlayBgmOrVoice(kMusicChannel, "THEME", 1);
        PlaySe(kEffectChannel1, "LOOP", 1);
        PlaySe(kEffectChannel2, "LOOP", 1);
        PlayBgmOrVoice(kVoiceChannel, "V001", 1);
        heard.clear();
    }

    // The levels a cancel puts back at the fixture's volumes.
    static Lines Restored() {
        // The order matters, because lists are compared line by line: music, voice, then both
        // effect channels. Callers also rely on music being at index 0.
        return {Volume(0, kMusicFull), Volume(3, kVoiceFull), Volume(1, kMusicFull), Volume(2, kMusicFull)};
    }

private:
    std::vector<std::string> keptFonts_;
    GameSettings fresh_{};
};

// --- Sound settings --------------------------------------------------------

TEST_F(SettingsDialogTest, TheSoundDialogOpensWithTheSwitchesAndVolumes) {
    // Each volume gets a different number, and only one switch is off, so a slider or button tied
    // to the wrong setting shows up.
    Settings.EnableBgm = 0;
    Settings.MainVolume = 80;
    Settings.BgmVolume = 60;
    Settings.VoiceVolume = 40;
    Settings.SeVolume = 20;
    ShowSoundSettingsDialog();
    const auto& d = Last(kSoundSettingsDialog);
    EXPECT_EQ(d.caption, "サウンド設定");
    // The buttons come in on/off pairs: 1046 and 1047 for the voice, 1048 and 1049 for music, 1050
    // and 1051 for effects. With music off, 1049 is the checked one of its pair.
    for (auto [id, checked] :
         {std::pair{1046, true}, {1047, false}, {1048, false}, {1049, true}, {1050, true}, {1051, false}})
        EXPECT_EQ(Control(kSoundSettingsDialog, id).checked, checked) << id;
    // From 1052 on the sliders are main, music, voice and effects. Here the position is the volume
    // itself, unlike the colour sliders of the system dialog, which run the other way.
    for (auto [id, position] : {std::pair{1052, 80}, {1053, 60}, {1054, 40}, {1055, 20}}) {
        const auto& c = Control(kSoundSettingsDialog, id);
        EXPECT_EQ(c.position, position) << id;
        EXPECT_EQ(c.min, 0);
        EXPECT_EQ(c.max, 100);
        EXPECT_EQ(c.page, 10);
    }
}

// Each slider is heard at once on its channels, and OK keeps it; a channel
// whose switch is off stays silent.
TEST_F(SettingsDialogTest, AVolumeIsHeardAtOnceAndKeptByOk) {
    struct Case {
        const char* what;
        std::function<void()> before;
        Lines events;
        Lines heard;
        std::function<bool()> kept;
    };
    // A slider sends its level when moved, and OK sends it again if the volume changed, hence the
    // doubled lines. The step at the bottom changes nothing, so only the slider's line remains. A
    // switch acts on OK only: with music switched off in the dialog, the drag still sounds at
    // A(12), then OK sends silence once for the volume and once for the switch. Music at 50 gives
    // 255 * 50 / 100 = 127, and a tenth of that is 12; effects at 90 give 229 and 22.
    const Case cases[] = {
        {"music slider dragged",
         [] {},
         {"1053 value 50", "1 press"},
         {Volume(0, A(12)), Volume(0, A(12))},
         [] { return Settings.BgmVolume == 50 && Settings.MainVolume == 100; }},
        {"Home on the voice slider: that volume only",
         [] {},
         {"1054 key HOME", "1 press"},
         {Volume(3, kSilent), Volume(3, kSilent)},
         [] {
             // The other volumes are compared too, since a key handled by the wrong slider could
             // still produce the expected voice lines.
             return Settings.VoiceVolume == 0 && Settings.MainVolume == 100 && Settings.BgmVolume == 100 &&
                    Settings.SeVolume == 100;
         }},
        {"Page Up on the effect slider: both effect channels",
         [] {},
         {"1055 key PRIOR", "1 press"},
         {Volume(1, A(22)), Volume(2, A(22)), Volume(1, A(22)), Volume(2, A(22))},
         [] { return Settings.SeVolume == 90; }},
        {"a page short of the top goes to the top",
         [] { Settings.VoiceVolume = 95; },
         {"1054 key NEXT", "1 press"},
         {Volume(3, kVoiceFull), Volume(3, kVoiceFull)},
         [] { return Settings.VoiceVolume == 100; }},
        {"a step past the bottom stays there",
         [] { Settings.BgmVolume = 0; },
         {"1053 key LEFT", "1 press"},
         {Volume(0, kSilent)},
         [] { return Settings.BgmVolume == 0; }},
        {"music switched off: moving its volume stays silent",
         [] { Settings.EnableBgm = 0; },
         {"1053 value 50", "1 press"},
         {Volume(0, kSilent), Volume(0, kSilent)},
         [] { return Settings.BgmVolume == 50 && Settings.EnableBgm == 0; }},
        {"music switched off in the dialog while its volume moves",
         [] {},
         {"1049 check 1", "1053 value 50", "1 press"},
         {Volume(0, A(12)), Volume(0, kSilent), Volume(0, kSilent)},
         [] { return Settings.BgmVolume == 50 && Settings.EnableBgm == 0; }},
        {"the voice switched on again",
         [] { Settings.EnableVoice = 0; },
         {"1046 check 1", "1 press"},
         {Volume(3, kVoiceFull)},
         [] { return Settings.EnableVoice == 1; }},
        {"effects switched off",
         [] {},
         {"1051 press", "1 press"},
         {Volume(1, kSilent), Volume(2, kSilent)},
         [] { return Settings.EnableSe == 0 && Settings.EnableBgm == 1 && Settings.EnableVoice == 1; }},
    };
    for (const Case& c : cases) {
        Fresh();
        c.before();
        // Events have to be queued before the dialog opens, because the call returns only once the
        // dialog has closed.
        Queue(c.events);
        ShowSoundSettingsDialog();
        EXPECT_EQ(Last(kSoundSettingsDialog).result, 1) << c.what;
        EXPECT_EQ(SoundLines(), c.heard) << c.what;
        EXPECT_TRUE(c.kept()) << c.what;
    }
}

TEST_F(SettingsDialogTest, TheMasterVolumeIsHeardAtOnceAndTakenBackByCancel) {
    Queue({"1052 value 40", "1 press"});
    ShowSoundSettingsDialog();
    // A main volume of 40 is level 255 * 40 / 100 = 102.
    EXPECT_EQ(MasterAttenuation(), A(102));
    EXPECT_EQ(Settings.MainVolume, 40);

    Queue({"1052 value 10"});  // then Esc
    ShowSoundSettingsDialog();
    EXPECT_EQ(Last(kSoundSettingsDialog).result, -1);
    // Cancel returns to the 40 accepted by the first dialog, not to the fixture's 100, so the
    // level to restore comes from the settings at the time of opening.
    EXPECT_EQ(MasterAttenuation(), A(102));
    EXPECT_EQ(Settings.MainVolume, 40);
}

// Cancel puts every level back as the unchanged settings give it, a
// switched-off channel silent.
TEST_F(SettingsDialogTest, CancelTakesBackWhatTheSlidersChanged) {
    struct Case {
        const char* what;
        std::function<void()> before;
        Lines events;
        Lines heard;
    };
    Lines musicOff = Restored();
    // Index 0 is the music line in Restored. The other three channels still return to their normal
    // levels.
    musicOff[0] = Volume(0, kSilent);
    const Case cases[] = {
        {"music slider then Esc",
         [] {},
         {"1053 value 50"},
         [] {
             // One line from the drag, then all four channels, although only music was touched:
             // cancel does not work out which levels changed.
             Lines l = {Volume(0, A(12))};
             for (const auto& r : Restored()) l.push_back(r);
             return l;
         }()},
        {"the cancel button",
         [] {},
         {"1055 value 0", "2 press"},
         [] {
             Lines l = {Volume(1, kSilent), Volume(2, kSilent)};
             for (const auto& r : Restored()) l.push_back(r);
             return l;
         }()},
        {"music off: silent before and after",
         [] { Settings.EnableBgm = 0; },
         {"1053 value 30"},
         [&] {
             // The drag to 30 is silent because the switch is off, and the restore must not bring
             // the music back either.
             Lines l = {Volume(0, kSilent)};
             for (const auto& r : musicOff) l.push_back(r);
             return l;
         }()},
    };
    for (const Case& c : cases) {
        Fresh();
        c.before();
        // Copied after the case's own preparation, so that only changes made by the dialog count
        // as a difference.
        const GameSettings before = Settings;
        Queue(c.events);
        ShowSoundSettingsDialog();
        EXPECT_EQ(Last(kSoundSettingsDialog).result, -1) << c.what;
        EXPECT_EQ(SoundLines(), c.heard) << c.what;
        // The whole structure is compared, so a setting unrelated to the sliders that cancel
        // disturbed would fail as well.
        EXPECT_EQ(std::memcmp(&Settings, &before, sizeof before), 0) << c.what;
    }
}

TEST_F(SettingsDialogTest, TheTestSoundsPlayAtTheDialogsLevels) {
    struct Case {
        const char* what;
        std::function<void()> before;
        Lines events;
        Lines heard;
    };
    // A test sound starts at the full level of its kind, and a volume line then brings it to the
    // slider's level: the voice at 50 starts at A(255) and drops to A(127). A further line at the
    // end comes from OK, and only where a slider was moved. In the looping case the effect goes to
    // channel 2, so the loop on channel 1 is not cut off.
    const Case cases[] = {
        {"the voice test at the voice slider's level",
         [] {},
         {"1054 value 50", "1056 press", "1 press"},
         {Volume(3, A(127)), "stop 3", Start(3, "voice/V_TEST.ogg", kVoiceFull), Volume(3, A(127)), Volume(3, A(127))}},
        {"the voice test with the voice switched off",
         [this] {
             // With the channel already stopped, no "stop 3" line is expected before the start.
             // Stopping it may itself be logged, so the log is cleared again.
             Settings.EnableVoice = 0;
             StopChannel(kVoiceChannel);
             heard.clear();
         },
         {"1056 press", "1 press"},
         {Start(3, "voice/V_TEST.ogg", kVoiceFull), Volume(3, kVoiceFull)}},
        {"the effect test on channel 2 while a loop plays on channel 1",
         [] { SceneSe1.kind = EffectLooping; },
         {"1057 press", "1 press"},
         {"stop 2", Start(2, "se/INS02.ogg", kMusicFull), Volume(2, kMusicFull)}},
        {"the effect test on channel 1 otherwise",
         [] { SceneSe1.kind = EffectOnce; },
         {"1055 value 50", "1057 press", "1 press"},
         {Volume(1, A(12)), Volume(2, A(12)), "stop 1", Start(1, "se/INS02.ogg", kMusicFull), Volume(1, A(12)),
          Volume(1, A(12)), Volume(2, A(12))}},
    };
    for (const Case& c : cases) {
        Fresh();
        c.before();
        // The voice test is heard even with the voice switched off, so the stored switch is
        // checked to have come through unchanged.
        const uint8_t switchBefore = Settings.EnableVoice;
        Queue(c.events);
        ShowSoundSettingsDialog();
        EXPECT_EQ(SoundLines(), c.heard) << c.what;
        EXPECT_EQ(Settings.EnableVoice, switchBefore) << c.what << ": the switch is the player's";
    }
}

TEST_F(SettingsDialogTest, TheSwitchesSetTheChannelLevels) {
    struct Case {
        void (*apply)(int on);
        int on;
        Lines heard;
    };
    Settings.BgmVolume = 50;
    Settings.VoiceVolume = 50;
    Settings.SeVolume = 50;
    // On gives the level of the stored volume, off gives silence. At 50 the voice is at 127 and
    // music and effects at 12; the effect switch acts on both of its channels.
    const Case cases[] = {
        {ApplyBgmEnabled, 1, {Volume(0, A(12))}},
        {ApplyBgmEnabled, 0, {Volume(0, kSilent)}},
        {ApplyVoiceEnabled, 1, {Volume(3, A(127))}},
        {ApplyVoiceEnabled, 0, {Volume(3, kSilent)}},
        {ApplySeEnabled, 1, {Volume(1, A(12)), Volume(2, A(12))}},
        {ApplySeEnabled, 0, {Volume(1, kSilent), Volume(2, kSilent)}},
    };
    // PlayAll and not Fresh, which would undo the volumes of 50 set above.
    PlayAll();
    for (const Case& c : cases) {
        heard.clear();
        c.apply(c.on);
        EXPECT_EQ(SoundLines(), c.heard);
    }
}

// --- System settings -------------------------------------------------------

class SystemSettingsTest : public SettingsDialogTest {
protected:
    // These values come after the base fixture has taken its copy, so a call to Fresh would lose
    // them. The font name is deliberately only the beginning of an offered one.
    void SetUp() override {
        SettingsDialogTest::SetUp();
        Settings.FullScreen = 1;
        Settings.DisplaySpeed = 0;
        Settings.TextSkip1 = 1;
        Settings.TextSkip2 = 0;
        cp932::CopyBounded(Settings.FontName, sizeof Settings.FontName, "ＭＳ ゴ");
    }
    // Samples the middle of the preview picture. An absent picture gives 0, which cannot be
    // mistaken for a shown colour, as those have 0xFF in the top byte.
    uint32_t Preview() const {
        const auto& p = Control(kSystemSettingsDialog, 1045).picture;
        return p.Empty() ? 0 : p.At(p.Width() / 2, p.Height() / 2);
    }
};

TEST_F(SystemSettingsTest, TheDialogOpensWithTheSettings) {
    ShowSystemSettingsDialog();
    const auto& d = Last(kSystemSettingsDialog);
    EXPECT_EQ(d.caption, "システム設定");
    EXPECT_EQ(d.result, -1);
    // 1028 is windowed and 1029 full screen, 1030 and 1031 are display speeds 0 and 1, and 1043
    // and 1044 are the two independent text skip boxes.
    for (auto [id, checked] :
         {std::pair{1028, false}, {1029, true}, {1030, true}, {1031, false}, {1043, true}, {1044, false}})
        EXPECT_EQ(Control(kSystemSettingsDialog, id).checked, checked) << id;
    // The top of a slider is the highest value: 255 - value.
    const int positions[4] = {255 - 0x20, 255 - 0x40, 255 - 0x60, 255 - 0xC0};
    // The four sliders from 1032 follow the byte order of BaseColor: red, green, blue, opacity.
    for (int i = 0; i < 4; ++i) {
        const auto& c = Control(kSystemSettingsDialog, 1032 + i);
        EXPECT_EQ(c.position, positions[i]) << i;
        EXPECT_EQ(c.max, 255);
        EXPECT_EQ(c.page, 16);
    }
    EXPECT_EQ(Preview(), 0xFF204060u) << "red, green and blue; the opacity is not shown";
    const auto& fonts = Control(kSystemSettingsDialog, 1037);
    EXPECT_EQ(fonts.items, FontNames);
    EXPECT_EQ(fonts.selection, 2) << "the first font that begins with the name";
}

TEST_F(SystemSettingsTest, TheFontListChoosesByTheNamesBeginning) {
    struct Case {
        const char* font;
        std::vector<std::string> offered;
        int selected;
        const char* chosen;  // by OK
    };
    // The comparison ignores case, so "ipag" finds IPAGothic. An unknown name falls back to ＭＳ 明朝:
    // selected if it is offered, otherwise nothing is selected but OK still stores that name. With
    // an empty list the stored name survives.
    const Case cases[] = {
        {"ＭＳ ゴ", {"IPAGothic", "ＭＳ 明朝", "ＭＳ ゴシック"}, 2, "ＭＳ ゴシック"},
        {"ipag", {"IPAGothic", "ＭＳ 明朝"}, 0, "IPAGothic"},
        {"Unknown", {"IPAGothic", "ＭＳ 明朝"}, 1, "ＭＳ 明朝"},
        {"Unknown", {"IPAGothic"}, -1, "ＭＳ 明朝"},
        {"", {"IPAGothic", "ＭＳ 明朝"}, 0, "IPAGothic"},
        {"ＭＳ 明朝", {}, -1, "ＭＳ 明朝"},
    };
    for (const Case& c : cases) {
        FontNames = c.offered;
        cp932::CopyBounded(Settings.FontName, sizeof Settings.FontName, c.font);
        Queue({"1 press"});
        ShowSystemSettingsDialog();
        EXPECT_EQ(Control(kSystemSettingsDialog, 1037).selection, c.selected) << c.font;
        EXPECT_STREQ(Settings.FontName, c.chosen) << c.font;
    }
}

// A slider's value moves as its notification says; the preview follows the
// red, green and blue sliders.
TEST_F(SystemSettingsTest, TheColourSlidersMoveTheirValue) {
    struct Case {
        int slider;
        uint8_t start;
        const char* event;
        uint8_t value;
    };
    // Positions run against values. From 32 the slider stands at 223; Page Up takes it 16 back to
    // 207, which is value 48. In the same way Home is position 0 and so value 255, and "value 55"
    // sets the position, giving 200. Steps past either end stop at 0 or 255.
    const Case cases[] = {
        {1032, 32, "key UP", 33},   {1032, 32, "key DOWN", 31},    {1032, 32, "key PRIOR", 48},
        {1032, 32, "key NEXT", 16}, {1032, 250, "key PRIOR", 255}, {1032, 10, "key NEXT", 0},
        {1032, 255, "key UP", 255}, {1032, 0, "key DOWN", 0},      {1032, 32, "key HOME", 255},
        {1032, 32, "key END", 0},   {1032, 32, "value 55", 200},   {1033, 32, "value 0", 255},
        {1034, 32, "key END", 0},   {1035, 32, "key PRIOR", 48},
    };
    for (const Case& c : cases) {
        const int i = c.slider - 1032;
        // All four bytes are reset each time, because every case ends with OK and would otherwise
        // pass its colour on to the next.
        std::memcpy(Settings.BaseColor, "\x20\x40\x60\xC0", 4);
        Settings.BaseColor[i] = c.start;
        Queue({std::to_string(c.slider) + " " + c.event, "1 press"});
        ShowSystemSettingsDialog();
        const std::string what = std::to_string(c.slider) + " from " + std::to_string(c.start) + " " + c.event;
        EXPECT_EQ(Settings.BaseColor[i], c.value) << what;
        uint8_t rgb[3] = {0x20, 0x40, 0x60};
        // Slider 1035 is the opacity, which leaves the preview as it was.
        if (i < 3) rgb[i] = c.value;
        EXPECT_EQ(Preview(), host::DialogPicture::Rgb(rgb[0], rgb[1], rgb[2])) << what;
    }
}

TEST_F(SystemSettingsTest, DefaultPutsBackTheWindowColour) {
    // The button only moves the sliders and the preview. With no OK queued the dialog is
    // cancelled, so the stored blue must still be the old one.
    Queue({"1036 press"});
    ShowSystemSettingsDialog();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Control(kSystemSettingsDialog, 1032 + i).position, 255 - kDefaultBaseColor[i]) << i;
    EXPECT_EQ(Preview(), 0xFF2020F0u);
    EXPECT_EQ(Settings.BaseColor[2], 0x60) << "cancelled";
}

TEST_F(SystemSettingsTest, OkKeepsTheChoicesAndCancelNothing) {
    // The radio buttons choose a value while 1043 and 1044 toggle, so the two skip settings swap
    // their starting 1 and 0. The green slider at position 0 stores 255.
    Queue({"1028 press", "1031 press", "1043 press", "1044 press", "1037 select 0", "1033 value 0", "1 press"});
    ShowSystemSettingsDialog();
    EXPECT_EQ(Settings.FullScreen, 0);
    EXPECT_EQ(Settings.DisplaySpeed, 1);
    EXPECT_EQ(Settings.TextSkip1, 0);
    EXPECT_EQ(Settings.TextSkip2, 1);
    EXPECT_STREQ(Settings.FontName, "IPAGothic");
    EXPECT_EQ(Settings.BaseColor[1], 255);

    const GameSettings before = Settings;
    // Every event here departs from what the first dialog has just stored, so a value leaking
    // through cancel would show in the comparison.
    Queue({"1029 press", "1030 press", "1043 press", "1037 select 2", "1032 value 0", "2 press"});
    ShowSystemSettingsDialog();
    EXPECT_EQ(std::memcmp(&Settings, &before, sizeof before), 0);
}

// The screen mode is switched by the main window's own command, only when
// the choice differs from the mode the display runs in.
TEST_F(SystemSettingsTest, TheScreenModeChangesThroughTheMainWindow) {
    struct Case {
        int windowed;  // -1: no display device
        uint8_t setting;
        Lines events;
        bool shownFull;
        std::vector<int> commands;
    };
    // A display device, if there is one, decides which mode the dialog shows; the stored setting
    // counts only without one. With a windowed device and the setting at full screen, the dialog
    // opens as windowed, and a plain OK sends no command.
    const Case cases[] = {
        {-1, 1, {"1028 press", "1 press"}, true, {CommandToggleScreenMode}},
        {-1, 0, {"1029 press", "1 press"}, false, {CommandToggleScreenMode}},
        {-1, 1, {"1 press"}, true, {}},
        {1, 1, {"1 press"}, false, {}},
        {0, 0, {"1 press"}, true, {}},
        {0, 0, {"1028 press", "1 press"}, true, {CommandToggleScreenMode}},
        {0, 0, {"1028 press", "2 press"}, true, {}},
    };
    for (const Case& c : cases) {
        // A new window for each case, so the commands start out empty.
        CommandWindow window;
        std::unique_ptr<DirectDrawManager> device;
        if (c.windowed >= 0) {
            device = std::make_unique<DirectDrawManager>(16);
            device->windowed = c.windowed;
            // DisplayDevice does not own the object. It is cleared again after the dialog, before
            // the device is destroyed at the end of the loop body.
            DisplayDevice = device.get();
        }
        Settings.FullScreen = c.setting;
        Queue(c.events);
        ShowSystemSettingsDialog();
        DisplayDevice = nullptr;
        const auto& log = Last(kSystemSettingsDialog).log;
        // The button's final state may come from a queued press, so the opening state is read from
        // the log instead. A press leaves no such line, as the second case shows.
        const bool shownFull = std::find(log.begin(), log.end(), "check 1029 1") != log.end();
        EXPECT_EQ(shownFull, c.shownFull) << c.windowed << " " << int(c.setting);
        EXPECT_EQ(window.commands, c.commands) << c.windowed << " " << int(c.setting);
    }
}

TEST_F(SystemSettingsTest, ANewWindowColourRecoloursTheWindowAtOnce) {
    Compile(u8"あ\n");
    bool looked = false;
    // Opens the dialog from inside the running script, once, at the first frame where the message
    // window exists.
    onFrame = [&](int) {
        if (looked || !GameWindow) return;
        looked = true;
        Queue({"1036 press", "1 press"});
        ShowSystemSettingsDialog();
        // Read straight after the dialog returns and within the same frame, so the recolouring
        // cannot have waited for a later one.
        EXPECT_EQ(GameWindow->frame->Canvas().Buffer().Pixel32(799, 199), 0xFF2020F0u);
        EXPECT_EQ(GameWindow->frame->Sprite().Params().opacity, 160);
    };
    input[3].Pressed = InputBit::MouseLeft;  // past the page wait
    EXPECT_EQ(Run(), 0);
    // Without this the test would pass even if the window never appeared and none of the checks
    // inside the callback ran.
    EXPECT_TRUE(looked);
    EXPECT_EQ(std::memcmp(Settings.BaseColor, kDefaultBaseColor, 4), 0);
}

// Each difference OK finds tells the message commands by its own bit.
TEST_F(SystemSettingsTest, EachChangeRaisesItsBit) {
    struct Case {
        Lines events;
        int32_t bits;
    };
    // The screen mode and the window colour have no bit here, so changing both still gives 0.
    // Choosing the font already in use, or cancelling, gives 0 as well. Several changes in one
    // dialog are combined.
    const Case cases[] = {
        {{"1 press"}, 0},
        {{"1031 press", "1 press"}, SettingsChangedDisplaySpeed},
        {{"1043 press", "1 press"}, SettingsChangedTextSkip1},
        {{"1044 press", "1 press"}, SettingsChangedTextSkip2},
        {{"1037 select 0", "1 press"}, SettingsChangedFontName},
        {{"1037 select 2", "1 press"}, 0},
        {{"1032 value 0", "1028 press", "1 press"}, 0},
        {{"1030 press", "1031 press", "1043 press", "1044 press", "1037 select 1", "1 press"},
         SettingsChangedDisplaySpeed | SettingsChangedTextSkip1 | SettingsChangedTextSkip2 | SettingsChangedFontName},
        {{"1031 press", "1043 press", "1037 select 0", "2 press"}, 0},
    };
    // The full name is needed. With the fixture's shortened one a plain OK would store the
    // completed name, which is itself a change.
    cp932::CopyBounded(Settings.FontName, sizeof Settings.FontName, "ＭＳ ゴシック");
    const GameSettings base = Settings;
    // Two cases choose another screen mode or touch its buttons, and the resulting command needs a
    // main window to go to.
    CommandWindow window;
    for (const Case& c : cases) {
        Settings = base;
        SettingsChanged = 0;
        Queue(c.events);
        ShowSystemSettingsDialog();
        EXPECT_EQ(SettingsChanged, c.bits) << c.events[0];
    }
    // The variable is global, so the bits of the last case must not reach a later test.
    SettingsChanged = 0;
}

// --- Hero name -------------------------------------------------------------

TEST_F(SettingsDialogTest, TheNameDialogTakesBothNames) {
    struct Case {
        const char* what;
        const char* family;  // as stored before
        Lines events;
        int result;
        const char* newFamily;
        const char* newGiven;
    };
    // The edits hold 8 bytes, and a full-width character takes two. Typing あいうえお stops at あいうえ,
    // while the stored Aあいうえ is 9 bytes and is cut to the 7 of Aあいう, as the eighth would be half a
    // character. OK with an empty name is refused: in the first such case the events then run out
    // and the dialog ends with -1, in the second a name is typed and OK succeeds.
    const Case cases[] = {
        {"both typed",
         "Quendal",
         {"1061 text " + U8(u8"山田"), "1062 text " + U8(u8"太郎"), "1 press"},
         1,
         "山田",
         "太郎"},
        {"typing stops at four full-width characters",
         "Quendal",
         {"1061 text " + U8(u8"あいうえお"), "1 press"},
         1,
         "あいうえ",
         "Ferrin"},
        {"an empty given name keeps the dialog open", "Quendal", {"1062 text ", "1 press"}, -1, "Quendal", "Ferrin"},
        {"an empty family name likewise",
         "Quendal",
         {"1061 text ", "1 press", "1061 text A", "1 press"},
         1,
         "A",
         "Ferrin"},
        {"a stored name longer than the edit is cut at a character", "Aあいうえ", {"1 press"}, 1, "Aあいう", "Ferrin"},
        {"cancel", "Quendal", {"1061 text " + U8(u8"山田"), "2 press"}, -1, "Quendal", "Ferrin"},
    };
    for (const Case& c : cases) {
        ResetSystemData();
        // Only the family name is replaced. The given name stays the Ferrin that ResetSystemData
        // put there, which is why most cases expect it.
        cp932::CopyBounded(SystemData.HeroFamilyName, kHeroNameSize, c.family);
        Queue(c.events);
        EXPECT_EQ(ShowHeroNameDialog(), c.result) << c.what;
        EXPECT_EQ(Control(kHeroNameDialog, 1061).limit, 8);
        EXPECT_EQ(Control(kHeroNameDialog, 1062).limit, 8);
        EXPECT_STREQ(SystemData.HeroFamilyName, c.newFamily) << c.what;
        EXPECT_STREQ(SystemData.HeroGivenName, c.newGiven) << c.what;
    }
    // What the edits showed at the start.
    ResetSystemData();
    // With nothing queued the edits are never typed into, so their text after closing is still
    // what the dialog put there.
    ShowHeroNameDialog();
    EXPECT_EQ(Control(kHeroNameDialog, 1061).text, "Quendal");
    EXPECT_EQ(Control(kHeroNameDialog, 1062).text, "Ferrin");
}

}  // namespace
