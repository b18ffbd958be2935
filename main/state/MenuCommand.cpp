/*
 * Passes menu item changes to the display once MainHwnd is set.
 */
#include "main/state/MenuCommand.h"

#include "host/Display.h"
#include "main/state/ShellState.h"

void EnableMenuCommand(int id, bool enabled) {
    if (MainHwnd) host::GetDisplay().EnableMenuItem(MainHwnd, id, enabled);
}
