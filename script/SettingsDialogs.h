#pragma once
#include "host/Dialog.h"
#include "main/state/GameSettings.h"

// The settings dialogs of the main menu and the title's configuration menu:
// system settings (113), sound settings (115) and the hero's name (116). The
// two settings dialogs edit a copy of Settings and apply only what differs
// when OK is pressed.

constexpr int kSystemSettingsDialog = 113;
constexpr int kSoundSettingsDialog = 115;
constexpr int kHeroNameDialog = 116;

// The message window's colour that "Default" puts back: red, green, blue, opacity.
constexpr uint8_t kDefaultBaseColor[4] = {32, 32, 240, 160};
// The font chosen when the list offers none.
constexpr const char* kFallbackFontName = "ＭＳ 明朝";

// Dialog 113 over a copy of the settings: screen mode, drawing speed, the
// message window's colour (vertical sliders whose top is the highest value)
// with a preview, the font and the two skip options. Closes with 1 (OK) or -1.
class SystemSettingsDialogProc : public host::DialogProcedure {
public:
    explicit SystemSettingsDialogProc(GameSettings& copy) : settings_(copy) {}
    void OnInit(host::DialogView& view) override;
    void OnCommand(host::DialogView& view, int id, host::CommandCode code) override;
    void OnScroll(host::DialogView& view, int id, host::ScrollCode code, int position) override;

private:
    void ShowColor(host::DialogView& view);

    GameSettings& settings_;
};

// Dialog 115 over a copy of the settings: the three switches, the four
// volumes heard at once as they move, and the two test sounds. Closes with 1
// (OK) or -1.
class SoundSettingsDialogProc : public host::DialogProcedure {
public:
    explicit SoundSettingsDialogProc(GameSettings& copy) : settings_(copy) {}
    void OnInit(host::DialogView& view) override;
    void OnCommand(host::DialogView& view, int id, host::CommandCode code) override;
    void OnScroll(host::DialogView& view, int id, host::ScrollCode code, int position) override;

private:
    GameSettings& settings_;
};

// Dialog 116: the hero's family and given names, both needed. Closes with 1
// (OK) or -1.
class HeroNameDialogProc : public host::DialogProcedure {
public:
    void OnInit(host::DialogView& view) override;
    void OnCommand(host::DialogView& view, int id, host::CommandCode code) override;
};

// Runs dialog 113 on a copy of Settings; on OK the differences take effect
// (the screen mode through command 40001, SettingsChanged bits, the window
// colour) and the copy becomes Settings.
void ShowSystemSettingsDialog();
// Runs dialog 115 on a copy of Settings; on OK the changed switches and
// volumes take effect and the copy becomes Settings; on cancel the levels
// heard while it was open are taken back.
void ShowSoundSettingsDialog();
// Runs dialog 116; 1 when new names were taken, -1 on cancel.
int ShowHeroNameDialog();

// The channel levels for a switch: the music (channel 0), the voice (3) or
// the effects (1 and 2) at the volume of Settings when on, silent when off.
void ApplyBgmEnabled(int on);
void ApplyVoiceEnabled(int on);
void ApplySeEnabled(int on);
