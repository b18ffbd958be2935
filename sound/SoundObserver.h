#pragma once
// Lets a listener hear what the program asks of the stream channels: each
// sound started (with its entry name, loop flag, attenuation and pan), each
// channel stopped while it played, and each volume change. The replay tool's
// sound log and the tests read the game's sound through it. Nothing is told of
// a sound that ends by itself on the sound thread.
#include <cstdint>
#include <functional>
#include <string>

struct SoundEvent {
    enum Kind { Start, Stop, Volume };
    Kind kind;
    int channel;
    std::string name;  // the entry started; empty for the other kinds
    int loop = 0;
    int32_t attenuation = 0;
    int32_t pan = 0;
};

// Called under the sound lock, on the thread that made the request.
using SoundObserver = std::function<void(const SoundEvent&)>;

// Installs the listener (an empty one: nobody listens).
void SetSoundObserver(SoundObserver observer);
// Tells the listener, if there is one.
void NotifySoundObserver(const SoundEvent& event);
