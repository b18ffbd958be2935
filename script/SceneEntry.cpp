/*
 * Holds the five current parts of the scene as fixed-size records; an overlong name either throws
 * in RequireSceneName or is cut in SetSceneEntry.
 */
#include "script/SceneEntry.h"

#include "foundation/Cp932.h"
#include "textscript/ScriptError.h"

SceneEntry SceneDisplay{};
SceneEntry SceneChl{};
SceneEntry SceneBgm{};
SceneEntry SceneSe1{};
SceneEntry SceneSe2{};

void ResetSceneState() {
    for (SceneEntry* e : {&SceneDisplay, &SceneChl, &SceneBgm, &SceneSe1, &SceneSe2}) e->kind = 0;
}

void RequireSceneName(const char* name, int line) {
    // 30 bytes is the longest name that passes, since the terminator needs the last one.
    if (std::strlen(name) >= SceneEntry::kNameSize)
        throw TextScript::ScriptError2(line, "名前が長すぎます。[%s]", name);
}

void SetSceneEntry(SceneEntry& entry, uint8_t kind, std::string_view name) {
    entry.kind = kind;
    std::memset(entry.name, 0, sizeof entry.name);
    cp932::CopyBounded(entry.name, sizeof entry.name, name);
}
