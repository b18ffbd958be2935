#pragma once
#include <cstdint>

// The scenario driver: one pass of the game, from the title screen (or a
// save file) through the script to what the start-up loop must do next.

// The page-read mark that says the game has been completed is set when a
// run ends with this variable not 0.
constexpr const char* kCompletedVariable = "REPR";
// Where a new game starts when the title screen was told to skip the prologue.
constexpr const char* kPrologueEndLabel = "PRSK";

// Set by the title screen when the player chose to skip the prologue.
extern int32_t SkipPrologue;

// Plays one pass of the scenario scriptName. mode 0 or 1: the title screen
// first; n >= 2: save file n - 1 is loaded and played from. Returns 0 to end
// the program, 1 to show the title again, n >= 2 to load save file n - 1 on
// the next call. The system file is read before the title and written on
// every way out after it. An ExceptionHandle (an error, the orderly quit)
// leaves after that; a script request that reaches the driver is answered
// (the title: 1, a load: PendingLoadSlot + 2; a step back shows the title
// again).
int RunScenario(const char* scriptName, int mode);

// The variable snapshot emptied at the end of the program.
void ResetVariableSnapshot();

// The per-character callback of typing: a font chosen meanwhile (the
// FontName bit of SettingsChanged) throws ScriptException Relayout.
void RelayoutCallback(int userData);
