#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The settings record shared by the settings file, the dialogs and the game
// layer, with the further settings values and the command-line state. The
// shell reads them at start-up and writes them back at shutdown.
struct GameSettings {
    uint8_t FullScreen;    // 1 full screen, 0 window
    uint8_t DisplaySpeed;  // 1 fast graphics
    uint8_t TextSkip1;     // skip stops at pages not yet read
    uint8_t TextSkip2;     // skip ends at a choice
    uint8_t BaseColor[4];  // red, green, blue, alpha of the message window
    char FontName[32];     // zero-terminated
    uint8_t EnableVoice;
    uint8_t EnableBgm;
    uint8_t EnableSe;
    uint8_t MainVolume;
    uint8_t BgmVolume;
    uint8_t VoiceVolume;
    uint8_t SeVolume;
};

extern GameSettings Settings;

// Names of the installed fonts that the settings dialog offers (CP932),
// listed when the game starts.
extern std::vector<std::string> FontNames;

extern int32_t SkipFrame;  // 1, 2, 4, 8, 16: repaint every n-th frame; 0 automatic
extern int32_t RefreshRate;
extern int32_t SoundFreq;
extern int32_t SoundPriority;
extern int32_t StreamSize;
extern int32_t MessageWait;  // start value of the typing speed index 0-3
extern int32_t MessageSkip;  // start value of the skip speed index 0-4
extern int32_t SoundFlag;    // 1 unless -S

// Command-line state.
extern int32_t DebugLevel;        // 0, 1 or 2
extern int32_t UseArchives;       // -A
extern int32_t NoCursorSampling;  // -I
extern int32_t NoMmx;             // -M
extern int32_t SelectDriver;      // --SELDRIVER

// The typing and skip speeds in use. The game layer's message code installs
// its own setters and getters; until then the values are kept here.
struct MessageSpeedHandlers {
    void (*setWait)(int index) = nullptr;
    int (*getWait)() = nullptr;
    void (*setSkip)(int index) = nullptr;
    int (*getSkip)() = nullptr;
};
void SetMessageSpeedHandlers(const MessageSpeedHandlers& handlers);
void SetMessageWait(int index);
int GetMessageWait();
void SetMessageSkip(int index);
int GetMessageSkip();
