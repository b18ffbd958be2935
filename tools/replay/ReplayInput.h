#pragma once
// The replay tool's input: one event a line, "FRAME EVENT ARGS", FRAME
// counting the frame steps from the start (0: before the first one). Blank
// lines are skipped and '#' starts a comment (at the start of a line or after
// a blank); the text of "dialog ID text TEXT" runs to the end of its line.
//
//   key NAME down|up             NAME: a DirectInput key name (RETURN, F12, A, ...)
//   press X Y left|right         the pointer moves to X, Y (client coordinates)
//   release X Y left|right       and the button goes down or up
//   move X Y
//   wheel N                      N notches, positive away from the user
//   menu ID                      a menu command id
//   answer yes|no|ok|cancel      the answer of the next message box
//   snap NAME                    OUT_DIR/NAME.png of the frame shown
//   close                        the window's close box
//   dialog ID press | text TEXT | check 0|1 | select N | value N | key NAME
//                                on control ID of the open dialog (TEXT in UTF-8)
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless/ScriptedDialogHost.h"

struct ReplayEvent {
    enum Kind { Key, Press, Release, Move, Wheel, Menu, Answer, Snap, Close, Dialog };

    int line = 0;   // in the input, from 1
    int frame = 0;  // the frame steps done before the event happens
    Kind kind = Close;
    uint8_t scanCode = 0;  // Key
    bool down = false;     // Key
    int x = 0, y = 0;      // Press, Release, Move
    int button = 0;        // Press, Release: 0 left, 1 right (the mouse state's button index)
    int value = 0;         // Wheel: notches; Menu: the command id; Answer: a host::answer code
    std::string text;      // Snap: the file name without ".png"
    host::DialogEvent dialog;
};

// Reads the whole input; false with "line N: fault" in error.
bool ParseReplayInput(std::string_view text, std::vector<ReplayEvent>& out, std::string& error);

// Reads one line (numbered lineNumber). False with the fault (without the line
// number) in error; true with hasEvent false for a blank or comment line.
bool ParseReplayLine(std::string_view line, int lineNumber, ReplayEvent& out, bool& hasEvent, std::string& error);

// The DirectInput scan code of a key name (ASCII case ignored), or 0.
uint8_t ScanCodeOfKeyName(std::string_view name);

// The name of an answer code ("yes", "no", "ok", "cancel"), or "?".
const char* AnswerName(int answer);
