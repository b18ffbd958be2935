/*
 * Starts music, voices and effects by name: it works out the level from Settings, adds folder and
 * ending to the name and passes the stream on to PlayStream with SoundSource. The music and voice
 * path first decides whether to play at all; effects simply replace what is on their channel. The
 * level functions turn volumes from 0 to 100 into levels, which LevelToAttenuation then converts.
 */
#include "script/SoundsByName.h"

#include "foundation/Cp932.h"
#include "foundation/InputState.h"
#include "main/state/DataSources.h"
#include "main/state/GameSettings.h"
#include "script/GameScreen.h"
#include "sound/SoundSystem.h"

// Written by PlayBgmOrVoice to recognise a sound that is already playing; PlaySe does not touch
// it.
std::array<std::string, kChannelCount> PlayingSoundNames;

// Integer division rounds down: volume 50 gives 127, 100 gives 255.
int32_t MasterLevel(int volume) {
    return volume * 255 / 100;
}

int32_t ChannelLevel(int channel, int volume) {
    const int32_t level = volume * 255 / 100;
    // Everything but the voice runs at a tenth: volume 80 is level 204 for the voice and 20 for
    // music or effects.
    return channel == kVoiceChannel ? level : level / 10;
}

namespace {

// The right button and both Shift keys keep a voice from starting.
constexpr uint32_t kVoiceHoldBits = InputBit::MouseRight | InputBit::LeftShift | InputBit::RightShift;

int32_t Level(int channel, uint8_t enabled, uint8_t volume) {
    return enabled ? ChannelLevel(channel, volume) : 0;
}

// Building a std::string from a null pointer is undefined, so null becomes an empty name.
std::string Safe(const char* name) {
    return name ? name : "";
}

}  // namespace

void PlayBgmOrVoice(int channel, const char* name, int force) {
    if (channel < 0 || channel >= kChannelCount) return;
    const std::string sound = Safe(name);
    if (channel == kVoiceChannel) {
        if (!Settings.EnableVoice) {
            StopChannel(kVoiceChannel);
            return;
        }
        if (force == 0) {
            // The old voice ends even when skip mode or a held button keeps the new one from
            // starting.
            StopChannel(kVoiceChannel);
            if (SkipState != SkipOff || (InputState.Held & kVoiceHoldBits)) return;
        }
    }
    // Asking for the same sound again lets it run on instead of starting it over.
    if (GetChannelState(channel) == 1 && cp932::EqualsNoCase(PlayingSoundNames[channel], sound)) return;
    StopChannel(channel);
    const int32_t level = channel == kVoiceChannel ? Level(channel, Settings.EnableVoice, Settings.VoiceVolume)
                                                   : Level(channel, Settings.EnableBgm, Settings.BgmVolume);
    PlayingSoundNames[channel] = sound;
    const bool music = channel == kMusicChannel;
    const std::string path = (music ? "bgm/" : "voice/") + sound;
    PlayOggStream(SoundSource, path.c_str(), channel, music ? 1 : 0, kRecordedRate, LevelToAttenuation(level), 0);
}

void PlayMusic(int channel, const char* name, int force) {
    PlayBgmOrVoice(channel, name, force);
}

void PlaySe(int channel, const char* name, int loop) {
    StopChannel(channel);
    const int32_t level = Level(channel, Settings.EnableSe, Settings.SeVolume);
    const std::string path = "se/" + Safe(name);
    PlayOggStream(SoundSource, path.c_str(), channel, loop, kRecordedRate, LevelToAttenuation(level), 0);
}

int PlayOggStream(Archive* source, const char* name, int channel, int loop, uint32_t rateFactor, int32_t attenuation,
                  int32_t pan) {
    // A directory source serves its files like entries, so the path never
    // leaves it; with no source nothing plays.
    if (!source) return -1;
    const std::string entry = Safe(name) + ".ogg";
    return PlayStream(source, entry.c_str(), channel, loop, rateFactor, attenuation, pan);
}
