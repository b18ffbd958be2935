#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "sound/SoundChannel.h"

class Archive;

// The stream channels as the game uses them.
constexpr int kMusicChannel = 0;
constexpr int kEffectChannel1 = 1;
constexpr int kEffectChannel2 = 2;
constexpr int kVoiceChannel = 3;

// The name the sound commands take for "stop the channel" instead of a sound.
constexpr std::string_view kStopSoundName = "00";

// The rate factor of a sound played at its own rate.
constexpr uint32_t kRecordedRate = 4096;

// Levels 0-255 (for LevelToAttenuation) of the settings' volumes 0-100: the
// whole output at its volume; music and effects at a tenth of theirs, the
// voice at its own.
int32_t MasterLevel(int volume);
int32_t ChannelLevel(int channel, int volume);

// The name PlayBgmOrVoice last started on each channel, whole. Only
// PlayBgmOrVoice compares it; the music gallery empties channel 0's.
extern std::array<std::string, kChannelCount> PlayingSoundNames;

// Plays "bgm/"name (looping) on channel 0, or "voice/"name once on any other
// channel, at the settings' volume. The same music still playing (ASCII case
// ignored) is left alone. A voice asked with force 0 stops the one before and
// is not started while skip mode runs or the right button or a Shift key is
// held; with the voice switched off it only stops.
void PlayBgmOrVoice(int channel, const char* name, int force);
// The same, for the title and the galleries.
void PlayMusic(int channel, const char* name, int force);
// Plays "se/"name on the channel (1 or 2), looping when loop is not 0, at the
// settings' effect volume; always from its start.
void PlaySe(int channel, const char* name, int loop);
// Starts name".ogg" of the source (a packed archive or a directory, both
// looked up the same way: ASCII case ignored, nothing outside the source)
// through PlayStream; returns its result, the channel or -1.
int PlayOggStream(Archive* source, const char* name, int channel, int loop, uint32_t rateFactor, int32_t attenuation,
                  int32_t pan);
