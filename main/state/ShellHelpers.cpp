/*
 * Small stateless helpers for rectangles, files and the main menu, whose items are reached through
 * MainHwnd.
 */
#include "main/state/ShellHelpers.h"

#include <cstdio>

#include "host/Display.h"
#include "main/state/ShellState.h"

Rect MoveRectTo(Rect rect, int32_t x, int32_t y) {
    // Right and bottom are set first because they need the old left and top: 10 to 30 moved to 100
    // becomes 100 to 120.
    rect.right = x + (rect.right - rect.left);
    rect.bottom = y + (rect.bottom - rect.top);
    rect.left = x;
    rect.top = y;
    return rect;
}

int FileExists(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

void EnableMainMenuItem(int id, bool enabled) {
    if (MainHwnd) host::GetDisplay().EnableMenuItem(MainHwnd, id, enabled);
}

std::string MainMenuItemCaption(int id) {
    return MainHwnd ? host::GetDisplay().MenuItemCaption(MainHwnd, id) : std::string();
}

void SetMainMenuItemCaption(int id, const std::string& caption) {
    if (MainHwnd) host::GetDisplay().SetMenuItemCaption(MainHwnd, id, caption);
}
