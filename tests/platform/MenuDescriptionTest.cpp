/*
 * Checks the text format that describes the menu bar and the accelerators. One test loads the
 * shipped menu file, compares its commands with the ids the program uses and builds a window from
 * it on a HeadlessDisplay. The other feeds short faulty texts to the parser and looks for the line
 * number in the error. A command added to or moved in the menu file must be matched in the
 * expected list here.
 */
#include <gtest/gtest.h>

#include "host/MenuDescription.h"
#include "host/headless/HeadlessDisplay.h"
#include "main/state/MenuCommand.h"

TEST(MenuDescription, TheShippedMenuHoldsEveryCommand) {
    host::MenuDescription menu;
    std::string error;
    // The path is relative, so the test has to run two levels below the directory that holds bin.
    ASSERT_TRUE(host::LoadMenuDescription("../../bin/resources/menu.txt", menu, error)) << error;
    EXPECT_EQ(menu.menuId, MainMenuId);
    EXPECT_EQ(menu.acceleratorId, MainAcceleratorsId);
    ASSERT_EQ(menu.bar.size(), 3u);
    std::vector<const host::MenuItem*> commands;
    // Gathers pointers to the items rather than copies, so menu must stay alive and unchanged
    // while commands is in use.
    host::CollectCommands(menu.bar, commands);
    std::vector<int> ids;
    for (auto* c : commands) ids.push_back(c->id);
    // Compared as a sequence, so the order of the commands in the menu counts as well as their
    // presence.
    std::vector<int> expected = {CommandDrawSpeedNormal,
                                 CommandDrawSpeed2,
                                 CommandDrawSpeed4,
                                 CommandDrawSpeed8,
                                 CommandDrawSpeed16,
                                 CommandDrawSpeedAuto,
                                 CommandMessageWaitSlow,
                                 CommandMessageWaitNormal,
                                 CommandMessageWaitFast,
                                 CommandMessageWaitFastest,
                                 CommandMessageSkipOff,
                                 CommandMessageSkipSlow,
                                 CommandMessageSkipNormal,
                                 CommandMessageSkipFast,
                                 CommandMessageSkipFastest,
                                 CommandSoundSettings,
                                 CommandSystemSettings,
                                 CommandHeroName,
                                 CommandManual,
                                 CommandExit,
                                 CommandReturnToTitle,
                                 CommandSave,
                                 CommandLoad,
                                 CommandShowVariables};
    EXPECT_EQ(ids, expected);
    // Index 0 is CommandDrawSpeedNormal, one of a group of choices, and index 15 is
    // CommandSoundSettings, a plain command. Both numbers follow from the list above and shift
    // with it.
    EXPECT_TRUE(commands[0]->radio);
    EXPECT_FALSE(commands[15]->radio);
    ASSERT_EQ(menu.accelerators.size(), 3u);
    EXPECT_EQ(menu.accelerators[0].keyName, "F10");
    EXPECT_EQ(menu.accelerators[0].id, CommandMenuKey);
    EXPECT_TRUE(menu.accelerators[1].alt);
    EXPECT_EQ(menu.accelerators[1].keyName, "Return");
    EXPECT_TRUE(menu.accelerators[2].ctrl);
    EXPECT_EQ(menu.accelerators[2].id, CommandStepBack);

    host::HeadlessDisplay d;
    host::WindowParams wp;
    wp.menu = &menu;
    host::WindowId w = d.CreateWindow(wp);
    EXPECT_EQ(d.MenuItemCaption(w, CommandExit), "終了(&X)");
    // Top menus are counted from 0, so this removes the last of three. Its commands go with it,
    // and asking for the caption of one then gives an empty string.
    d.RemoveTopMenu(w, 2);
    EXPECT_EQ(d.MenuItemCaption(w, CommandShowVariables), "");
    EXPECT_EQ(d.topLevel.size(), 2u);
}

TEST(MenuDescription, FaultsNameTheLine) {
    // Lines are counted from 1, and the fault must name the line where the parser stopped. The
    // cases are an item outside a popup, an item indented by six blanks where four are due, a menu
    // without an id, an item id of 0, an unknown word after the caption, an unknown modifier key
    // and an empty text, which has no line to name.
    struct Case {
        const char* text;
        const char* fault;
    } cases[] = {
        {"menu 110\n  item 1 \"x\"\n", "line 2"},
        {"menu 110\n  popup \"a\"\n      item 1 \"x\"\n", "line 3"},
        {"menu\n", "line 1"},
        {"menu 110\n  popup \"a\"\n    item 0 \"x\"\n", "line 3"},
        {"menu 110\n  popup \"a\"\n    item 5 \"x\" bold\n", "line 3"},
        {"accelerators 1\n  Hyper+A 5\n", "line 2"},
        {"", "no menu"},
    };
    for (const auto& c : cases) {
        host::MenuDescription m;
        std::string error;
        EXPECT_FALSE(host::ParseMenuDescription(c.text, m, error)) << c.text;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
}
