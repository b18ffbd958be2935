/*
 * Checks that the command ids compiled into the program and the ids in the menu file agree in both
 * directions. The fixture loads the real file before each test, by a path relative to the working
 * directory. One test goes from the two tables of names to the file, looking up an item by its
 * captions or a key by its modifiers; the other collects the ids of the file and looks for them in
 * the tables. An id changed on one side alone therefore fails.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/MenuDescription.h"
#include "main/state/MenuCommand.h"

namespace {

std::string Utf8(std::u8string_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// Walks one caption per level and returns the item at the last one, or null. The first item with a
// matching caption decides its level: if the rest of the path fails beneath it, later siblings
// with the same caption are not tried. The path must hold at least one caption, since path[depth]
// is read unchecked.
const host::MenuItem* Find(const std::vector<host::MenuItem>& items, const std::vector<std::u8string_view>& path,
                           size_t depth = 0) {
    for (const auto& item : items) {
        if (item.caption != Utf8(path[depth])) continue;
        if (depth + 1 == path.size()) return &item;
        return Find(item.children, path, depth + 1);
    }
    return nullptr;
}

class MenuCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure here keeps the test body from running on an empty menu.
        ASSERT_TRUE(host::LoadMenuDescription("../../bin/resources/menu.txt", menu, error)) << error;
    }
    host::MenuDescription menu;
};

// An id with its name, for the failure messages.
#define NAMED(id) id, #id

// Where each named command sits in the menu file: the captions from the bar
// down to its item.
struct ItemPlace {
    int id;
    const char* name;
    std::vector<std::u8string_view> path;
};

// The whole path is needed because captions repeat: 遅い stands under both 表示 and スキップ, for two
// different commands.
const ItemPlace kItems[] = {
    {NAMED(CommandDrawSpeedNormal), {u8"システム", u8"描画速度", u8"通常"}},
    {NAMED(CommandDrawSpeed2), {u8"システム", u8"描画速度", u8"２倍速"}},
    {NAMED(CommandDrawSpeed4), {u8"システム", u8"描画速度", u8"４倍速"}},
    {NAMED(CommandDrawSpeed8), {u8"システム", u8"描画速度", u8"８倍速"}},
    {NAMED(CommandDrawSpeed16), {u8"システム", u8"描画速度", u8"１６倍速"}},
    {NAMED(CommandDrawSpeedAuto), {u8"システム", u8"描画速度", u8"自動"}},
    {NAMED(CommandMessageWaitSlow), {u8"システム", u8"メッセージ", u8"表示", u8"遅い"}},
    {NAMED(CommandMessageWaitNormal), {u8"システム", u8"メッセージ", u8"表示", u8"普通"}},
    {NAMED(CommandMessageWaitFast), {u8"システム", u8"メッセージ", u8"表示", u8"速い"}},
    {NAMED(CommandMessageWaitFastest), {u8"システム", u8"メッセージ", u8"表示", u8"最速"}},
    {NAMED(CommandMessageSkipOff), {u8"システム", u8"メッセージ", u8"スキップ", u8"しない"}},
    {NAMED(CommandMessageSkipSlow), {u8"システム", u8"メッセージ", u8"スキップ", u8"遅い"}},
    {NAMED(CommandMessageSkipNormal), {u8"システム", u8"メッセージ", u8"スキップ", u8"普通"}},
    {NAMED(CommandMessageSkipFast), {u8"システム", u8"メッセージ", u8"スキップ", u8"速い"}},
    {NAMED(CommandMessageSkipFastest), {u8"システム", u8"メッセージ", u8"スキップ", u8"最速"}},
    {NAMED(CommandSoundSettings), {u8"システム", u8"サウンド設定"}},
    {NAMED(CommandSystemSettings), {u8"システム", u8"システム設定"}},
    {NAMED(CommandHeroName), {u8"システム", u8"名前変更"}},
    {NAMED(CommandManual), {u8"システム", u8"マニュアル"}},
    {NAMED(CommandExit), {u8"システム", u8"終了(&X)"}},
    {NAMED(CommandReturnToTitle), {u8"シナリオ", u8"タイトルに戻る(&X)"}},
    {NAMED(CommandSave), {u8"シナリオ", u8"セーブする(&S)"}},
    {NAMED(CommandLoad), {u8"シナリオ", u8"ロードする(&L)"}},
    {NAMED(CommandShowVariables), {u8"デバッグ", u8"変数表示"}},
};

// The named commands that only a key sends.
struct KeyPlace {
    int id;
    const char* name;
    const char* keyName;
    bool ctrl, alt;
};

const KeyPlace kKeys[] = {
    {NAMED(CommandMenuKey), "F10", false, false},
    {NAMED(CommandToggleScreenMode), "Return", false, true},
    {NAMED(CommandStepBack), "Z", true, false},
};

#undef NAMED

}  // namespace

TEST_F(MenuCommandTest, TheNamesHoldTheIdsTheFileGives) {
    EXPECT_EQ(menu.menuId, MainMenuId);
    EXPECT_EQ(menu.acceleratorId, MainAcceleratorsId);
    for (const auto& place : kItems) {
        const host::MenuItem* item = Find(menu.bar, place.path);
        // Fatal, because the next lines dereference the item.
        ASSERT_NE(item, nullptr) << place.name << " has no item in the file";
        EXPECT_EQ(item->kind, host::MenuItem::Command) << place.name;
        EXPECT_EQ(item->id, place.id) << place.name;
    }
    for (const auto& place : kKeys) {
        const host::Accelerator* found = nullptr;
        // Shift must be up as well, so a key that differs from the table only by Shift does not
        // count.
        for (const auto& a : menu.accelerators)
            if (a.keyName == place.keyName && a.ctrl == place.ctrl && a.alt == place.alt && !a.shift) found = &a;
        ASSERT_NE(found, nullptr) << place.name << " has no key in the file";
        EXPECT_EQ(found->id, place.id) << place.name;
    }
}

TEST_F(MenuCommandTest, EveryIdOfTheFileHasItsName) {
    std::set<int> named;
    for (const auto& place : kItems) named.insert(place.id);
    for (const auto& place : kKeys) named.insert(place.id);

    std::vector<const host::MenuItem*> commands;
    host::CollectCommands(menu.bar, commands);
    std::vector<int> ids;
    for (const auto* c : commands) ids.push_back(c->id);
    // Items and keys go into one list, so the check for repeats below also fails when a menu item
    // and a key share an id, or when two keys send the same one.
    for (const auto& a : menu.accelerators) ids.push_back(a.id);
    std::set<int> seen;
    for (int id : ids) {
        EXPECT_TRUE(named.count(id)) << id << " in the file has no name";
        EXPECT_TRUE(seen.insert(id).second) << id << " is used twice";
    }
    EXPECT_FALSE(seen.count(CommandShowFlags)) << "the flag dialog has neither item nor key";
}
