#include "script/GameCommandSeams.h"

#include <string>
#include <unordered_set>

#include "foundation/DebugOutput.h"

GameCommandSeams& GetGameCommandSeams() {
    static GameCommandSeams seams;
    return seams;
}

namespace {

constexpr int kNewGame = 1;

// Says once per name that a screen is not part of this build yet.
void NotBuilt(const char* name) {
    static std::unordered_set<std::string> told;
    if (told.insert(name).second) DebugPrintf("%s: not built yet\n", name);
}

}  // namespace

void RunEndingSlideshow() {
    if (const auto& show = GetGameCommandSeams().RunEndingSlideshow) return show();
    NotBuilt("RunEndingSlideshow");
}

int RunTitleScreen() {
    if (const auto& title = GetGameCommandSeams().RunTitleScreen) return title();
    NotBuilt("RunTitleScreen");
    return kNewGame;
}

void RunHistoryViewer() {
    if (const auto& viewer = GetGameCommandSeams().RunHistoryViewer) return viewer();
    NotBuilt("RunHistoryViewer");
}

int AskYesNo(const char* question) {
    if (const auto& ask = GetGameCommandSeams().AskYesNo) return ask(question);
    NotBuilt("AskYesNo");
    return 0;
}

void ShowNotice(const char* text, uint32_t milliseconds) {
    if (const auto& notice = GetGameCommandSeams().ShowNotice) return notice(text, milliseconds);
    NotBuilt("ShowNotice");
}
