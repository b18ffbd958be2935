#include "script/ScenarioDriver.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Archive.h"
#include "foundation/DebugOutput.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/ScriptException.h"
#include "host/MessageBoxHost.h"
#include "main/state/MenuCommand.h"
#include "script/GuiScriptStateGroup.h"
#include "script/HistoryList.h"
#include "script/MessageSpeed.h"
#include "script/SaveFile.h"
#include "script/SceneEntry.h"
#include "script/SystemData.h"
#include "script/TitleScreen.h"
#include "textscript/ScriptError.h"
#include "textscript/ScriptVariable.h"

int32_t SkipPrologue = 0;

namespace {

constexpr const char* kBranchTableName = "iv.txt";
constexpr const char* kLoadFailedCaption = "ロード";

// What RunScenario returns.
constexpr int kEndProgram = 0;
constexpr int kShowTitle = 1;
constexpr int kFirstLoadResult = 2;

// What the title screen answers.
constexpr int kTitleInterrupted = -1;
constexpr int kTitleLeave = 0;
constexpr int kTitleNewGame = 1;

std::string_view TextOf(const ArchiveBuffer& text, uint32_t size) {
    return {reinterpret_cast<const char*>(text.get()), size};
}

// The pass's host is CurrentScriptHost for as long as the pass runs.
class CurrentHost {
public:
    explicit CurrentHost(GuiScriptStateGroup* host) { CurrentScriptHost = host; }
    ~CurrentHost() { CurrentScriptHost = nullptr; }
    CurrentHost(const CurrentHost&) = delete;
    CurrentHost& operator=(const CurrentHost&) = delete;
};

// The history and the seen picture prefixes, new for each pass and gone
// with it on every way out.
class PassLists {
public:
    PassLists() {
        HistoryList = new HistoryEntries;
        SeenCgPrefixes = new std::vector<std::string>;
    }
    ~PassLists() {
        delete HistoryList;
        HistoryList = nullptr;
        delete SeenCgPrefixes;
        SeenCgPrefixes = nullptr;
    }
    PassLists(const PassLists&) = delete;
    PassLists& operator=(const PassLists&) = delete;
};

// The title screen until it answers; a step back that ends it is dropped
// and the title shown again.
int AskTitleScreen() {
    while (true) {
        try {
            return RunTitleScreen();
        } catch (const ScriptException& e) {
            if (e.kind == ReturnToTitle) return kTitleInterrupted;
            if (e.kind == LoadPendingSlot) return GetPendingLoadSlot() + kFirstLoadResult;
        }
    }
}

// Where a new game starts: after the page break before "PRSK" when the
// prologue is skipped and the script has the label, else at the first node.
int NewGamePage(GuiScriptStateGroup& host) {
    if (!SkipPrologue) return -1;
    SkipPrologue = 0;
    try {
        ScriptState* page = host.FindLabel(kPrologueEndLabel);
        return page ? page->page : -1;
    } catch (const TextScript::ScriptError2& e) {
        RaiseScriptFailure("Runtime", host.FileName(), e.line, e.text);
    }
}

// Steps 8 to 10: the title or the save file, then the run. The result for
// the start-up loop.
int PlayPass(GuiScriptStateGroup& host, int mode) {
    EnableMenuCommand(CommandReturnToTitle, true);
    SkipPrologue = 0;
    if (mode < kFirstLoadResult) {
        const int title = AskTitleScreen();
        if (title == kTitleInterrupted) return kShowTitle;
        if (title == kTitleLeave) return kEndProgram;
        mode = title == kTitleNewGame ? 0 : title;
    }
    ResetSceneState();
    EnableMenuCommand(CommandReturnToTitle, true);
    EnableMenuCommand(CommandLoad, true);
    if (mode >= kFirstLoadResult) {
        std::string error;
        if (!LoadSaveFile(mode - 1, &error)) {
            // Nothing of the file was taken: the title comes back.
            ShowMessageBox(error.c_str(), kLoadFailedCaption, host::mb::Ok);
            return kShowTitle;
        }
    } else {
        // A scene replayed from the title filled the history; a new game
        // starts without those messages.
        if (HistoryList) HistoryList->clear();
        ResumePage = NewGamePage(host);
    }
    ReplayMode = 0;
    const int result = host.Run(ResumePage);
    if (GetVariableValue(kCompletedVariable, 0) != 0) MarkPageRead(kCompletedPage);
    return result;
}

}  // namespace

int RunScenario(const char* scriptName, int mode) {
    auto host = std::make_unique<GuiScriptStateGroup>();
    CurrentHost current(host.get());

    {
        uint32_t size = 0;
        ArchiveBuffer table = LoadScriptText(kBranchTableName, &size);
        host->ReadBranchTable(TextOf(table, size), kBranchTableName);
    }
    // The compiled script keeps pointing into its text until the pass ends.
    uint32_t scriptSize = 0;
    ArchiveBuffer script = LoadScriptText(scriptName, &scriptSize);
    host->Compile(TextOf(script, scriptSize), scriptName);

    host->ClearSceneFlags();
    ScriptVariables.Clear();
    // A save made before the first page break stores the snapshot: it must
    // not be the previous pass's variables.
    ClearVariableSnapshot();
    ResetSceneState();
    PassLists lists;
    host->ReadSystemData();

    int result = kEndProgram;
    std::optional<ExceptionHandle> failure;
    try {
        result = PlayPass(*host, mode);
    } catch (const ExceptionHandle& e) {
        failure = e;
        result = kEndProgram;
    } catch (const ScriptException& e) {
        result = ResultOfRunRequest(e.kind).value_or(kShowTitle);
    }

    host->WriteSystemData();
    host->ClearSceneFlags();
    ResetSceneState();
    if (failure) throw *failure;
    return result;
}

void ResetVariableSnapshot() {
    ClearVariableSnapshot();
}

void RelayoutCallback(int) {
    if (SettingsChanged & SettingsChangedFontName) throw ScriptException{Relayout};
}
