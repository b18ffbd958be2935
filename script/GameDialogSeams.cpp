/*
 * Sends each dialog call to the function set in one shared GameDialogSeams, or reports the
 * dialog's name and gives up on it. The void dialogs then simply return.
 */
#include "script/GameDialogSeams.h"

#include <string>
#include <unordered_set>

#include "foundation/DebugOutput.h"

namespace {

constexpr int kCancelled = -1;

void NotBuilt(const char* name) {
    static std::unordered_set<std::string> told;
    // insert tells whether the name is new, so repeated calls don't fill the debug output.
    if (told.insert(name).second) DebugPrintf("%s: not built yet\n", name);
}

}  // namespace

GameDialogSeams& GetGameDialogSeams() {
    static GameDialogSeams seams;
    return seams;
}

int ShowSaveLoadDialog(int load) {
    // A reference into the static set, so the function isn't copied.
    if (const auto& dialog = GetGameDialogSeams().ShowSaveLoadDialog) return dialog(load);
    NotBuilt("ShowSaveLoadDialog");
    return kCancelled;
}

void ShowSystemSettingsDialog() {
    if (const auto& dialog = GetGameDialogSeams().ShowSystemSettingsDialog) return dialog();
    NotBuilt("ShowSystemSettingsDialog");
}

void ShowSoundSettingsDialog() {
    if (const auto& dialog = GetGameDialogSeams().ShowSoundSettingsDialog) return dialog();
    NotBuilt("ShowSoundSettingsDialog");
}

int ShowHeroNameDialog() {
    if (const auto& dialog = GetGameDialogSeams().ShowHeroNameDialog) return dialog();
    NotBuilt("ShowHeroNameDialog");
    return kCancelled;
}
