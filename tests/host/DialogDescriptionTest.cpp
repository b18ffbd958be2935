// The dialog descriptions: what a block and its control lines read as, the
// faults they are refused for, and the shipped file.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/DialogDescription.h"
#include "support/TestText.h"

namespace {

// In C++20 a u8 literal is made of char8_t, which std::string does not take, so its bytes are
// copied as they are. They stay UTF-8 whatever character set the compiler gives to plain literals,
// and that is the form the parser is fed and its captions are compared in.
std::string Utf8(std::u8string_view s) {
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

}  // namespace

// Each case is one control line, parsed alone, with the fields it must give. A "-" in the id's
// place reads as kNoControlId, while kinds without a text, such as edit and list, go straight from
// the id to the rectangle and leave the text empty. The last case has two blanks inside the
// quotes, which are kept, and three after them, which only separate fields.
TEST(DialogDescription, ControlLinesReadAsTheirKindIdTextRectangleAndFlags) {
    struct Case {
        const char8_t* line;
        host::ControlKind kind;
        int id;
        const char8_t* text;
        host::DialogRect rect;
        const char* flag;  // the one flag set, or ""
    } cases[] = {
        {u8"label - \"変数名\" 9 22 22 8",
         host::ControlKind::Label,
         host::kNoControlId,
         u8"変数名",
         {9, 22, 22, 8},
         ""},
        {u8"group - \"ボイス\" 7 2 54 53",
         host::ControlKind::Group,
         host::kNoControlId,
         u8"ボイス",
         {7, 2, 54, 53},
         ""},
        {u8"button 1 \"&OK\" 244 220 50 14 default",
         host::ControlKind::Button,
         1,
         u8"&OK",
         {244, 220, 50, 14},
         "default"},
        {u8"button 1036 \"Default\" 167 97 26 13", host::ControlKind::Button, 1036, u8"Default", {167, 97, 26, 13}, ""},
        {u8"radio 1028 \"ウィンドウ\" 13 22 51 11 group",
         host::ControlKind::Radio,
         1028,
         u8"ウィンドウ",
         {13, 22, 51, 11},
         "group"},
        {u8"check 1043 \"未読でスキップ等を止める\" 210 85 87 11",
         host::ControlKind::Check,
         1043,
         u8"未読でスキップ等を止める",
         {210, 85, 87, 11},
         ""},
        {u8"edit 1064 31 35 40 14 digits", host::ControlKind::Edit, 1064, u8"", {31, 35, 40, 14}, "digits"},
        {u8"list 1071 7 6 173 164 sorted", host::ControlKind::List, 1071, u8"", {7, 6, 173, 164}, "sorted"},
        {u8"list 1021 7 18 231 192 scrollbar", host::ControlKind::List, 1021, u8"", {7, 18, 231, 192}, "scrollbar"},
        {u8"combo 1037 210 39 83 69", host::ControlKind::Combo, 1037, u8"", {210, 39, 83, 69}, ""},
        {u8"trackbar 1032 78 20 19 78 vertical", host::ControlKind::Trackbar, 1032, u8"", {78, 20, 19, 78}, "vertical"},
        {u8"trackbar 1052 171 26 75 16", host::ControlKind::Trackbar, 1052, u8"", {171, 26, 75, 16}, ""},
        {u8"frame 1045 167 29 27 63", host::ControlKind::Frame, 1045, u8"", {167, 29, 27, 63}, ""},
        {u8"label 1077 \"\" 37 112 103 9", host::ControlKind::Label, 1077, u8"", {37, 112, 103, 9}, ""},
        {u8"label - \"a  b\"   1 2 3 4", host::ControlKind::Label, host::kNoControlId, u8"a  b", {1, 2, 3, 4}, ""},
    };
    for (const auto& c : cases) {
        // The line goes under a minimal dialog header with two blanks before it, because the
        // parser refuses a control that stands outside a block or has another indent.
        std::string text = Utf8(u8"dialog 5 \"T\" 100 50\n  ") + Utf8(c.line) + "\n";
        host::DialogCatalogue cat;
        std::string error;
        // The three checks from here on are fatal, as the code below indexes the first dialog and
        // its first control.
        ASSERT_TRUE(host::ParseDialogDescriptions(text, cat, error)) << Utf8(c.line) << ": " << error;
        ASSERT_EQ(cat.dialogs.size(), 1u);
        ASSERT_EQ(cat.dialogs[0].controls.size(), 1u);
        const host::DialogControl& ctl = cat.dialogs[0].controls[0];
        SCOPED_TRACE(Utf8(c.line));
        EXPECT_EQ(ctl.kind, c.kind);
        EXPECT_EQ(ctl.id, c.id);
        EXPECT_EQ(ctl.text, Utf8(c.text));
        EXPECT_EQ(ctl.rect.x, c.rect.x);
        EXPECT_EQ(ctl.rect.y, c.rect.y);
        EXPECT_EQ(ctl.rect.width, c.rect.width);
        EXPECT_EQ(ctl.rect.height, c.rect.height);
        // Six flag members are compared with the one name of the case. A case with "" thus demands
        // that they are all false, and a flag that sets the wrong member fails twice: once for the
        // member missing and once for the one set.
        std::string flag = c.flag;
        EXPECT_EQ(ctl.isDefault, flag == "default");
        EXPECT_EQ(ctl.groupStart, flag == "group");
        EXPECT_EQ(ctl.digits, flag == "digits");
        EXPECT_EQ(ctl.sorted, flag == "sorted");
        EXPECT_EQ(ctl.keepScroll, flag == "scrollbar");
        EXPECT_EQ(ctl.vertical, flag == "vertical");
    }
}

TEST(DialogDescription, ABlockHoldsItsCaptionSizeAndControlsInOrder) {
    // The text mixes what the parser has to pass over with what it has to keep: comments outside
    // and inside a block, an empty line, and one line ending in CR LF among lines ending in LF.
    // The second header ends the first block without any closing mark.
    std::string text = Utf8(
        u8"# comment\n"
        u8"\n"
        u8"dialog 112 \"ﾀﾞｲｱﾛｸﾞ\" 135 81\n"
        u8"  edit 1027 48 15 47 14 digits\n"
        u8"  # a comment inside the block\n"
        u8"  updown 1026 95 16 9 12 buddy\r\n"
        u8"  radio 1028 \"ON\" 49 33 61 12 group\n"
        u8"  radio 1029 \"OFF\" 49 44 61 12\n"
        u8"  button 1 \"閉じる\" 41 60 50 14 default\n"
        u8"dialog 110 \"\" 363 241 nosysmenu\n"
        u8"  button 2 \"x\" 1 1 1 1\n");
    host::DialogCatalogue cat;
    std::string error;
    ASSERT_TRUE(host::ParseDialogDescriptions(text, cat, error)) << error;
    ASSERT_EQ(cat.dialogs.size(), 2u);
    const host::DialogDescription* d = cat.Find(112);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->caption, Utf8(u8"ﾀﾞｲｱﾛｸﾞ"));
    EXPECT_EQ(d->width, 135);
    EXPECT_EQ(d->height, 81);
    EXPECT_TRUE(d->systemMenu);
    ASSERT_EQ(d->controls.size(), 5u);
    // BuddyOf and UpDownOf take and return positions in the controls vector, not ids. The up-down
    // control is at 1 and is bound to the edit just before it, at 0, so each call must give the
    // other's position.
    EXPECT_TRUE(d->controls[1].buddy);
    EXPECT_EQ(d->BuddyOf(1), 0);
    EXPECT_EQ(d->UpDownOf(0), 1);
    EXPECT_EQ(d->DefaultId(), 1);
    int first, last;
    // Position 3 is radio 1029. Going back, the group starts at radio 1028 (position 2), which has
    // the group flag; going on, it ends at 3 because a button follows. Both ends are inclusive.
    d->RadioGroup(3, first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 3);
    // The addresses are compared, not the contents: Find gives a pointer into the controls vector,
    // so it holds only as long as the catalogue is there and unchanged.
    EXPECT_EQ(d->Find(1029), &d->controls[3]);
    EXPECT_EQ(d->Find(host::kNoControlId), nullptr);
    const host::DialogDescription* save = cat.Find(110);
    ASSERT_NE(save, nullptr);
    // The system menu is there unless the header says nosysmenu; block 112, which has no such
    // flag, gave true above.
    EXPECT_FALSE(save->systemMenu);
    EXPECT_EQ(save->caption, "");
    // The block's only button has id 2 and no default flag, and it is not taken in place of the
    // missing default.
    EXPECT_EQ(save->DefaultId(), host::kIdOk) << "no default button: Enter sends OK";
    EXPECT_EQ(cat.Find(113), nullptr);
}

// Each case is a faulty text with the message it must give. Besides broken syntax, they pin down
// ranges: a dialog number of 0 or 70000, a control id of 0, a width of 0 and a negative position
// are refused. An id may be used once in a dialog, a dialog number once in a text. An up-down
// control marked buddy is refused after a label, since the control before it has to be one it can
// be bound to.
TEST(DialogDescription, FaultsNameTheLineAndWhatIsWrong) {
    const std::string head = "dialog 5 \"T\" 100 50\n";
    struct Case {
        std::string text;
        // Part of the expected message. It includes the line number, except where the text
        // describes no dialog at all and there is no line to blame.
        const char* fault;
    } cases[] = {
        {"", "no dialog described"},
        {"# only a comment\n", "no dialog described"},
        {"  button 1 \"OK\" 1 1 1 1\n", "line 1: a control outside a dialog block"},
        {"menu 110\n", "line 1: unknown block 'menu'"},
        {"dialog\n", "line 1: a dialog needs its resource number"},
        {"dialog 0 \"T\" 1 1\n", "line 1: a dialog needs its resource number"},
        {"dialog 70000 \"T\" 1 1\n", "line 1: a dialog needs its resource number"},
        {"dialog 5 T 1 1\n", "line 1: a dialog needs a quoted caption"},
        {"dialog 5 \"T 1 1\n", "line 1: a dialog needs a quoted caption"},
        {"dialog 5 \"T\" 100\n", "line 1: a dialog needs its width and height"},
        {"dialog 5 \"T\" 0 50\n", "line 1: a dialog needs its width and height"},
        {"dialog 5 \"T\" 100 50 bold\n", "line 1: unknown dialog flag 'bold'"},
        {head + head, "line 2: dialog 5 is described twice"},
        {head + "  slider 3 1 1 1 1\n", "line 2: unknown control kind 'slider'"},
        {head + "  button\n", "line 2: a control needs an id"},
        {head + "  button x \"OK\" 1 1 1 1\n", "line 2: bad control id 'x'"},
        {head + "  button 0 \"OK\" 1 1 1 1\n", "line 2: bad control id '0'"},
        {head + "  button 1 \"OK\" 1 1 1 1\n  button 1 \"No\" 1 1 1 1\n", "line 3: control id 1 is used twice"},
        {head + "  button 1 \"OK 1 1 1 1\n", "line 2: the text has no closing quote"},
        {head + "  button 1 \"OK\" 1 1 1\n", "line 2: a control needs X Y WIDTH HEIGHT"},
        {head + "  button 1 \"OK\" 1 1 0 1\n", "line 2: a control needs X Y WIDTH HEIGHT"},
        {head + "  button 1 \"OK\" -1 1 1 1\n", "line 2: a control needs X Y WIDTH HEIGHT"},
        {head + "  button 1 \"OK\" 1 a 1 1\n", "line 2: a control needs X Y WIDTH HEIGHT"},
        {head + "  button 1 \"OK\" 1 1 1 1 vertical\n", "line 2: flag 'vertical' does not apply to button controls"},
        {head + "  edit 1 1 1 1 1 sorted\n", "line 2: flag 'sorted' does not apply to edit controls"},
        {head + "  label - \"x\" 1 1 1 1\n  updown 2 1 1 1 1 buddy\n", "line 3: an up-down control bound to its buddy"},
        {head + "    button 1 \"OK\" 1 1 1 1\n", "line 2: controls are indented by two blanks"},
        {head + " button 1 \"OK\" 1 1 1 1\n", "line 2: controls are indented by two blanks"},
        {Utf8(u8"dialog 5 \"✓\" 10 10\n"), "line 1: the caption has a character that Shift-JIS cannot hold"},
        {head + Utf8(u8"  label - \"☃\" 1 1 1 1\n"), "line 2: the text has a character that Shift-JIS cannot hold"},
    };
    for (const auto& c : cases) {
        host::DialogCatalogue cat;
        std::string error;
        EXPECT_FALSE(host::ParseDialogDescriptions(c.text, cat, error)) << c.text;
        // The fault is looked for inside the message, so more words may follow it, such as a hint
        // at the right form. The failure text prints the input as well as the message received.
        EXPECT_NE(error.find(c.fault), std::string::npos) << "for:\n" << c.text << "got: " << error;
    }
}

// Loading from a file adds the path in front of the parser's own message. Here the two messages
// are compared whole, since the caller shows them as they are to say which file is at fault.
TEST(DialogDescription, AFileFaultNamesTheFile) {
    testing_support::TempDir dir;
    std::string path = dir.File("dialogs.txt");
    testing_support::WriteFile(path, "dialog 5 \"T\" 10 10\n  knob 1 1 1 1 1\n");
    host::DialogCatalogue cat;
    std::string error;
    EXPECT_FALSE(host::LoadDialogDescriptions(path, cat, error));
    EXPECT_EQ(error, path + ": line 2: unknown control kind 'knob'");
    // The same error string is used again, and the comparison below shows that a new fault
    // replaces the old message instead of being added to it.
    EXPECT_FALSE(host::LoadDialogDescriptions(dir.File("missing.txt"), cat, error));
    EXPECT_EQ(error, "cannot read '" + dir.File("missing.txt") + "'");
}

// The shipped descriptions hold every dialog the game opens, with the ids its
// procedures name.
TEST(DialogDescription, TheShippedFileHoldsEveryDialog) {
    host::DialogCatalogue cat;
    std::string error;
    // The path is relative to the working directory: the test finds the file only when it runs two
    // levels below the directory that holds bin.
    ASSERT_TRUE(host::LoadDialogDescriptions("../../bin/resources/dialogs.txt", cat, error)) << error;
    struct Expected {
        int dialog;
        const char8_t* caption;
        int width, height;
        // The ids as a set, so their order in the file does not matter here. Controls without an
        // id are left out.
        std::set<int> ids;
    } expected[] = {
        {102, u8"ドライバの選択", 230, 62, {1000, 1, 2}},
        {110, u8"", 363, 241, {1021, 1058, 1025, 1023, 1024, 1, 2}},
        {111, u8"数値入力", 127, 43, {1026, 1, 2}},
        {112, u8"ﾀﾞｲｱﾛｸﾞ", 135, 81, {1027, 1026, 1028, 1029, 1}},
        {113,
         u8"システム設定",
         310,
         171,
         {1, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035, 1045, 1036, 1037, 1043, 1044}},
        {115, u8"サウンド設定", 257, 145, {1, 1046, 1047, 1048, 1049, 1050, 1051, 1052, 1053, 1054, 1055, 1056, 1057}},
        {116, u8"主人公名変更", 187, 93, {1, 2, 1061, 1062}},
        {117,
         u8"デバッグウィンドウ",
         214,
         203,
         {1063, 1065, 1064, 1066, 1074, 1076, 1067, 1068, 1077, 1069, 1070, 1075, 1071, 1072, 1073, 2}},
        {118, u8"変数一覧", 187, 197, {1071, 1}},
    };
    // Comparing the count makes a dialog that is in the file but not in this table fail too; the
    // loop below would only notice missing ones.
    ASSERT_EQ(cat.dialogs.size(), std::size(expected));
    for (const auto& e : expected) {
        const host::DialogDescription* d = cat.Find(e.dialog);
        ASSERT_NE(d, nullptr) << e.dialog;
        EXPECT_EQ(d->caption, Utf8(e.caption)) << e.dialog;
        EXPECT_EQ(d->width, e.width) << e.dialog;
        EXPECT_EQ(d->height, e.height) << e.dialog;
        std::set<int> ids;
        for (const auto& c : d->controls) {
            // Labels and groups written with "-" share kNoControlId, which names no single control
            // and would otherwise show up as an unexpected id.
            if (c.id != host::kNoControlId) ids.insert(c.id);
            // The right edge may touch the dialog's edge but not pass it. In a dialog 187 units
            // wide, a control at x 7 may be up to 180 wide.
            EXPECT_LE(c.rect.x + c.rect.width, d->width) << e.dialog << " control " << c.id << " leaves the dialog";
            // A combo box's height is that of its open list, which may reach past the dialog.
            if (c.kind != host::ControlKind::Combo) {
                EXPECT_LE(c.rect.y + c.rect.height, d->height)
                    << e.dialog << " control " << c.id << " leaves the dialog";
            }
        }
        // Equality of the sets works both ways: an id that was lost and an id that was added both
        // fail.
        EXPECT_EQ(ids, e.ids) << e.dialog;
    }
    // The details the procedures rely on.
    EXPECT_TRUE(cat.Find(113)->Find(1032)->vertical);
    // The flags are checked in pairs, set on one control and clear on another of the same kind, so
    // a parser that set them for each trackbar, edit or list would not pass.
    EXPECT_FALSE(cat.Find(115)->Find(1052)->vertical);
    EXPECT_TRUE(cat.Find(117)->Find(1064)->digits);
    EXPECT_FALSE(cat.Find(117)->Find(1063)->digits);
    EXPECT_TRUE(cat.Find(112)->Find(1027)->digits);
    EXPECT_TRUE(cat.Find(111)->Find(1026)->digits);
    EXPECT_TRUE(cat.Find(118)->Find(1071)->sorted);
    EXPECT_FALSE(cat.Find(110)->Find(1021)->sorted);
    // BuddyOf works on positions, so IndexOf turns both ids into positions first. The up-down
    // control 1026 must be bound to the edit 1027.
    EXPECT_EQ(cat.Find(112)->BuddyOf(cat.Find(112)->IndexOf(1026)), cat.Find(112)->IndexOf(1027));
    EXPECT_EQ(cat.Find(117)->Find(1077)->text, "Static");
    EXPECT_EQ(cat.Find(110)->Find(1025)->text, Utf8(u8"削除(&D)"));
    // The radio buttons of the sound switches pair off.
    const host::DialogDescription* sound = cat.Find(115);
    // The ids are the first of each pair: 1046 with 1047, 1048 with 1049, 1050 with 1051. If the
    // second pair lost its group flag, the first group would run on into it and its last id would
    // no longer be 1047.
    for (int id : {1046, 1048, 1050}) {
        int first, last;
        sound->RadioGroup(sound->IndexOf(id), first, last);
        // RadioGroup fills in positions, so the ids are read back from the controls there.
        EXPECT_EQ(sound->controls[static_cast<size_t>(first)].id, id);
        EXPECT_EQ(sound->controls[static_cast<size_t>(last)].id, id + 1);
    }
}
