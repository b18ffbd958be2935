// The debug window, its lists and the flag dialog, driven through the
// scripted view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

#include "DialogWorld.h"
#include "host/MessageBoxHost.h"
#include "script/DebugWindow.h"
#include "script/GuiScriptStateGroup.h"
#include "script/SceneEntry.h"
#include "textscript/ScriptVariable.h"

using namespace game_test;

namespace {

using Lines = std::vector<std::string>;

// The value labels of the page information.
constexpr int kLine = 1077, kChr = 1069, kGrp = 1070, kChl = 1075, kWav = 1071, kSe1 = 1072, kSe2 = 1073;

// Each test gets a compiled script whose host is also the running one. The windows under test read
// and write the globals CurrentScriptHost, ScriptVariables and the scene entries, so the fixture
// sets the first two up before the test and clears them afterwards.
class DebugWindowTest : public DialogTest {
protected:
    void SetUp() override {
        // The base comes first because it makes the host that Compile and CurrentScriptHost below
        // depend on.
        DialogTest::SetUp();
        // Line 3 holds the first label after a page break; BAD has none before it.
        Compile(u8".CHR a\n\n.LAB HERE\n.CHR b\n.LAB BAD\n");
        CurrentScriptHost = host.get();
        // The variables are global and outlive a test, so they are emptied here as well as in
        // TearDown.
        ScriptVariables.Clear();
    }
    void TearDown() override {
        // CurrentScriptHost does not own the host. It is cleared before the base destroys the
        // host, or it would be left dangling.
        CurrentScriptHost = nullptr;
        ScriptVariables.Clear();
        DialogTest::TearDown();
    }
    // Opens the window with these events; its result.
    int Open(const Lines& events) {
        // The events are queued before the call because OpenDebugWindow returns only when the
        // window is done. The result is 0 after an accepted jump and -1 otherwise.
        Queue(events);
        return OpenDebugWindow(*host);
    }
    std::string Text(int id) const { return Control(kDebugWindowDialog, id).text; }
    // -999 stands for a missing variable, so no case may use it as a real value.
    int32_t ValueOf(const char* name) {
        ScriptVariable* v = ScriptVariables.Find(ScriptVariable::kNumber, name);
        return v ? v->value : -999;
    }
};

void Set(SceneEntry& e, uint8_t kind, const char* name) {
    SetSceneEntry(e, kind, name);
}

// Six labels are read back in the order CHR, GRP, CHL, WAV, S1, S2. An entry left at its default
// shows dashes, except SceneDisplay, whose default reads as "Black".
TEST_F(DebugWindowTest, ThePageInformationFollowsEachSceneKind) {
    struct Case {
        const char* what;
        std::function<void()> scene;
        Lines texts;  // CHR, GRP, CHL, WAV, S1, S2
    };
    const Case cases[] = {
        {"black, nothing else",
         [] { Set(SceneDisplay, SceneBlack, "A010000"); },
         {"-----", "Black", "-----", "-----", "-----", "-----"}},
        {"white",
         [] { Set(SceneDisplay, SceneWhite, "A010000"); },
         {"-----", "White", "-----", "-----", "-----", "-----"}},
        {"a background with a character, music and a looping effect",
         [] {
             Set(SceneDisplay, SceneBackground, "A010000");
             Set(SceneChl, SceneOn, "C010100");
             Set(SceneBgm, SceneOn, "BGM01");
             Set(SceneSe1, EffectLooping, "RAIN");
             Set(SceneSe2, EffectOnce, "DOOR");
         },
         {"-----", "A010000", "C010100", "BGM01", "RAIN (Loop)", "-----"}},
        {"a character as the background",
         [] {
             Set(SceneDisplay, SceneCharacter, "C020000");
             Set(SceneSe2, EffectLooping, "WIND");
         },
         {"C020000", "-----", "-----", "-----", "-----", "WIND (Loop)"}},
        {"an effect of another kind than off or once",
         [] {
             // Only off and once show dashes. 3 and 255 stand for the remaining kinds, which read
             // as looping.
             Set(SceneSe1, 3, "HUM");
             Set(SceneSe2, 255, "BUZZ");
         },
         {"-----", "Black", "-----", "-----", "HUM (Loop)", "BUZZ (Loop)"}},
        {"an unknown kind leaves both as they are",
         [] { Set(SceneDisplay, 9, "X"); },
         {"Static", "Static", "-----", "-----", "-----", "-----"}},
    };
    // The second CHR, on line 4: the line its node records is the one after it.
    for (ScriptState* s = host->First(); s; s = s->Next())
        if (s->type == ScriptCommand::CHR) host->currentNode = s;
    for (const Case& c : cases) {
        // The entries are global and a case sets only those it needs. Without the reset the music
        // of the third case would still show in the fourth.
        for (SceneEntry* e : {&SceneDisplay, &SceneChl, &SceneBgm, &SceneSe1, &SceneSe2}) *e = SceneEntry{};
        c.scene();
        // No event is needed: the labels are filled when the window opens.
        EXPECT_EQ(Open({}), -1);
        EXPECT_EQ(Text(kLine), "4") << c.what;
        EXPECT_EQ((Lines{Text(kChr), Text(kGrp), Text(kChl), Text(kWav), Text(kSe1), Text(kSe2)}), c.texts) << c.what;
    }
}

// The variable is stored as FLAG and asked for as "flag", so the lookup ignores case. Each Open
// starts a new window with empty fields, which is why the second case, typing nothing, is told to
// enter a name.
TEST_F(DebugWindowTest, ShowReadsAVariableByName) {
    ScriptVariables.SetNumber("FLAG", -42);
    struct Case {
        Lines events;
        Lines boxes;
        const char* value;  // the value field afterwards
    };
    const Case cases[] = {
        {{"1063 text flag", "1065 press"}, {}, "-42"},
        {{"1065 press"}, {"エラー: 変数名を入力してください"}, ""},
        {{"1063 text NOPE", "1065 press"}, {"エラー: 変数がありません"}, ""},
    };
    for (const Case& c : cases) {
        Open(c.events);
        EXPECT_EQ(TakeBoxes(), c.boxes) << c.events[0];
        // After an error the value field stays empty and does not show a stale number.
        EXPECT_EQ(Text(1064), c.value) << c.events[0];
    }
}

// A change needs a name and a number. An unknown name leads to a question, and only Yes creates
// the variable. In "digits only" the typed "-3x4" loses the minus and the x on its way into the
// field, so 34 is stored.
TEST_F(DebugWindowTest, ChangeSetsOrCreatesAVariable) {
    struct Case {
        const char* what;
        Lines events;
        int answer;  // to the question, when asked
        Lines boxes;
        const char* name;
        int32_t value;  // -999: absent
    };
    const Case cases[] = {
        {"an existing variable",
         {"1063 text FLAG", "1064 text 17", "1066 press"},
         0,
         {"変数: 変更しました"},
         "FLAG",
         17},
        {"no name", {"1064 text 17", "1066 press"}, 0, {"エラー: 変数名を入力してください"}, "FLAG", 5},
        {"no value", {"1063 text FLAG", "1066 press"}, 0, {"エラー: 数値を入力してください"}, "FLAG", 5},
        {"digits only", {"1063 text FLAG", "1064 text -3x4", "1066 press"}, 0, {"変数: 変更しました"}, "FLAG", 34},
        {"a new one, after the question",
         {"1063 text NEWVAR", "1064 text 8", "1066 press"},
         host::answer::Yes,
         {"エラー: 変数がありません。新たに現在の数値で追加しますか？", "変数: 変更しました"},
         "NEWVAR",
         8},
        {"a new one declined",
         {"1063 text NEWVAR", "1064 text 8", "1066 press"},
         host::answer::No,
         {"エラー: 変数がありません。新たに現在の数値で追加しますか？"},
         "NEWVAR",
         -999},
    };
    for (const Case& c : cases) {
        // Each case starts with FLAG at 5 and nothing else, so a refused change reads as 5 and a
        // declined NEWVAR as -999.
        ScriptVariables.Clear();
        ScriptVariables.SetNumber("FLAG", 5);
        // 0 means that no question is expected, so no answer is queued for that case.
        if (c.answer) boxes.answers.push_back(c.answer);
        Open(c.events);
        EXPECT_EQ(TakeBoxes(), c.boxes) << c.what;
        EXPECT_EQ(ValueOf(c.name), c.value) << c.what;
    }
    // This is the setting behind the "-3x4" case: the field takes digits from the keyboard only.
    EXPECT_EQ(Control(kDebugWindowDialog, 1064).description.digits, true);
}

// "表示" writes a value with its sign; "変更" reads it back as that value.
TEST_F(DebugWindowTest, AValueShownIsChangedBackAsItReads) {
    // INT32_MIN is the hard one: its digits, 2147483648, are one more than INT32_MAX, so reading
    // them as a positive int32_t and then negating would overflow.
    for (int32_t value : {-42, INT32_MIN, INT32_MAX, 0}) {
        ScriptVariables.SetNumber("FLAG", value);
        // Nothing is typed into the value field. The number "変更" reads is the text "表示" has just
        // put there, sign included, although the keyboard could not enter that sign.
        Open({"1063 text FLAG", "1065 press", "1066 press"});
        // One box in all: showing the value adds none, only the change reports.
        EXPECT_EQ(TakeBoxes(), Lines{"変数: 変更しました"}) << value;
        EXPECT_EQ(ValueOf("FLAG"), value);
    }
}

// A jump is accepted only if the label exists and follows a page break. The label is then copied
// to the host as typed: "here" finds HERE in the script but is stored in lower case.
TEST_F(DebugWindowTest, JumpAsksThePageWaitForAFoundLabel) {
    struct Case {
        const char* what;
        Lines events;
        Lines boxes;
        int result;
        int requested;
        const char* label;
    };
    const Case cases[] = {
        {"a label of the script", {"1067 text here", "1068 press"}, {}, 0, 1, "here"},
        {"no label", {"1068 press"}, {"エラー: ラベル名を入力してください"}, -1, 0, ""},
        {"a label the script lacks",
         {"1067 text THERE", "1068 press"},
         {"エラー: 指定したラベルがありません"},
         -1,
         0,
         ""},
        {"a label without a page break before it",
         {"1067 text BAD", "1068 press"},
         {"エラー: ラベルの直前にページ区切りがありません"},
         -1,
         0,
         ""},
    };
    for (const Case& c : cases) {
        // The first case leaves a request and a label in the host. Both are wiped, so that a
        // refused jump can be seen to leave 0 and an empty string.
        host->jumpRequested = 0;
        std::memset(host->debugJumpLabel, 0, sizeof host->debugJumpLabel);
        EXPECT_EQ(Open(c.events), c.result) << c.what;
        EXPECT_EQ(TakeBoxes(), c.boxes) << c.what;
        EXPECT_EQ(host->jumpRequested, c.requested) << c.what;
        EXPECT_STREQ(host->debugJumpLabel, c.label) << c.what;
    }
}

// The name and the label are held to what their fields take; a label typed
// to the limit still fits the host's field with its terminator.
TEST_F(DebugWindowTest, TheNameAndLabelFieldsAreBounded) {
    const std::string longName(40, 'N');
    // The variable is named with exactly 29 characters, so the lookup succeeds only if the 40
    // typed ones were cut to 29.
    ScriptVariables.SetNumber(std::string(29, 'N'), 3);
    // One visit covers both fields: showing the value succeeds without a box, and the label, cut
    // to 31 characters, is not in the script and gives the single box expected below.
    Open({"1063 text " + longName, "1065 press", "1067 text " + std::string(40, 'L'), "1068 press"});
    EXPECT_EQ(Control(kDebugWindowDialog, 1063).limit, 29);
    EXPECT_EQ(Control(kDebugWindowDialog, 1067).limit, 31);
    EXPECT_EQ(Text(1063), std::string(29, 'N'));
    EXPECT_EQ(Text(1064), "3");
    EXPECT_EQ(TakeBoxes(), Lines{"エラー: 指定したラベルがありません"});
    EXPECT_EQ(host->debugJumpLabel[sizeof host->debugJumpLabel - 1], '\0');
}

TEST_F(DebugWindowTest, TheVariableListShowsEveryVariableSorted) {
    // The variables are added out of order so that the sorting shows.
    ScriptVariables.SetNumber("TURN", 2);
    ScriptVariables.SetNumber("A", -1);
    ScriptVariables.SetNumber("LONGERTHAN8", 12345);
    // Padding decides the order, since a space sorts before a letter: A gets seven spaces, TURN
    // four, and LONGERTHAN8 with its eleven characters gets none and is not cut.
    EXPECT_EQ(Open({"1074 press"}), -1);
    const auto& list = Last(kDebugListDialog);
    EXPECT_EQ(list.caption, "変数一覧");
    // No event is left for the list here, while the scene flag test presses its button 1. Both
    // ways end it with 0.
    EXPECT_EQ(list.result, 0);
    // Right-aligned in eight characters, then sorted by the list.
    EXPECT_EQ(Control(kDebugListDialog, 1071).items, (Lines{"       A : -1", "    TURN : 2", "LONGERTHAN8 : 12345"}));
}

// The flags come from the running host and are shown in the same list dialog as the variables,
// under another caption. They are given in reverse to show that the list sorts them too.
TEST_F(DebugWindowTest, TheSceneFlagListShowsTheHostsFlags) {
    host->sceneFlags = {"AJ02", "AJ01"};
    Open({"1076 press", "1 press"});
    const auto& list = Last(kDebugListDialog);
    EXPECT_EQ(list.caption, "シーン再生フラグ一覧");
    EXPECT_EQ(list.result, 0);
    EXPECT_EQ(Control(kDebugListDialog, 1071).items, (Lines{"AJ01", "AJ02"}));
}

// ShowDebugWindow takes its host from CurrentScriptHost and opens nothing when that is null.
TEST_F(DebugWindowTest, TheWindowOpensOnlyForARunningScenario) {
    CurrentScriptHost = nullptr;
    ShowDebugWindow();
    EXPECT_TRUE(dialogs.shown.empty());
    CurrentScriptHost = host.get();
    ShowDebugWindow();
    // An assertion rather than an expectation, because the next line indexes the first entry.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "デバッグウィンドウ");
}

// The number lives in the global FlagDialogNumber. What was typed or set with the arrows is kept
// on cancel as well as on OK, and only the result tells them apart, 1 for OK and -1 for cancel. An
// empty edit changes nothing.
TEST_F(DebugWindowTest, TheFlagDialogKeepsItsNumber) {
    struct Case {
        const char* what;
        int32_t before;
        Lines events;
        int result;
        int32_t after;
    };
    const Case cases[] = {
        {"shown and kept by OK", 12, {"1 press"}, 1, 12},
        {"typed, then OK", 0, {"1027 text 300", "1 press"}, 1, 300},
        {"Enter in the edit only leaves it", 0, {"1027 text 300", "1027 key RETURN", "1 press"}, 1, 300},
        {"the arrows", 7, {"1026 value 9", "1 press"}, 1, 9},
        {"cancel keeps it too", 0, {"1027 text 55", "2 press"}, -1, 55},
        {"an empty edit keeps the old number", 4, {"1027 text ", "1 press"}, 1, 4},
        {"ON and OFF do nothing", 4, {"1028 press", "1029 press", "1 press"}, 1, 4},
    };
    for (const Case& c : cases) {
        FlagDialogNumber = c.before;
        Queue(c.events);
        EXPECT_EQ(ShowFlagDialog(), c.result) << c.what;
        EXPECT_EQ(FlagDialogNumber, c.after) << c.what;
    }
    const auto& arrows = Control(kFlagDialog, 1026);
    EXPECT_EQ(arrows.min, 0);
    EXPECT_EQ(arrows.max, 2047);
    // Enter in the edit moved the focus to the button and the dialog stayed.
    FlagDialogNumber = 0;
    // No press follows the key, so a result of -1 shows that Enter did not close the dialog as OK
    // would have. The typed 5 is kept all the same.
    Queue({"1027 text 5", "1027 key RETURN"});
    EXPECT_EQ(ShowFlagDialog(), -1);
    EXPECT_EQ(FlagDialogNumber, 5);
    const auto& log = Last(kFlagDialog).log;
    EXPECT_NE(std::find(log.begin(), log.end(), "focus 1"), log.end());
    // The fixture does not reset this global, so it is put back for the tests that follow.
    FlagDialogNumber = 0;
}

}  // namespace
