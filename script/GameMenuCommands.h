#pragma once

// The main menu's commands whose screens and dialogs belong to the game: the
// save and load dialogs, the debug window and the flag dialog, the settings
// and name dialogs, and the manual. Other ids do nothing.
void RunGameMenuCommand(int command);
