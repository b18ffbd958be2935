#pragma once
#include <cstdint>

// The small modal screens, drawn with sprites over whatever is on screen.
// Each adds its objects to RootObject, runs its own frame steps and takes
// everything away again on every way out; a script request (return to the
// title, a load) that comes meanwhile ends the screen and goes on to the
// caller. None of them changes the music.

// The question box: the question centred, "はい" and "いいえ" below it, the
// one under the pointer in red; a left click on one answers. 1 for "はい",
// 0 for "いいえ".
int AskYesNo(const char* question);

// One line centred on a panel: it waits until every key and button is let
// go, then stays for the time given or until a new click, OK or Cancel.
void ShowNotice(const char* text, uint32_t milliseconds);

// The maker's logo at start-up: it fades in, stays five seconds and fades
// out. A left click ends a fade at once; another ends the stay.
void ShowBrandLogo();

// The four pages of the manual with previous, next and close buttons (the
// pages go round); a right click closes it too.
void RunManualViewer();

// The eight ending pictures, each fading in, staying five seconds (a click
// ends the stay) and fading out.
void RunEndingSlideshow();
