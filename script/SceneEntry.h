#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// One part of the scene as save files record it: a kind and a name.
struct SceneEntry {
    static constexpr size_t kNameSize = 31;  // with the terminating zero

    uint8_t kind;
    char name[kNameSize];

    // The name up to its terminator, never past the field (a record read
    // from a file may lack one).
    std::string_view Name() const { return {name, strnlen(name, kNameSize)}; }
};
static_assert(sizeof(SceneEntry) == 32 && alignof(SceneEntry) == 1);

// Kinds of SceneDisplay.
enum SceneDisplayKind : uint8_t {
    SceneBlack = 0,
    SceneWhite = 1,
    SceneBackground = 2,  // name: a background code
    SceneCharacter = 3,   // name: a character code shown as the background
};
// Kinds of SceneChl and SceneBgm: 0 none, 1 shown or playing.
constexpr uint8_t SceneOff = 0;
constexpr uint8_t SceneOn = 1;
// Kinds of SceneSe1 and SceneSe2.
enum SceneEffectKind : uint8_t {
    EffectOff = 0,
    EffectOnce = 1,
    EffectLooping = 2,
};

extern SceneEntry SceneDisplay;
extern SceneEntry SceneChl;
extern SceneEntry SceneBgm;
extern SceneEntry SceneSe1;
extern SceneEntry SceneSe2;

// Every kind 0; the names stay.
void ResetSceneState();

// Throws TextScript::ScriptError2 (at line) for a name that a scene entry
// cannot hold: kNameSize bytes or more.
void RequireSceneName(const char* name, int line);
// Stores kind and name (cut at a character boundary when too long).
void SetSceneEntry(SceneEntry& entry, uint8_t kind, std::string_view name);
