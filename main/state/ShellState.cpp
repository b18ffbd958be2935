/*
 * Defines the shell's shared state; the application counts as active from the start.
 */
#include "main/state/ShellState.h"

int PendingScriptRequest = 0;
int QuitRequested = 0;
int AppActive = 1;
host::WindowId MainHwnd = 0;
TransformGroup* SceneRoot = nullptr;
RootWindowObject* RootObject = nullptr;
MainScreen* TheMainScreen = nullptr;
DibSurface* SystemPicture = nullptr;
