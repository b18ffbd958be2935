#pragma once
#include <string>

#include "host/IniFile.h"

// The settings file orvella.ini beside the program, section "ORVELLA".
extern const char kSettingsSection[];
std::string SettingsFilePath();

// Reads every key into Settings and the further values (defaults for missing
// and empty keys, values out of range clamped) and returns the Options text.
std::string ReadSettings(const host::IniFile& ini);

// Writes every key but Options, in the order of reading. windowed is the
// display's mode (FullScreen is written from it); without a display device
// (windowed < 0) the record's FullScreen is written.
void WriteSettings(host::IniFile& ini, int windowed);
