#pragma once
#include <string>

#include "foundation/Rect.h"

// Small helpers of the application shell that the game layer uses too.

// The rectangle moved so that its top-left corner is at (x, y), its size kept.
Rect MoveRectTo(Rect rect, int32_t x, int32_t y);

// 1 when the file opens for reading (it is closed again at once), else 0.
int FileExists(const char* path);

// The main menu's items by command id, as the game layer changes them; each
// does nothing (or gives an empty caption) while there is no main window.
void EnableMainMenuItem(int id, bool enabled);
std::string MainMenuItemCaption(int id);
void SetMainMenuItemCaption(int id, const std::string& caption);
