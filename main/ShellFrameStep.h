#pragma once
#include <cstdint>
#include <functional>

struct ACT;

// Frame skipping: the frames to skip after each repaint, and those still to skip.
extern int FrameSkipReload;
extern int FrameSkipCountdown;
// The skip-typing flag the text layer reads; RunGame points it at its flag.
extern int* SkipFlagPointer;

// What a frame does beyond the shell's own steps, set as the subsystems come
// up: the scene tree's update, the window's repaint (true when it drew), and
// the 16-bit main screen's frame-skip counters.
struct FrameHooks {
    std::function<void()> updateScene;
    std::function<bool()> repaint;
    // The window's content was lost: everything is drawn again.
    std::function<void()> paintWindow;
    std::function<void(int reload)> setMainScreenSkip;
};
FrameHooks& GetFrameHooks();

// One frame, in this order: messages (an orderly quit when the close was
// confirmed; a quit message ends the pumping; while inactive, only messages,
// waiting for them), script requests, the cursor, input, task slots 0 and 1, the
// scene, slot 2, the repaint with frame skipping, slots 3 to 15.
void ShellFrameStep();

// The frame-skip values of a drawing speed (SkipFrame 0 automatic, else a
// repaint every n-th frame), for the frame step and the main screen.
void SetFrameSkip(int reload);
int FrameSkipReloadFor(int skipFrame);  // at start-up: SkipFrame - 1, or 1 for automatic

// The task in slot 0 that ends the program in the orderly way on F12.
int QuitKeyTask(ACT* task, unsigned message, uintptr_t arg1, uintptr_t arg2);

// Raises the orderly quit (an ExceptionHandle of type 1).
[[noreturn]] void RaiseOrderlyQuit();

// Level 0-255 to attenuation in hundredths of a decibel (the sound system's own).
int32_t VolumeToAttenuation(int32_t level);
// Stops channels 0 to 3.
void StopAllSounds();

// Keeps the shape (0-2; any other index changes nothing) and gives it to the
// main screen's software cursor when there is one.
void SelectCursorShape(int index);
extern int CursorShape;
