#pragma once
#include "host/Display.h"

// Module-level words of the application shell that the menu commands and the
// game layer write and the frame step reads.

// A script request for the next frame step: 0 none, 1 return to the title,
// 2 load the pending save slot, 3 step back.
enum ScriptRequest : int {
    RequestNone = 0,
    RequestTitle = 1,
    RequestLoad = 2,
    RequestStepBack = 3,
};

extern int PendingScriptRequest;
// Set when the user confirmed closing the window; the frame step then quits.
extern int QuitRequested;
// 1 while the application is active; while it is 0 the game does not advance.
extern int AppActive;

// The main window: owner of every dialog and message box.
extern host::WindowId MainHwnd;

class TransformGroup;
class RootWindowObject;
class MainScreen;
// The root of the scene tree (its only child is the 16-bit main screen) and
// the top of all drawing, whose window view shows the main window's frames.
extern TransformGroup* SceneRoot;
extern RootWindowObject* RootObject;
// The 16-bit main screen of the run: null before start-up and after shutdown.
extern MainScreen* TheMainScreen;

class DibSurface;
// The interface picture "SYSTEM" of the system source (buttons, window parts,
// cursors), loaded once at start-up and kept until the program ends.
extern DibSurface* SystemPicture;
