/*
 * Defines the shared settings with their start values and routes the message speeds either to
 * installed handlers or to the values kept here.
 */
#include "main/state/GameSettings.h"

GameSettings Settings;
std::vector<std::string> FontNames;

int32_t SkipFrame = 1;
int32_t RefreshRate = 0;
int32_t SoundFreq = 0;
int32_t SoundPriority = 0;
int32_t StreamSize = 4;
int32_t MessageWait = 2;
int32_t MessageSkip = 3;
int32_t SoundFlag = 1;

int32_t DebugLevel = 0;
int32_t UseArchives = 0;
int32_t NoCursorSampling = 0;
int32_t NoMmx = 0;
int32_t SelectDriver = 0;

namespace {
MessageSpeedHandlers handlers;
int keptWait = 2;
int keptSkip = 3;
}  // namespace

// Speeds kept so far are not passed on to the new handlers. Each pointer is tested on its own, so
// one left null still uses the kept value.
void SetMessageSpeedHandlers(const MessageSpeedHandlers& h) {
    handlers = h;
}

void SetMessageWait(int index) {
    if (handlers.setWait)
        handlers.setWait(index);
    else
        keptWait = index;
}

int GetMessageWait() {
    return handlers.getWait ? handlers.getWait() : keptWait;
}

void SetMessageSkip(int index) {
    if (handlers.setSkip)
        handlers.setSkip(index);
    else
        keptSkip = index;
}

int GetMessageSkip() {
    return handlers.getSkip ? handlers.getSkip() : keptSkip;
}
