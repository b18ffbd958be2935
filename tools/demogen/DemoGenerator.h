#pragma once
// Makes the demo game's data from the table of DemoData.h and the scripts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/demogen/DemoData.h"

namespace demo {

// A picture's pixels as the table gives them: ARGB, top row first.
std::vector<uint32_t> RenderPicture(const Picture& picture);

// The picture's file in its format; a picture without transparent pixels is
// written without an alpha channel.
std::string EncodePicture(const Picture& picture);

// The sound's file: a 16-bit PCM WAV or an Ogg Vorbis stream of its tone.
std::string EncodeSound(const Sound& sound);

// A script as the game reads it, from its UTF-8 source: CP932 with CR LF line
// ends (a byte-order mark is dropped). Throws std::runtime_error naming the
// script when a character has no CP932 form.
std::string GameScriptText(std::string_view utf8, std::string_view name);

struct ScriptFile {
    std::string name;  // entry name, e.g. "_start.txt"
    std::string utf8;
};

// Writes system.saf, script.saf and sound.saf into outDir, and the loose set
// into looseDir: its own system.saf beside "script/data" and "script/sound"
// (replaced whole). Throws std::runtime_error or saf::PackError naming what
// could not be made or written.
void WriteDemoData(const std::vector<ScriptFile>& scripts, const std::string& outDir, const std::string& looseDir);

}  // namespace demo
