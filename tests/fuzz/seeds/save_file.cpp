// Save files from the game's own writer: with and without a thumbnail (one
// made from a screen), before the first page break and at a page, with
// variables and with messages in the history list, and one whose page the
// script does not have.
#include <cstring>
#include <memory>
#include <string>

#include "common/Seeds.h"
#include "draw/surface/DibSurface.h"
#include "script/GameScreen.h"
#include "script/SaveFile.h"
#include "script/SceneEntry.h"
#include "support/TestText.h"
#include "textscript/ScriptVariable.h"

namespace {

std::string Save(const SaveFileHeader& header) {
    std::string out;
    if (!BuildSaveFile(header, out)) throw std::runtime_error("the save file cannot be built");
    return out;
}

}  // namespace

void fuzz::MakeSeeds(Seeds& seeds) {
    auto header = std::make_unique<SaveFileHeader>();
    std::memset(header.get(), 0, sizeof *header);
    const std::string comment = testing_support::Sjis(u8"第二章 はじまり");
    std::memcpy(header->comment, comment.data(), comment.size());
    header->time = host::CalendarTime{2024, 5, 3, 17, 21, 4, 9, 250};
    seeds.Add("empty-before-first-page", Save(*header));

    SetSceneEntry(SceneDisplay, SceneBackground, "BGA0001");
    SetSceneEntry(SceneChl, SceneOn, "A000100");
    SetSceneEntry(SceneBgm, SceneOn, "THEME");
    SetSceneEntry(SceneSe1, EffectLooping, "RAIN");
    SetSceneEntry(SceneSe2, EffectOnce, "DOOR");
    VariableSnapshot.SetNumber("FLAG", 7);
    VariableSnapshot.SetNumber(testing_support::Sjis(u8"残り"), -3);
    header->page = 2;
    const std::string scene = Save(*header);
    seeds.Add("scene-and-variables", scene);

    // The writer keeps no history; the reader takes one before the variables.
    std::string withMessages = scene;
    withMessages.replace(kSaveListsOffset, 1,
                         testing_support::Sjis(u8"「こんにちは」") + '\0' + "second" + '\0' + '\0');
    seeds.Add("messages", withMessages);

    header->page = 9;
    seeds.Add("page-not-in-the-script", Save(*header));

    ScreenSurface = new DibSurface(32);
    ScreenSurface->Create(800, 600);
    ScreenSurface->FillRect(0, 0, 400, 600, 0xFFFF0000);
    ScreenSurface->FillRect(0, 450, 800, 150, 0xFF0000FF);
    MakeSaveThumbnail(header->thumbnail);
    delete ScreenSurface;
    ScreenSurface = nullptr;
    header->page = 4;
    seeds.Add("thumbnail", Save(*header));
}
