#include <gtest/gtest.h>

#include "host/MenuDescription.h"
#include "host/headless/HeadlessDisplay.h"

TEST(MenuDescription, TheShippedMenuHoldsEveryCommand) {
    host::MenuDescription menu;
    std::string error;
    ASSERT_TRUE(host::LoadMenuDescription("../../bin/resources/menu.txt", menu, error)) << error;
    EXPECT_EQ(menu.menuId, 110);
    EXPECT_EQ(menu.acceleratorId, 128);
    ASSERT_EQ(menu.bar.size(), 3u);
    std::vector<const host::MenuItem*> commands;
    host::CollectCommands(menu.bar, commands);
    std::vector<int> ids;
    for (auto* c : commands) ids.push_back(c->id);
    std::vector<int> expected = {40004, 40005, 40006, 40007, 40008, 40009, 40017, 40018, 40019, 40020, 40021, 40022,
                                 40023, 40024, 40025, 40027, 40028, 40029, 40030, 40000, 40003, 40010, 40011, 40013};
    EXPECT_EQ(ids, expected);
    EXPECT_TRUE(commands[0]->radio);
    EXPECT_FALSE(commands[15]->radio);
    ASSERT_EQ(menu.accelerators.size(), 3u);
    EXPECT_EQ(menu.accelerators[0].keyName, "F10");
    EXPECT_EQ(menu.accelerators[0].id, 40002);
    EXPECT_TRUE(menu.accelerators[1].alt);
    EXPECT_EQ(menu.accelerators[1].keyName, "Return");
    EXPECT_TRUE(menu.accelerators[2].ctrl);
    EXPECT_EQ(menu.accelerators[2].id, 40012);

    host::HeadlessDisplay d;
    host::WindowParams wp;
    wp.menu = &menu;
    host::WindowId w = d.CreateWindow(wp);
    EXPECT_EQ(d.MenuItemCaption(w, 40000), "終了(&X)");
    d.RemoveTopMenu(w, 2);
    EXPECT_EQ(d.MenuItemCaption(w, 40013), "");
    EXPECT_EQ(d.topLevel.size(), 2u);
}

TEST(MenuDescription, FaultsNameTheLine) {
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
