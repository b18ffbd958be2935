#pragma once
#include <cstdint>

#include "main/state/GameSettings.h"

// The typing and auto-advance speeds of the message commands, as the menu's
// speed items and the settings file's indices set them.

// Percent applied to the message window's per-character delay.
extern int32_t MessageWaitPercent;
// The text layer's auto-advance delay, in milliseconds.
extern int32_t MessageSkipValue;

constexpr int32_t kDefaultMessageWaitPercent = 100;
constexpr int32_t kDefaultMessageSkipValue = 1;

// The table values of the typing speed indices 0-3, fastest first, and of
// the skip speed indices 0-4 (0: no auto-advance delay), fastest first.
constexpr int32_t kMessageWaitPercents[] = {0, 50, 200, 400};
constexpr int32_t kMessageSkipValues[] = {0, 1, 100, 600, 1000};

// What the settings dialogs changed since the message commands last looked.
enum SettingsChangedBit : int32_t {
    SettingsChangedDisplaySpeed = 2,
    SettingsChangedTextSkip1 = 4,  // the skip button's visibility is set again
    SettingsChangedTextSkip2 = 8,
    SettingsChangedFontName = 16,  // the message is laid out again in the new font
};
extern int32_t SettingsChanged;

// The setters and getters SetMessageSpeedHandlers installs. A setter's index
// outside its table is taken as the nearest end; a getter gives the index of
// the value in use, and for a value the table lacks the normal speed (wait 2,
// skip 3).
MessageSpeedHandlers GameMessageSpeedHandlers();
