/*
 * Maps a main menu command id to the dialog or screen that serves it. Save and load go through the
 * same dialog, told apart by its argument. Loading is the one case that leaves work for later: it
 * stores a slot and raises a script request, and the load itself happens after this function has
 * returned.
 */
#include "script/GameMenuCommands.h"

#include "foundation/DebugOutput.h"
#include "main/state/MenuCommand.h"
#include "main/state/ShellState.h"
#include "script/DebugWindow.h"
#include "script/GuiScriptStateGroup.h"
#include "script/SaveLoadDialog.h"
#include "script/SettingsDialogs.h"
#include "script/SmallScreens.h"

namespace {

constexpr int kSave = 0, kLoad = 1;
constexpr const char* kSavedNotice = "セーブしました";
constexpr uint32_t kSavedNoticeMs = 2000;

}  // namespace

void RunGameMenuCommand(int command) {
    switch (command) {
        case CommandSave:
            if (ShowSaveLoadDialog(kSave) != -1) ShowNotice(kSavedNotice, kSavedNoticeMs);
            return;
        case CommandLoad:
            // The run loop leaves the script at the next frame step and loads the slot.
            if (const int slot = ShowSaveLoadDialog(kLoad); slot != -1) {
                // The slot is stored before the request is raised, so whoever takes RequestLoad
                // finds the right one; a result of -1 leaves both untouched.
                SetPendingLoadSlot(slot);
                PendingScriptRequest = RequestLoad;
            }
            return;
        case CommandShowVariables:
            ShowDebugWindow();
            return;
        case CommandShowFlags:
            ShowFlagDialog();
            return;
        case CommandSoundSettings:
            ShowSoundSettingsDialog();
            return;
        case CommandSystemSettings:
            ShowSystemSettingsDialog();
            return;
        case CommandHeroName:
            ShowHeroNameDialog();
            return;
        case CommandManual:
            RunManualViewer();
            return;
        default:
            DebugPrintf("メニューコマンド %d: ゲームのコマンドではありません。\n", command);
            return;
    }
}
