#pragma once
#include <cstdint>

#include "host/Dialog.h"

class GuiScriptStateGroup;

// The debug window of a running scenario (dialog 117): where the script
// stands and what the scene shows, the script variables read and changed by
// name, their list and the scene flags (dialog 118), and a jump to a label
// that the next page wait performs. Beside it the flag-number dialog (112).

constexpr int kDebugWindowDialog = 117;
constexpr int kDebugListDialog = 118;
constexpr int kFlagDialog = 112;

// Dialog 117 for a host. Closes with 0 after a jump was asked, else -1.
class DebugWindowProc : public host::DialogProcedure {
public:
    explicit DebugWindowProc(GuiScriptStateGroup& host) : host_(host) {}
    void OnInit(host::DialogView& view) override;
    void OnCommand(host::DialogView& view, int id, host::CommandCode code) override;

private:
    void ShowValue(host::DialogView& view);
    void ChangeValue(host::DialogView& view);
    void Jump(host::DialogView& view);

    GuiScriptStateGroup& host_;
};

// Dialog 118 listing the live script variables as "%8s : %d" (the list keeps
// them sorted). Closes with 0.
class VariableListProc : public host::DialogProcedure {
public:
    void OnInit(host::DialogView& view) override;
    void OnCommand(host::DialogView& view, int id, host::CommandCode code) override;
};

// Dialog 118 listing the scene flags of a host. Closes with 0.
class SceneFlagListProc : public host::DialogProcedure {
public:
    explicit SceneFlagListProc(const GuiScriptStateGroup& host) : host_(host) {}
    void OnInit(host::DialogView& view) override;
    void OnCommand(host::DialogView& view, int id, host::CommandCode code) override;

private:
    const GuiScriptStateGroup& host_;
};

// The number the flag dialog shows and keeps; 0 at the start.
extern int32_t FlagDialogNumber;

// Dialog 112 on FlagDialogNumber. Its "ON" and "OFF" act on nothing. Closes
// with 1 (OK) or -1 (cancel); both keep the number typed when it reads as one.
class FlagDialogProc : public host::DialogProcedure {
public:
    void OnInit(host::DialogView& view) override;
    void OnCommand(host::DialogView& view, int id, host::CommandCode code) override;
    void OnFocus(host::DialogView& view, int id, bool gained) override;

private:
    void KeepNumber(host::DialogView& view);

    bool editFocused_ = false;
};

// The debug window for the running scenario's host; nothing outside one.
void ShowDebugWindow();
// Runs dialog 117 for the host; its result.
int OpenDebugWindow(GuiScriptStateGroup& host);
// Runs dialog 112; its result.
int ShowFlagDialog();
