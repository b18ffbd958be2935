/*
 * Fills, reads and applies the dialogs for system settings, sound settings and the hero's name. A
 * Show function hands a dialog procedure to RunDialog and takes only the result 1 as OK. The
 * settings procedures hold a reference to a local GameSettings copy; after OK it is compared with
 * the global Settings, the differences take effect, and the copy is stored last. Sound sliders
 * also set levels while the dialog is open, so these must be put back on every other way out. The
 * name dialog has no copy and writes to SystemData on OK.
 */
#include "script/SettingsDialogs.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/Cp932.h"
#include "main/state/MenuCommand.h"
#include "main/state/ShellState.h"
#include "platform/DirectDrawManager.h"
#include "platform/Window.h"
#include "script/GuiScriptStateGroup.h"
#include "script/MessageSpeed.h"
#include "script/SceneEntry.h"
#include "script/SoundsByName.h"
#include "script/SystemData.h"
#include "sound/SoundChannel.h"
#include "sound/SoundSystem.h"

namespace {

// Dialog 113.
constexpr int kWindowRadio = 1028, kFullScreenRadio = 1029;
constexpr int kNormalSpeedRadio = 1030, kFastSpeedRadio = 1031;
// The red, green, blue and opacity sliders, in the order of BaseColor.
constexpr int kColorSliders[4] = {1032, 1033, 1034, 1035};
constexpr int kColorPreview = 1045;
constexpr int kDefaultColorButton = 1036;
constexpr int kFontCombo = 1037;
// These two checks stand for TextSkip1 and TextSkip2, in this order.
constexpr int kSkipUnreadCheck = 1043, kSkipChoiceCheck = 1044;
constexpr int kColorMax = 255;
constexpr int kColorPage = 16;

// Dialog 115: each switch is a pair of radio buttons, "on" first.
constexpr int kVoiceOn = 1046, kVoiceOff = 1047;
constexpr int kBgmOn = 1048, kBgmOff = 1049;
constexpr int kSeOn = 1050, kSeOff = 1051;
constexpr int kMasterSlider = 1052, kBgmSlider = 1053, kVoiceSlider = 1054, kSeSlider = 1055;
constexpr int kVoiceTestButton = 1056, kSeTestButton = 1057;
constexpr int kVolumeMax = 100;
constexpr int kVolumePage = 10;
// Bare names: PlayBgmOrVoice and PlaySe add the folder and the ending, so this one is read as
// "voice/V_TEST.ogg".
constexpr const char* kVoiceTestName = "V_TEST";
constexpr const char* kSeTestName = "INS02";

// Dialog 116.
constexpr int kFamilyNameEdit = 1061, kGivenNameEdit = 1062;
// Four full-width characters.
constexpr int kHeroNameLimit = 8;

// The length is bounded by the array, so a name that fills FontName without a terminator is still
// read correctly. The view points into `s` and must not outlive it.
std::string_view FontNameOf(const GameSettings& s) {
    return {s.FontName, strnlen(s.FontName, sizeof s.FontName)};
}

// The size test comes first so that a text shorter than the prefix is never compared as a cut-off
// match. Letter case is ignored.
bool BeginsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && cp932::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// The first offered font whose name begins with the given one, else the
// first that begins with the fallback; -1 when neither is offered.
int FontIndex(std::string_view name) {
    // The whole list is searched for the given name before the fallback gets its turn. As only the
    // beginning has to match, "Arial" selects "Arial Black" if that stands earlier in the list.
    for (std::string_view wanted : {name, std::string_view(kFallbackFontName)}) {
        for (size_t i = 0; i < FontNames.size(); ++i) {
            if (BeginsWith(FontNames[i], wanted)) return static_cast<int>(i);
        }
    }
    // The caller passes this on to Select as it is, so -1 has to stay the value for no match.
    return -1;
}

void SetMasterLevel(int volume) {
    SetMasterVolume(LevelToAttenuation(MasterLevel(volume)));
}

// The level of a channel for a volume: silent while the switch is off, so
// that moving a volume never makes a switched-off sound heard.
void SetChannelLevel(int channel, int volume, uint8_t on) {
    SetChannelVolume(channel, LevelToAttenuation(on ? ChannelLevel(channel, volume) : 0));
}

// The switch is read from Settings, not from the dialog's copy: a radio button clicked in the open
// dialog changes nothing that is heard until OK.
void SetMusicLevel(int volume) {
    SetChannelLevel(kMusicChannel, volume, Settings.EnableBgm);
}
void SetVoiceLevel(int volume) {
    SetChannelLevel(kVoiceChannel, volume, Settings.EnableVoice);
}
// Effects play on two channels that share one volume and one switch, so both are set together.
void SetSeLevel(int volume) {
    SetChannelLevel(kEffectChannel1, volume, Settings.EnableSe);
    SetChannelLevel(kEffectChannel2, volume, Settings.EnableSe);
}

// The volume sliders, each with its settings field and how its level is set.
struct VolumeSlider {
    int id;
    // A pointer to member lets the same row read the dialog's copy and the global Settings, which
    // is how the two are compared after OK.
    uint8_t GameSettings::*volume;
    void (*setLevel)(int volume);
};
// Setting up, scrolling and applying all walk this table. The Restore struct in
// ShowSoundSettingsDialog names the four setters itself, so a new row needs a line there too.
constexpr VolumeSlider kVolumeSliders[] = {
    {kMasterSlider, &GameSettings::MainVolume, SetMasterLevel},
    {kBgmSlider, &GameSettings::BgmVolume, SetMusicLevel},
    {kVoiceSlider, &GameSettings::VoiceVolume, SetVoiceLevel},
    {kSeSlider, &GameSettings::SeVolume, SetSeLevel},
};

// Where a slider's notification puts its value: step and page move it
// towards the end they name (up is the higher value when `upRaises`), the
// thumb puts it at its position, Home and End at the ends.
int ScrolledValue(int value, host::ScrollCode code, int position, int max, int page, bool upRaises) {
    // With `upRaises` false the sign flips: line up then takes 1 away, which fits a slider whose
    // position is the value itself.
    const int up = upRaises ? 1 : -1;
    // A code without a case here leaves the value as it was, apart from the clamp.
    switch (code) {
        case host::ScrollCode::LineUp:
            value += up;
            break;
        case host::ScrollCode::LineDown:
            value -= up;
            break;
        case host::ScrollCode::PageUp:
            value += up * page;
            break;
        case host::ScrollCode::PageDown:
            value -= up * page;
            break;
        case host::ScrollCode::ThumbPosition:
        case host::ScrollCode::ThumbTrack:
            // With the highest value at the top the position counts down from `max`: position 55
            // of 255 means the value 200.
            value = upRaises ? max - position : position;
            break;
        case host::ScrollCode::Top:
            value = upRaises ? max : 0;
            break;
        case host::ScrollCode::Bottom:
            value = upRaises ? 0 : max;
            break;
    }
    // Callers store the result in a uint8_t, so it must be brought into range first: 250 plus a
    // page of 16 is 266, which becomes 255 here but would wrap to 10 in the cast.
    return std::clamp(value, 0, max);
}

}  // namespace

// --- System settings ----------------------------------------------------

void SystemSettingsDialogProc::OnInit(host::DialogView& view) {
    view.CheckRadio(kWindowRadio, kFullScreenRadio, settings_.FullScreen ? kFullScreenRadio : kWindowRadio);
    view.CheckRadio(kNormalSpeedRadio, kFastSpeedRadio, settings_.DisplaySpeed ? kFastSpeedRadio : kNormalSpeedRadio);
    view.Check(kSkipUnreadCheck, settings_.TextSkip1 != 0);
    view.Check(kSkipChoiceCheck, settings_.TextSkip2 != 0);
    // The top of a slider is the highest value.
    for (int i = 0; i < 4; ++i) {
        view.SetRange(kColorSliders[i], 0, kColorMax);
        view.SetPageSize(kColorSliders[i], kColorPage);
        // Position and value run against each other: the default opacity of 160 puts the thumb at
        // 95. OnScroll turns this round again by passing true for `upRaises`.
        view.SetPosition(kColorSliders[i], kColorMax - settings_.BaseColor[i]);
    }
    ShowColor(view);
    for (const std::string& name : FontNames) view.AddItem(kFontCombo, name);
    // FontIndex counts in FontNames, so this relies on the list having the order in which the
    // items were just added.
    view.Select(kFontCombo, FontIndex(FontNameOf(settings_)));
}

// Paints the preview in the copy's red, green and blue; the opacity, BaseColor[3], does not show
// in it. Without a preview size nothing is drawn.
void SystemSettingsDialogProc::ShowColor(host::DialogView& view) {
    int width = 0, height = 0;
    if (!view.PreviewSize(kColorPreview, width, height)) return;
    host::DialogPicture picture(width, height);
    picture.Fill(host::DialogPicture::Rgb(settings_.BaseColor[0], settings_.BaseColor[1], settings_.BaseColor[2]));
    view.ShowPreview(kColorPreview, picture);
}

void SystemSettingsDialogProc::OnScroll(host::DialogView& view, int id, host::ScrollCode code, int position) {
    // The place in kColorSliders is also the index into BaseColor: id 1034 is at place 2, blue. An
    // id that is not in the table is ignored.
    const int* slider = std::find(std::begin(kColorSliders), std::end(kColorSliders), id);
    if (slider == std::end(kColorSliders)) return;
    uint8_t& value = settings_.BaseColor[slider - kColorSliders];
    // The new value goes into the copy at once, so OK has no need to read the colour sliders.
    value = static_cast<uint8_t>(ScrolledValue(value, code, position, kColorMax, kColorPage, true));
    ShowColor(view);
}

void SystemSettingsDialogProc::OnCommand(host::DialogView& view, int id, host::CommandCode) {
    switch (id) {
        case kDefaultColorButton:
            std::memcpy(settings_.BaseColor, kDefaultBaseColor, sizeof settings_.BaseColor);
            // Changing the copy does not move the thumbs, so they are placed again with the same
            // reversal as in OnInit.
            for (int i = 0; i < 4; ++i) view.SetPosition(kColorSliders[i], kColorMax - settings_.BaseColor[i]);
            ShowColor(view);
            return;
        case host::kIdOk: {
            // The radio buttons and checks have no handler of their own; their state is collected
            // here, before Close ends the dialog.
            settings_.FullScreen = view.IsChecked(kWindowRadio) ? 0 : 1;
            settings_.DisplaySpeed = view.IsChecked(kNormalSpeedRadio) ? 0 : 1;
            settings_.TextSkip1 = view.IsChecked(kSkipUnreadCheck) ? 1 : 0;
            settings_.TextSkip2 = view.IsChecked(kSkipChoiceCheck) ? 1 : 0;
            const std::string font = view.GetText(kFontCombo);
            // An empty combo text is replaced by the fallback, so OK does not store an empty font
            // name. The copy is bounded by the size of the field.
            cp932::CopyBounded(settings_.FontName, sizeof settings_.FontName, font.empty() ? kFallbackFontName : font);
            view.Close(1);
            return;
        }
        case host::kIdCancel:
            view.Close(-1);
            return;
        default:
            return;
    }
}

void ShowSystemSettingsDialog() {
    // The dialog shows the mode the display really runs in.
    if (DisplayDevice) Settings.FullScreen = DisplayDevice->windowed ? 0 : 1;
    // Taken after FullScreen has been matched to the display, so that the comparison below finds a
    // difference only when the other mode was picked.
    GameSettings copy = Settings;
    SystemSettingsDialogProc proc(copy);
    if (host::RunDialog(kSystemSettingsDialog, proc) != 1) return;

    // The command toggles, so it may be sent only when the modes differ; sent for equal modes it
    // would leave the one chosen.
    if (copy.FullScreen != Settings.FullScreen)
        DispatchMessage({MainHwnd, host::MsgCommand, static_cast<uint64_t>(CommandToggleScreenMode), 0});
    // The bits are added with OR, so changes noted earlier and not yet dealt with stay set.
    if (copy.DisplaySpeed != Settings.DisplaySpeed) SettingsChanged |= SettingsChangedDisplaySpeed;
    if (copy.TextSkip1 != Settings.TextSkip1) SettingsChanged |= SettingsChangedTextSkip1;
    if (copy.TextSkip2 != Settings.TextSkip2) SettingsChanged |= SettingsChangedTextSkip2;
    if (std::memcmp(copy.BaseColor, Settings.BaseColor, sizeof copy.BaseColor) != 0) ApplyTextWindowColor(copy);
    // Compared as strings, unlike the colour bytes: whatever lies behind the terminator must not
    // count as a change of font.
    if (std::strncmp(copy.FontName, Settings.FontName, sizeof copy.FontName) != 0)
        SettingsChanged |= SettingsChangedFontName;
    // Comes last because each comparison above needs the old values.
    Settings = copy;
}

// --- Sound settings -----------------------------------------------------

void ApplyBgmEnabled(int on) {
    // The switch is the argument and not Settings.EnableBgm, which stays unchanged here; storing
    // it is up to the caller.
    SetChannelLevel(kMusicChannel, Settings.BgmVolume, on ? 1 : 0);
}

void ApplyVoiceEnabled(int on) {
    SetChannelLevel(kVoiceChannel, Settings.VoiceVolume, on ? 1 : 0);
}

void ApplySeEnabled(int on) {
    SetChannelLevel(kEffectChannel1, Settings.SeVolume, on ? 1 : 0);
    SetChannelLevel(kEffectChannel2, Settings.SeVolume, on ? 1 : 0);
}

void SoundSettingsDialogProc::OnInit(host::DialogView& view) {
    view.CheckRadio(kVoiceOn, kVoiceOff, settings_.EnableVoice ? kVoiceOn : kVoiceOff);
    view.CheckRadio(kBgmOn, kBgmOff, settings_.EnableBgm ? kBgmOn : kBgmOff);
    view.CheckRadio(kSeOn, kSeOff, settings_.EnableSe ? kSeOn : kSeOff);
    for (const VolumeSlider& s : kVolumeSliders) {
        view.SetRange(s.id, 0, kVolumeMax);
        view.SetPageSize(s.id, kVolumePage);
        // Here the position is the volume itself, with 0 at the top, which is why OnScroll passes
        // false for `upRaises`.
        view.SetPosition(s.id, settings_.*s.volume);
    }
}

void SoundSettingsDialogProc::OnScroll(host::DialogView&, int id, host::ScrollCode code, int position) {
    for (const VolumeSlider& s : kVolumeSliders) {
        if (s.id != id) continue;
        uint8_t& volume = settings_.*s.volume;
        volume = static_cast<uint8_t>(ScrolledValue(volume, code, position, kVolumeMax, kVolumePage, false));
        // Heard at once, while Settings keeps the old volume for taking it back on cancel.
        s.setLevel(volume);
        return;
    }
}

void SoundSettingsDialogProc::OnCommand(host::DialogView& view, int id, host::CommandCode) {
    switch (id) {
        case kVoiceTestButton: {
            // PlayBgmOrVoice returns early when the channel is in state 1 with the same name, so
            // the channel is stopped first to let a second press start the test again.
            StopChannel(kVoiceChannel);
            // The test is heard with the voice switched off as well.
            struct VoiceOn {
                // Member initialisers run before the constructor body, so this keeps the old
                // switch before it is set to 1. The destructor puts it back even when playing
                // throws.
                uint8_t kept = Settings.EnableVoice;
                VoiceOn() { Settings.EnableVoice = 1; }
                ~VoiceOn() { Settings.EnableVoice = kept; }
            };
            {
                VoiceOn on;
                // Force 1 passes over the checks for skip mode and held buttons, which could
                // otherwise keep the test from starting.
                PlayBgmOrVoice(kVoiceChannel, kVoiceTestName, 1);
            }
            // The sound was started at the volume in Settings; this sets the one the slider shows
            // now.
            SetChannelVolume(kVoiceChannel, LevelToAttenuation(ChannelLevel(kVoiceChannel, settings_.VoiceVolume)));
            return;
        }
        case kSeTestButton: {
            // An effect looping on channel 1 is left alone.
            const int channel = SceneSe1.kind == EffectLooping ? kEffectChannel2 : kEffectChannel1;
            StopChannel(channel);
            PlaySe(channel, kSeTestName, 0);
            // PlaySe starts silent when effects are switched off and otherwise uses the stored
            // volume. Setting the level afterwards, without asking the switch, makes the test
            // audible at the slider's volume.
            SetChannelVolume(channel, LevelToAttenuation(ChannelLevel(channel, settings_.SeVolume)));
            return;
        }
        case host::kIdOk:
            settings_.EnableVoice = view.IsChecked(kVoiceOn) ? 1 : 0;
            settings_.EnableBgm = view.IsChecked(kBgmOn) ? 1 : 0;
            settings_.EnableSe = view.IsChecked(kSeOn) ? 1 : 0;
            view.Close(1);
            return;
        case host::kIdCancel:
            view.Close(-1);
            return;
        default:
            return;
    }
}

void ShowSoundSettingsDialog() {
    GameSettings copy = Settings;
    SoundSettingsDialogProc proc(copy);
    // What the sliders changed is taken back unless OK applies it, also when
    // the dialog fails.
    struct Restore {
        bool applied = false;
        ~Restore() {
            if (applied) return;
            SetMasterLevel(Settings.MainVolume);
            SetMusicLevel(Settings.BgmVolume);
            SetVoiceLevel(Settings.VoiceVolume);
            SetSeLevel(Settings.SeVolume);
        }
    } restore;
    // Returning here destroys `restore`, which sets the levels from the unchanged Settings.
    if (host::RunDialog(kSoundSettingsDialog, proc) != 1) return;

    struct Switch {
        uint8_t GameSettings::*on;
        void (*apply)(int on);
    };
    for (const Switch& s :
         {Switch{&GameSettings::EnableVoice, ApplyVoiceEnabled}, Switch{&GameSettings::EnableBgm, ApplyBgmEnabled},
          Switch{&GameSettings::EnableSe, ApplySeEnabled}}) {
        if (copy.*s.on == Settings.*s.on) continue;
        // Stored before the volumes are applied, as their setters read the switch from Settings.
        // With music switched off and its volume moved from 80 to 50, SetMusicLevel(50) then finds
        // EnableBgm 0 and keeps the channel silent.
        Settings.*s.on = copy.*s.on;
        s.apply(copy.*s.on);
    }
    for (const VolumeSlider& s : kVolumeSliders) {
        // Must follow the switches: the Apply functions still use the old volume from Settings,
        // and this replaces it where it changed.
        if (copy.*s.volume != Settings.*s.volume) s.setLevel(copy.*s.volume);
    }
    Settings = copy;
    // Set only once everything is stored, so an exception on the way still runs the restoring.
    restore.applied = true;
}

// --- Hero name ----------------------------------------------------------

void HeroNameDialogProc::OnInit(host::DialogView& view) {
    view.LimitText(kFamilyNameEdit, kHeroNameLimit);
    view.LimitText(kGivenNameEdit, kHeroNameLimit);
    // The length is bounded by the field size, so a name without a terminator does not read past
    // its array.
    view.SetText(kFamilyNameEdit, {SystemData.HeroFamilyName, strnlen(SystemData.HeroFamilyName, kHeroNameSize)});
    view.SetText(kGivenNameEdit, {SystemData.HeroGivenName, strnlen(SystemData.HeroGivenName, kHeroNameSize)});
}

void HeroNameDialogProc::OnCommand(host::DialogView& view, int id, host::CommandCode) {
    if (id == host::kIdCancel) {
        view.Close(-1);
        return;
    }
    if (id != host::kIdOk) return;
    const std::string family = view.GetText(kFamilyNameEdit);
    const std::string given = view.GetText(kGivenNameEdit);
    // With either name empty the dialog just stays open. Both are tested before anything is
    // written, so one name is never replaced alone.
    if (family.empty() || given.empty()) return;
    // A name longer than the edit takes (one kept from the system file) is
    // cut at a character boundary.
    auto take = [](char(&field)[kHeroNameSize], std::string_view name) {
        // Seven single-byte characters and a two-byte one make 9 bytes; the boundary at or before
        // 8 is 7, so the last character is dropped whole rather than split.
        cp932::CopyBounded(field, sizeof field, name.substr(0, cp932::BoundaryAtOrBefore(name, kHeroNameLimit)));
    };
    take(SystemData.HeroFamilyName, family);
    take(SystemData.HeroGivenName, given);
    view.Close(1);
}

int ShowHeroNameDialog() {
    HeroNameDialogProc proc;
    // Every result other than 1 becomes -1, a cancel as well as any other value RunDialog may
    // return.
    return host::RunDialog(kHeroNameDialog, proc) == 1 ? 1 : -1;
}
