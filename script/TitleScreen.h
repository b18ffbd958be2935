#pragma once

class DibSurface;
class PictureObject;

// The title screen every pass of the game starts with: six buttons of
// "title/title" (manual, start, load, configuration, extras, exit) over the
// title music, chosen with the pointer, activated with a left click.
// Returns 0 to leave the program, 1 for a new game (SkipPrologue set as the
// player chose), n >= 2 to load save slot n - 2, and -1 when a return to the
// title was asked while it was shown.
int RunTitleScreen();

// The configuration submenu over the title: the system, sound and hero-name
// dialogs and back; a right click is back.
void RunConfigMenu(DibSurface* title);
// The extras submenu: the CG, scene-replay and music galleries and back; a
// right click is back. The title's background is hidden while a gallery is
// open.
void RunExtrasMenu(DibSurface* title, PictureObject& background);
