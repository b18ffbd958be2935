/*
 * Fills the debug dialogs and acts on their buttons. Each opener keeps its procedure object on the
 * stack while host::RunDialog runs the dialog; OnInit writes the controls, and OnCommand
 * dispatches by control id. The debug window works on live state: it edits the script variables in
 * place and leaves a jump request in the host, to be carried out later. The flag dialog shares
 * nothing with the host and keeps its number in a global.
 */
#include "script/DebugWindow.h"

#include <string>
#include <string_view>
#include <utility>

#include "foundation/Cp932.h"
#include "foundation/DebugOutput.h"
#include "host/MessageBoxHost.h"
#include "script/GuiScriptStateGroup.h"
#include "script/SceneEntry.h"
#include "textscript/ScriptError.h"
#include "textscript/ScriptVariable.h"

// Outlives the procedure object, so the next opening starts from the number kept last.
int32_t FlagDialogNumber = 0;

namespace {

// Dialog 117.
constexpr int kNameEdit = 1063, kValueEdit = 1064, kLabelEdit = 1067;
constexpr int kShowButton = 1065, kChangeButton = 1066, kJumpButton = 1068;
constexpr int kVariableListButton = 1074, kSceneFlagButton = 1076;
constexpr int kLineText = 1077, kChrText = 1069, kGrpText = 1070, kChlText = 1075, kWavText = 1071, kSe1Text = 1072,
              kSe2Text = 1073;
// What the name and the label fields hold: a variable name and a jump label
// with room for their terminators.
constexpr int kNameLimit = 29;
constexpr int kLabelLimit = static_cast<int>(GuiScriptStateGroup::kJumpLabelSize) - 1;

// Dialog 118.
constexpr int kDebugList = 1071;
// Both lists use dialog 118; only the scene flag list replaces its caption.
constexpr const char* kSceneFlagCaption = "シーン再生フラグ一覧";

// Dialog 112.
constexpr int kFlagEdit = 1027, kFlagArrows = 1026;
constexpr int kFlagMax = 2047;

constexpr const char* kNothing = "-----";
constexpr const char* kErrorCaption = "エラー";

// Returns void so that a handler can report and leave in one statement; the dialog stays open for
// another try.
void Error(const char* text) {
    ShowMessageBox(text, kErrorCaption, host::mb::Ok);
}

// An edit's text, cut at a character boundary to what its field holds.
std::string Field(host::DialogView& view, int id, int limit) {
    std::string text = view.GetText(id);
    // The limit counts bytes. Fifteen two-byte characters take 30 bytes, and a limit of 29 falls
    // inside the last one, so the cut comes at 28 and fourteen whole characters remain.
    text.resize(cp932::BoundaryAtOrBefore(text, static_cast<size_t>(limit)));
    return text;
}

// The number in the value field: digits as typed, or a value "表示" put
// there with its sign. More digits than 32 bits hold wrap, as the script's
// numbers do.
int32_t FieldValue(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    // The copy gives ParseDecimal a terminated string, which a string_view doesn't promise.
    const auto magnitude = static_cast<uint32_t>(ParseDecimal(std::string(text).c_str()));
    // Negated as unsigned, where wrapping is defined: "-5" gives magnitude 5, then 4294967291,
    // which converts to -5.
    return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

// The suffix goes only with a shown name, never with the dashes.
std::string NameOr(const SceneEntry& entry, bool shown, const char* suffix = "") {
    return shown ? std::string(entry.Name()) + suffix : kNothing;
}

}  // namespace

// --- The debug window ---------------------------------------------------

void DebugWindowProc::OnInit(host::DialogView& view) {
    view.LimitText(kNameEdit, kNameLimit);
    view.LimitText(kLabelEdit, kLabelLimit);
    if (host_.currentNode) view.SetText(kLineText, cp932::Format("%d", host_.currentNode->line - 1));
    // Backgrounds and characters share the one SceneDisplay entry, so its kind decides which of
    // the two texts gets the name and which gets dashes. Any other kind leaves both texts alone.
    switch (SceneDisplay.kind) {
        case SceneBlack:
            view.SetText(kGrpText, "Black");
            view.SetText(kChrText, kNothing);
            break;
        case SceneWhite:
            view.SetText(kGrpText, "White");
            view.SetText(kChrText, kNothing);
            break;
        case SceneBackground:
            view.SetText(kGrpText, std::string(SceneDisplay.Name()));
            view.SetText(kChrText, kNothing);
            break;
        case SceneCharacter:
            view.SetText(kGrpText, kNothing);
            view.SetText(kChrText, std::string(SceneDisplay.Name()));
            break;
        default:
            break;
    }
    view.SetText(kChlText, NameOr(SceneChl, SceneChl.kind != SceneOff));
    view.SetText(kWavText, NameOr(SceneBgm, SceneBgm.kind != SceneOff));
    // Only an effect that is off or played once is left out.
    for (auto [entry, id] : {std::pair{&SceneSe1, kSe1Text}, {&SceneSe2, kSe2Text}})
        view.SetText(id, NameOr(*entry, entry->kind != EffectOff && entry->kind != EffectOnce, " (Loop)"));
}

// Puts the value into the same edit that ChangeValue reads, so a number can be shown, altered and
// written back, sign included.
void DebugWindowProc::ShowValue(host::DialogView& view) {
    const std::string name = Field(view, kNameEdit, kNameLimit);
    if (name.empty()) return Error("変数名を入力してください");
    ScriptVariable* v = ScriptVariables.Find(ScriptVariable::kNumber, name);
    if (!v) return Error("変数がありません");
    view.SetText(kValueEdit, cp932::Format("%d", v->value));
}

// Both fields are checked before the lookup, so an empty value is reported before the offer to
// create a variable.
void DebugWindowProc::ChangeValue(host::DialogView& view) {
    const std::string name = Field(view, kNameEdit, kNameLimit);
    const std::string value = view.GetText(kValueEdit);
    if (name.empty()) return Error("変数名を入力してください");
    if (value.empty()) return Error("数値を入力してください");
    ScriptVariable* v = ScriptVariables.Find(ScriptVariable::kNumber, name);
    if (!v) {
        if (ShowMessageBox("変数がありません。新たに現在の数値で追加しますか？", kErrorCaption, host::mb::YesNo) !=
            host::answer::Yes)
            return;
        // Created with 0 only to get an entry; the assignment below stores the typed number for
        // new and old variables alike.
        v = ScriptVariables.SetNumber(name, 0);
    }
    v->value = FieldValue(value);
    ShowMessageBox("変更しました", "変数", host::mb::Ok);
}

// Only checks the label and records the request; the script doesn't move while the dialog is open.
void DebugWindowProc::Jump(host::DialogView& view) {
    const std::string label = Field(view, kLabelEdit, kLabelLimit);
    if (label.empty()) return Error("ラベル名を入力してください");
    // Used only to learn whether the label exists. The host gets the label's text, not this
    // pointer.
    ScriptState* page = nullptr;
    try {
        page = host_.FindLabel(label.c_str());
    } catch (const TextScript::ScriptError2& e) {
        // A label the page wait could not jump to: said here, not thrown
        // through the menu command into the running script.
        return Error(e.text);
    }
    if (!page) return Error("指定したラベルがありません");
    // Reached only once the label is found, so a mistyped label leaves any earlier request
    // unchanged.
    host_.jumpRequested = 1;
    cp932::CopyBounded(host_.debugJumpLabel, sizeof host_.debugJumpLabel, label);
    view.Close(0);
}

void DebugWindowProc::OnCommand(host::DialogView& view, int id, host::CommandCode) {
    switch (id) {
        case kShowButton:
            return ShowValue(view);
        case kChangeButton:
            return ChangeValue(view);
        case kJumpButton:
            return Jump(view);
        case kVariableListButton: {
            // The list runs on top of the debug window, which is still open when the list closes.
            VariableListProc list;
            host::RunDialog(kDebugListDialog, list);
            return;
        }
        case kSceneFlagButton: {
            SceneFlagListProc list(host_);
            host::RunDialog(kDebugListDialog, list);
            return;
        }
        case host::kIdCancel:
            view.Close(-1);
            return;
        default:
            return;
    }
}

// --- The lists ------------------------------------------------------------

void VariableListProc::OnInit(host::DialogView& view) {
    // A snapshot taken at opening. Names shorter than eight bytes are padded on the left, so "abc"
    // with 5 reads "     abc : 5"; longer names push the colon to the right.
    for (ScriptVariable* v = ScriptVariables.First(); v; v = ScriptVariableTable::Next(v))
        view.AddItem(kDebugList, cp932::Format("%8s : %d", v->name.c_str(), v->value));
}

void VariableListProc::OnCommand(host::DialogView& view, int id, host::CommandCode) {
    if (id == host::kIdOk || id == host::kIdCancel) view.Close(0);
}

void SceneFlagListProc::OnInit(host::DialogView& view) {
    view.SetCaption(kSceneFlagCaption);
    for (const std::string& flag : host_.sceneFlags) view.AddItem(kDebugList, flag);
}

void SceneFlagListProc::OnCommand(host::DialogView& view, int id, host::CommandCode) {
    if (id == host::kIdOk || id == host::kIdCancel) view.Close(0);
}

// --- The flag number ------------------------------------------------------

void FlagDialogProc::OnInit(host::DialogView& view) {
    view.SetRange(kFlagArrows, 0, kFlagMax);
    // Printed as unsigned, so a stored -1 would read 4294967295.
    view.SetText(kFlagEdit, cp932::Format("%u", static_cast<uint32_t>(FlagDialogNumber)));
    editFocused_ = false;
}

// Enter in the edit and a press of the OK button both arrive as kIdOk; this flag lets OnCommand
// tell them apart.
void FlagDialogProc::OnFocus(host::DialogView&, int id, bool gained) {
    if (id == kFlagEdit) editFocused_ = gained;
}

void FlagDialogProc::KeepNumber(host::DialogView& view) {
    // Read into a local first, so text that isn't a number leaves the kept one unchanged.
    int number = 0;
    if (host::ReadDialogNumber(view.GetText(kFlagEdit), number)) FlagDialogNumber = number;
}

void FlagDialogProc::OnCommand(host::DialogView& view, int id, host::CommandCode) {
    if (id == host::kIdOk) {
        // Enter in the edit only leaves it.
        if (editFocused_) {
            // Moving the focus makes OnFocus clear editFocused_, so the next Enter is taken as OK
            // and closes the dialog.
            view.SetFocus(host::kIdOk);
            return;
        }
        KeepNumber(view);
        view.Close(1);
    } else if (id == host::kIdCancel) {
        KeepNumber(view);
        view.Close(-1);
    }
}

// --- Opening them ---------------------------------------------------------

void ShowDebugWindow() {
    if (CurrentScriptHost) OpenDebugWindow(*CurrentScriptHost);
}

int OpenDebugWindow(GuiScriptStateGroup& host) {
    // The procedure holds a reference, so the host must outlive the dialog's run.
    DebugWindowProc proc(host);
    return host::RunDialog(kDebugWindowDialog, proc);
}

int ShowFlagDialog() {
    FlagDialogProc proc;
    return host::RunDialog(kFlagDialog, proc);
}
