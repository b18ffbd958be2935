/*
 * Moves the program's settings between the ini file and the global state, in both directions.
 * ReadSettings takes each value as text with a textual default, turns it into a number and repairs
 * what is out of range before storing it in Settings or in a separate global such as SkipFrame or
 * StreamSize. WriteSettings puts the current values back under the same keys, so a key added to
 * one function needs its counterpart in the other. The Options text is the exception: it is handed
 * to the caller and not written back.
 */
#include "main/SettingsFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/Cp932.h"
#include "host/ProgramDirectory.h"
#include "main/state/GameSettings.h"
#include "sound/SoundSystem.h"

const char kSettingsSection[] = "ORVELLA";

namespace {

constexpr size_t kValueBuffer = 256;

// A key's value; a key present with an empty value also gets the default.
std::string Value(const host::IniFile& ini, const char* key, const char* fallback) {
    std::string v = ini.Get(kSettingsSection, key, fallback, kValueBuffer);
    return v.empty() ? std::string(fallback) : v;
}

int Number(const host::IniFile& ini, const char* key, const char* fallback) {
    // atoi gives 0 for text that is not a number, so the fallback stands in only for a missing or
    // empty value: "on" reads as 0, not as the default.
    return std::atoi(Value(ini, key, fallback).c_str());
}

uint8_t NonNegativeByte(const host::IniFile& ini, const char* key, const char* fallback) {
    int v = Number(ini, key, fallback);
    // A negative number becomes 0, which for the Enable keys means off: -1 is stored as 0, not as
    // the default 1.
    return static_cast<uint8_t>(v < 0 ? 0 : v);
}

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

void Put(host::IniFile& ini, const char* key, int value) {
    ini.Set(kSettingsSection, key, std::to_string(value));
}

// Reads up to four comma-separated numbers; the missing ones keep their defaults.
void ReadBaseColor(const std::string& text, uint8_t out[4]) {
    const uint8_t defaults[4] = {64, 64, 240, 160};
    int values[4];
    // sscanf stops at the first part that does not fit and returns how many it stored, so "10,20"
    // gives 10, 20, 240, 160. For blank text it returns -1, and the loop then takes all four
    // defaults without touching the unset values.
    int n = std::sscanf(text.c_str(), "%d,%d,%d,%d", &values[0], &values[1], &values[2], &values[3]);
    for (int i = 0; i < 4; ++i) out[i] = i < n ? static_cast<uint8_t>(values[i]) : defaults[i];
}

}  // namespace

std::string SettingsFilePath() {
    return host::ProgramDirectory() + "orvella.ini";
}

std::string ReadSettings(const host::IniFile& ini) {
    // Only the exact text "1" selects full screen. The default "2", like any other text, gives 0.
    Settings.FullScreen = Value(ini, "FullScreen", "2") == "1" ? 1 : 0;
    Settings.DisplaySpeed = static_cast<uint8_t>(Number(ini, "DisplaySpeed", "0"));
    Settings.TextSkip1 = static_cast<uint8_t>(Number(ini, "TextSkip1", "1"));
    Settings.TextSkip2 = static_cast<uint8_t>(Number(ini, "TextSkip2", "1"));
    ReadBaseColor(Value(ini, "BaseColor", "64,64,240,160"), Settings.BaseColor);
    cp932::CopyBounded(Settings.FontName, sizeof Settings.FontName, Value(ini, "FontName", "ＭＳ 明朝"));
    Settings.EnableVoice = NonNegativeByte(ini, "EnableVoice", "1");
    Settings.EnableBgm = NonNegativeByte(ini, "EnableBgm", "1");
    Settings.EnableSe = NonNegativeByte(ini, "EnableSe", "1");
    Settings.MainVolume = NonNegativeByte(ini, "MainVolume", "50");
    Settings.BgmVolume = NonNegativeByte(ini, "BgmVolume", "50");
    Settings.VoiceVolume = NonNegativeByte(ini, "VoiceVolume", "50");
    Settings.SeVolume = NonNegativeByte(ini, "SeVolume", "50");

    // Any value is kept: the menu checks 1 frame for a value it has no item
    // for, and the frame step repaints every SkipFrame-th frame.
    int skip = Number(ini, "SkipFrame", "1");
    // Zero must survive here, because the frame step takes it as automatic skipping; only a
    // negative number falls back to 1.
    SkipFrame = skip < 0 ? 1 : skip;
    int refresh = Number(ini, "RefreshRate", "0");
    RefreshRate = refresh < 0 ? 0 : refresh;
    int freq = Number(ini, "SoundFreq", "0");
    // This stays a small code, not a rate in hertz; StartSound turns it into one.
    SoundFreq = freq < 0 ? 0 : freq;
    int priority = Number(ini, "SoundPriority", "0");
    SoundPriority = priority < 0 ? 0 : priority;
    // Seconds of sound per stream buffer, within what the sound system holds.
    int stream = Number(ini, "StreamSize", "4");
    // Negative and merely out-of-range values part ways here: -1 gives the default 4, while 0 is
    // raised to 1 and a large value is cut to kMaxStreamSize. The two message keys below follow
    // the same pattern, so a MessageWait of -1 becomes 2 and one of 9 becomes 3.
    StreamSize = stream < 0 ? 4 : Clamp(stream, 1, kMaxStreamSize);
    int wait = Number(ini, "MessageWait", "2");
    MessageWait = wait < 0 ? 2 : Clamp(wait, 0, 3);
    int messageSkip = Number(ini, "MessageSkip", "3");
    MessageSkip = messageSkip < 0 ? 3 : Clamp(messageSkip, 0, 4);
    return ini.Get(kSettingsSection, "Options", "", kValueBuffer);
}

void WriteSettings(host::IniFile& ini, int windowed) {
    // FullScreen is the inverse of windowed: 1 writes 0 and 0 writes 1. A negative windowed means
    // there is no display to ask, so the stored setting is used.
    int full = windowed < 0 ? (Settings.FullScreen ? 1 : 0) : (windowed ? 0 : 1);
    Put(ini, "FullScreen", full);
    // The three flags are written as 0 or 1 whatever nonzero byte was read, so a DisplaySpeed of 5
    // comes back as 1.
    Put(ini, "DisplaySpeed", Settings.DisplaySpeed ? 1 : 0);
    Put(ini, "TextSkip1", Settings.TextSkip1 ? 1 : 0);
    Put(ini, "TextSkip2", Settings.TextSkip2 ? 1 : 0);
    ini.Set(kSettingsSection, "BaseColor",
            cp932::Format("%d,%d,%d,%d", Settings.BaseColor[0], Settings.BaseColor[1], Settings.BaseColor[2],
                          Settings.BaseColor[3]));
    char font[sizeof Settings.FontName + 1];
    // strnlen stops at the end of the field, so a name that fills FontName without a terminator is
    // not read past its end. The extra byte in font leaves room for the terminator in that case.
    cp932::CopyBounded(font, sizeof font,
                       std::string_view(Settings.FontName, strnlen(Settings.FontName, sizeof Settings.FontName)));
    ini.Set(kSettingsSection, "FontName", font);
    Put(ini, "EnableVoice", Settings.EnableVoice);
    Put(ini, "EnableBgm", Settings.EnableBgm);
    Put(ini, "EnableSe", Settings.EnableSe);
    Put(ini, "MainVolume", Settings.MainVolume);
    Put(ini, "BgmVolume", Settings.BgmVolume);
    Put(ini, "VoiceVolume", Settings.VoiceVolume);
    Put(ini, "SeVolume", Settings.SeVolume);
    Put(ini, "SkipFrame", SkipFrame);
    Put(ini, "RefreshRate", RefreshRate);
    Put(ini, "SoundFreq", SoundFreq);
    Put(ini, "SoundPriority", SoundPriority);
    Put(ini, "StreamSize", StreamSize);
    Put(ini, "MessageWait", GetMessageWait());
    Put(ini, "MessageSkip", GetMessageSkip());
}
