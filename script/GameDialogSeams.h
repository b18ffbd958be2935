#pragma once
#include <functional>

// The game's dialog boxes that are not part of this build yet, as the
// screens call them. Each member is filled by the code that shows the
// dialog; an empty one is reported once on the debug output ("... not built
// yet") and answers as a dialog the player cancelled.
struct GameDialogSeams {
    std::function<int(int load)> ShowSaveLoadDialog;
    std::function<void()> ShowSystemSettingsDialog;
    std::function<void()> ShowSoundSettingsDialog;
    std::function<int()> ShowHeroNameDialog;
};
GameDialogSeams& GetGameDialogSeams();

// The save (load 0) or load (load 1) dialog: the chosen 0-based slot, or -1.
int ShowSaveLoadDialog(int load);
void ShowSystemSettingsDialog();
void ShowSoundSettingsDialog();
// 1 OK, -1 cancel.
int ShowHeroNameDialog();
