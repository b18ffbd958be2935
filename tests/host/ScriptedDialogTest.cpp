// The dialog layer through its scripted twin: a small procedure over a test
// dialog, driven by the events the replay tool writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Dialog.h"
#include "host/MessageBoxHost.h"
#include "host/headless/ScriptedDialogHost.h"
#include "host/headless/ScriptedMessageBox.h"
#include "support/TestText.h"

namespace {

// Descriptions and event lines go in as UTF-8, so Japanese text for them is written as u8 literals
// and its bytes are copied unchanged.
std::string Utf8(std::u8string_view s) {
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

// These ids have to match the numbers in the description below. OK and Cancel are not here, as
// they are the host's own kIdOk and kIdCancel.
constexpr int kAsk = 10, kCheck = 11, kRadioA = 12, kRadioB = 13, kRadioX = 14, kRadioY = 15;
constexpr int kName = 20, kNumber = 21, kArrows = 22, kList = 30, kCombo = 31, kColour = 40, kVolume = 41,
              kPreview = 50;

// The order of the lines matters: it is the order Tab follows, and the up-down control 22 is bound
// to the edit just before it, 21. The group flags on 12 and 14 split the four radio buttons into
// two pairs. The label comes first so that the initial focus has something to pass over.
const char8_t* const kTestDialog =
    u8"dialog 900 \"テスト\" 200 150\n"
    u8"  label - \"名前\" 4 4 30 8\n"
    u8"  edit 20 36 4 60 12\n"
    u8"  edit 21 36 20 40 12 digits\n"
    u8"  updown 22 76 20 9 12 buddy\n"
    u8"  check 11 \"確認する\" 4 36 60 10\n"
    u8"  radio 12 \"A\" 4 50 30 10 group\n"
    u8"  radio 13 \"B\" 4 62 30 10\n"
    u8"  radio 14 \"X\" 40 50 30 10 group\n"
    u8"  radio 15 \"Y\" 40 62 30 10\n"
    u8"  list 30 100 4 90 60 sorted\n"
    u8"  combo 31 100 70 90 40\n"
    u8"  trackbar 40 4 76 19 60 vertical\n"
    u8"  trackbar 41 30 80 60 16\n"
    u8"  frame 50 100 90 40 30\n"
    u8"  button 10 \"質問\" 100 124 30 14\n"
    u8"  button 1 \"OK\" 134 124 30 14 default\n"
    u8"  button 2 \"ｷｬﾝｾﾙ\" 166 124 30 14\n";

// The table is indexed by the value of the enum, so its names must stay in the order in which
// ScrollCode lists them.
const char* CodeName(host::ScrollCode c) {
    static const char* names[] = {"LineUp",        "LineDown",   "PageUp", "PageDown",
                                  "ThumbPosition", "ThumbTrack", "Top",    "Bottom"};
    return names[static_cast<int>(c)];
}

// Writes down every handler call; what it does besides comes from the test.
class RecordingProc : public host::DialogProcedure {
public:
    void OnInit(host::DialogView& v) override {
        // The call is written down before the test's hook runs, so whatever the hook sets off
        // appears after it in the list.
        calls.push_back("init");
        if (init) init(v);
    }
    void OnCommand(host::DialogView& v, int id, host::CommandCode code) override {
        calls.push_back("command " + std::to_string(id) + (code == host::CommandCode::DoubleClicked ? " double" : ""));
        // The hook runs before the dialog is closed below, so it can still read the controls on
        // OK.
        if (command) command(v, id);
        // OK ends the dialog with 1 and Cancel with -1, the results the tests expect from Run. A
        // hook may also close it with a number of its own.
        if (closeOnOkCancel && (id == host::kIdOk || id == host::kIdCancel)) v.Close(id == host::kIdOk ? 1 : -1);
    }
    void OnSelectionChange(host::DialogView& v, int id) override {
        // The selection is read back from the view, which shows that the control has changed
        // already when the handler is called.
        calls.push_back("select " + std::to_string(id) + " " + std::to_string(v.Selection(id)));
    }
    void OnScroll(host::DialogView& v, int id, host::ScrollCode code, int position) override {
        calls.push_back("scroll " + std::to_string(id) + " " + CodeName(code) + " " + std::to_string(position));
        if (scroll) scroll(v, id, code, position);
    }
    void OnFocus(host::DialogView& v, int id, bool gained) override {
        calls.push_back("focus " + std::to_string(id) + (gained ? " +" : " -"));
        if (focus) focus(v, id, gained);
    }

    std::vector<std::string> calls;
    std::function<void(host::DialogView&)> init;
    std::function<void(host::DialogView&, int)> command;
    std::function<void(host::DialogView&, int, host::ScrollCode, int)> scroll;
    std::function<void(host::DialogView&, int, bool)> focus;
    // Turned off by tests in which OK or Cancel must leave the dialog open, or in which the hook
    // alone decides when to close.
    bool closeOnOkCancel = true;
};

class ScriptedDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(host::ParseDialogDescriptions(Utf8(kTestDialog), catalogue, error)) << error;
        // The pointer goes into the catalogue's vector, so the catalogue must not be parsed into
        // again while a test runs.
        dialog = &catalogue.dialogs[0];
    }
    void Queue(const std::vector<std::string>& lines) {
        std::string error;
        // A fatal check in a helper only leaves the helper. The test itself goes on and would then
        // run with no events from this batch.
        ASSERT_TRUE(dialogs.Queue(lines, error)) << error;
    }
    int Run(host::DialogProcedure& proc) {
        // The dialog runs through whatever host is installed, here the scripted one, as the
        // program's own calls would.
        return host::GetDialogHost().Run(*dialog, proc, host::DialogOwner::Current);
    }
    // The calls from the first one that begins with `from` on.
    static std::vector<std::string> From(const std::vector<std::string>& calls, const std::string& from) {
        for (size_t i = 0; i < calls.size(); ++i) {
            // rfind with position 0 can match only at the start, which makes it a test for a
            // prefix.
            if (calls[i].rfind(from, 0) == 0) return {calls.begin() + static_cast<ptrdiff_t>(i), calls.end()};
        }
        // With no such call the result is empty, so a comparison with an expected list fails
        // instead of passing unnoticed.
        return {};
    }

    host::DialogCatalogue catalogue;
    const host::DialogDescription* dialog = nullptr;
    host::ScriptedDialogHost dialogs;
    // Members are destroyed in reverse order, so each guard has to be declared after the host it
    // installs. It then takes the host out while that still exists.
    host::ScopedDialogHost dialogsGuard{&dialogs};
    host::ScriptedMessageBox boxes;
    host::ScopedMessageBoxHost boxesGuard{&boxes};
};

}  // namespace

// Sends each kind of event once or more and compares the complete list of calls, so a call too
// many or in the wrong place fails as well as a missing one.
TEST_F(ScriptedDialogTest, EveryEventKindReachesTheProcedure) {
    RecordingProc proc;
    proc.init = [](host::DialogView& v) {
        v.SetFocus(kName);
        v.SetRange(kArrows, 0, 2047);
        // The lines go in as b, a, c; the list has the sorted flag, so the events and checks below
        // count in the order a, b, c.
        for (const char* line : {"b", "a", "c"}) v.AddItem(kList, line);
        for (const char* font : {"ＭＳ 明朝", "ＭＳ ゴシック", "IPAGothic"}) v.AddItem(kCombo, font);
    };
    std::string comboText;
    proc.command = [&](host::DialogView& v, int id) {
        if (id == host::kIdOk) comboText = v.GetText(kCombo);
    };
    // An event for a control other than the focused one moves the focus there first, as a click
    // would. The up-down control takes no focus, so "22 value 12" leaves it on the trackbar. A
    // press on a list is a double click. Control 0 stands for whichever has the focus.
    Queue({"11 press", "13 check 1", "20 text " + Utf8(u8"山田"), "30 select 2", "31 select 1", "41 value 30",
           "22 value 12", "30 press", "0 key RETURN"});
    EXPECT_EQ(Run(proc), 1);
    // The control that loses the focus is told before the one that gains it, and both come before
    // the event's own call. Typing into edit 20 gives no call besides the focus changes. RETURN at
    // the end, with the list focused, sends OK's command without moving the focus to the button.
    std::vector<std::string> expected = {
        "init",
        "focus 20 +",
        "focus 20 -",
        "focus 11 +",
        "command 11",
        "focus 11 -",
        "focus 13 +",
        "command 13",
        "focus 13 -",
        "focus 20 +",
        "focus 20 -",
        "focus 30 +",
        "select 30 2",
        "focus 30 -",
        "focus 31 +",
        "select 31 1",
        "focus 31 -",
        "focus 41 +",
        "scroll 41 ThumbPosition 30",
        "scroll 22 ThumbPosition 12",
        "focus 41 -",
        "focus 30 +",
        "command 30 double",
        "command 1",
    };
    EXPECT_EQ(proc.calls, expected);
    // The host keeps a record of each dialog it showed, with the final state of its controls, so
    // they can be checked after Run has returned.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const auto& shown = dialogs.shown[0];
    EXPECT_EQ(shown.dialogId, 900);
    EXPECT_EQ(shown.caption, "テスト");
    EXPECT_TRUE(shown.closed);
    EXPECT_EQ(shown.result, 1);
    EXPECT_TRUE(shown.Find(kCheck)->checked);
    EXPECT_TRUE(shown.Find(kRadioB)->checked);
    EXPECT_EQ(shown.Find(kName)->text, "山田");
    EXPECT_EQ(shown.Find(kList)->selection, 2);
    EXPECT_EQ(shown.Find(kList)->items, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(shown.Find(kCombo)->selection, 1);
    EXPECT_EQ(comboText, "ＭＳ ゴシック") << "a combo box reads as its selected line";
    EXPECT_EQ(shown.Find(kVolume)->position, 30);
    EXPECT_EQ(shown.Find(kArrows)->position, 12);
    EXPECT_EQ(shown.Find(kNumber)->text, "12") << "the up-down control shows its number in its edit";
    // The log holds what the procedure did to the dialog, here the SetFocus from the opening, and
    // the events played, which are marked with "> ".
    EXPECT_EQ(shown.log.front(), "focus 20");
    EXPECT_NE(std::find(shown.log.begin(), shown.log.end(), "> 30 press"), shown.log.end());
}

TEST_F(ScriptedDialogTest, RadioButtonsClearOnlyTheirOwnGroup) {
    RecordingProc proc;
    proc.init = [](host::DialogView& v) {
        v.CheckRadio(kRadioA, kRadioB, kRadioA);
        v.CheckRadio(kRadioX, kRadioY, kRadioY);
    };
    // The opening checks A and Y. Pressing B clears A but leaves Y. "12 check 0" is ignored. The
    // first "14 check 1" checks X and clears Y, and the second finds X checked already and is
    // ignored.
    Queue({"13 press", "12 check 0", "14 check 1", "14 check 1", "1 press"});
    Run(proc);
    const auto& s = dialogs.shown[0];
    EXPECT_FALSE(s.Find(kRadioA)->checked);
    EXPECT_TRUE(s.Find(kRadioB)->checked);
    EXPECT_TRUE(s.Find(kRadioX)->checked);
    EXPECT_FALSE(s.Find(kRadioY)->checked);
    auto ignored =
        std::count_if(s.log.begin(), s.log.end(), [](const std::string& l) { return l.rfind("ignored", 0) == 0; });
    EXPECT_EQ(ignored, 2) << "a radio button is not cleared by a click, and one checked already is not clicked";
    // The ignored event must not reach the procedure either, so there is one command for X and not
    // two.
    EXPECT_EQ(std::count(proc.calls.begin(), proc.calls.end(), "command 14"), 1);
}

// Edits take what fits their limit in CP932 bytes, never half a character,
// and only digits where the edit takes only digits; setting the text is not
// held to the limit.
TEST_F(ScriptedDialogTest, TypingIsHeldToTheLimitAndToDigits) {
    // In the digits case with limit 4, "1a2b3c4d5" gives "1234": characters that are not digits
    // are dropped before the bytes are counted. Counting first would leave "1a2b" and then only
    // "12".
    struct Case {
        int edit;
        int limit;
        const char8_t* typed;
        const char8_t* held;
    } cases[] = {
        {kName, 8, u8"山田太郎花子", u8"山田太郎"},
        {kName, 8, u8"a山田太郎", u8"a山田太"},
        {kName, 8, u8"ｱｲｳｴｵｶｷｸｹ", u8"ｱｲｳｴｵｶｷｸ"},
        {kName, 30, u8"hello world", u8"hello world"},
        {kName, 0, u8"", u8""},
        {kNumber, 4, u8"1a2b3c4d5", u8"1234"},
        {kNumber, 30, u8"-12", u8"12"},
    };
    for (const auto& c : cases) {
        RecordingProc proc;
        proc.init = [&](host::DialogView& v) {
            // A limit of 0 in the table means that the edit keeps the limit it has by itself.
            if (c.limit) v.LimitText(c.edit, c.limit);
        };
        Queue({std::to_string(c.edit) + " text " + Utf8(c.typed), "1 press"});
        Run(proc);
        // The event line is UTF-8, but the text a dialog holds is Shift-JIS, so the expected text
        // is converted before the comparison.
        EXPECT_EQ(dialogs.shown.back().Find(c.edit)->text, testing_support::Sjis(c.held)) << Utf8(c.typed);
    }
    RecordingProc proc;
    proc.init = [](host::DialogView& v) {
        // The name set below takes eight bytes, four times this limit, and has to stay whole.
        v.LimitText(kName, 2);
        v.SetText(kName, "長い名前");
    };
    // No events are queued here: the host sends Cancel when it has none, which closes the dialog.
    Run(proc);
    EXPECT_EQ(dialogs.shown.back().Find(kName)->text, "長い名前");
}

// The variable list's lines ("%8s : %d") in a sorted list: shorter names have
// more blanks in front and come first; case does not count.
TEST_F(ScriptedDialogTest, ASortedListPutsEachLineInItsPlace) {
    RecordingProc proc;
    std::vector<int> indices;
    proc.init = [&](host::DialogView& v) {
        struct {
            const char* name;
            int value;
        } vars[] = {{"TURN", 3}, {"A", 1}, {"REPR", 0}, {"A010", 7}, {"b", 2}, {"LONGNAME", -4}};
        for (const auto& var : vars) {
            char line[64];
            // %8s pads the name on the left to eight characters. "A" gets seven blanks and "TURN"
            // four, and as a blank sorts before letters, the shorter name comes first.
            std::snprintf(line, sizeof line, "%8s : %d", var.name, var.value);
            indices.push_back(v.AddItem(kList, line));
        }
        v.Select(kList, 0);
        // A line put in front of the selection moves it along.
        v.AddItem(kList, "       0 : 0");
    };
    Run(proc);
    const auto* list = dialogs.shown[0].Find(kList);
    std::vector<std::string> expected = {"       0 : 0", "       A : 1", "       b : 2", "    A010 : 7",
                                         "    REPR : 0", "    TURN : 3", "LONGNAME : -4"};
    EXPECT_EQ(list->items, expected);
    // AddItem returns where the line went at that moment: TURN at 0, A before it at 0, then REPR,
    // A010 and b each at 1, right behind A, and LONGNAME last at 5. Later insertions can move a
    // line, so a returned index must not be kept for later use.
    EXPECT_EQ(indices, (std::vector<int>{0, 0, 1, 1, 1, 5}));
    EXPECT_EQ(list->selection, 1) << "the selected line is still selected";
}

// Slider keys as the system's trackbar takes them, vertical and horizontal
// alike: Up/Left and Page Up towards the minimum, Home and End to the ends.
// A vertical colour slider holds 255 - value, so its top is the highest value.
TEST_F(ScriptedDialogTest, SliderKeysMoveAndReportAsTrackbars) {
    // Each case is one key on one slider, with the code and position it must report. PRIOR from
    // 100 with a page of 16 gives 84. From 10 it stops at 0, and NEXT from 250 stops at 255. A key
    // that cannot move the slider, such as UP at 0, is still reported.
    struct Case {
        int slider;
        int start;
        const char* key;
        const char* code;
        int position;
    } cases[] = {
        {kColour, 100, "UP", "LineUp", 99},      {kColour, 100, "LEFT", "LineUp", 99},
        {kColour, 100, "DOWN", "LineDown", 101}, {kColour, 100, "RIGHT", "LineDown", 101},
        {kColour, 100, "PRIOR", "PageUp", 84},   {kColour, 100, "NEXT", "PageDown", 116},
        {kColour, 10, "PRIOR", "PageUp", 0},     {kColour, 250, "NEXT", "PageDown", 255},
        {kColour, 100, "HOME", "Top", 0},        {kColour, 100, "END", "Bottom", 255},
        {kColour, 0, "UP", "LineUp", 0},         {kVolume, 50, "LEFT", "LineUp", 49},
        {kVolume, 50, "RIGHT", "LineDown", 51},  {kVolume, 50, "PRIOR", "PageUp", 40},
        {kVolume, 95, "NEXT", "PageDown", 100},  {kVolume, 50, "HOME", "Top", 0},
        {kVolume, 50, "END", "Bottom", 100},     {kVolume, 100, "DOWN", "LineDown", 100},
    };
    for (const auto& c : cases) {
        RecordingProc proc;
        int value = -1;
        proc.init = [&](host::DialogView& v) {
            // Only the colour slider is given a range. The volume slider keeps the one it starts
            // with, 0 to 100, which is why END takes it to 100 and NEXT from 95 goes no further.
            v.SetRange(kColour, 0, 255);
            v.SetPageSize(kColour, 16);
            v.SetPageSize(kVolume, 10);
            v.SetPosition(c.slider, c.start);
        };
        proc.scroll = [&](host::DialogView& v, int id, host::ScrollCode, int position) {
            value = id == kColour ? 255 - v.Position(id) : v.Position(id);
            // The new position is in place before the handler is called, so the argument and the
            // view agree.
            EXPECT_EQ(position, v.Position(id));
        };
        Queue({std::to_string(c.slider) + " key " + c.key, "1 press"});
        Run(proc);
        std::string expected = "scroll " + std::to_string(c.slider) + " " + c.code + " " + std::to_string(c.position);
        // One key gives exactly one scroll call; the next calls already belong to the press on OK.
        EXPECT_EQ(
            From(proc.calls, "scroll"),
            (std::vector<std::string>{expected, "focus " + std::to_string(c.slider) + " -", "focus 1 +", "command 1"}))
            << c.slider << " " << c.key;
        // The colour value runs against the position: at position 84 it is 255 - 84 = 171.
        EXPECT_EQ(value, c.slider == kColour ? 255 - c.position : c.position);
        // The fixture's host is shared by the cases and adds a record for each run, so the last
        // record is the current one.
        EXPECT_EQ(dialogs.shown.back().Find(c.slider)->position, c.position);
    }
}

TEST_F(ScriptedDialogTest, UpDownArrowsStepTheNumberInTheirEdit) {
    RecordingProc proc;
    proc.init = [](host::DialogView& v) {
        v.SetRange(kArrows, 0, 2047);
        // Only the text of the edit is set, not the position of the arrows, so a first step to
        // 2047 proves that the number is read from the edit.
        v.SetText(kNumber, "2046");
    };
    // The arrows read the number as typed, and stop at the range's end.
    Queue({"21 key UP", "21 key UP", "21 text 7", "22 key DOWN", "22 value 99999", "1 press"});
    Run(proc);
    // UP goes from 2046 to 2047, and a second UP stays there but is reported again. After 7 is
    // typed, DOWN gives 6, and 99999 is brought down to 2047. Each step comes as ThumbPosition
    // from control 22, even when the key went to the edit. The focus stays in the edit until OK is
    // pressed.
    EXPECT_EQ(From(proc.calls, "scroll"),
              (std::vector<std::string>{"scroll 22 ThumbPosition 2047", "scroll 22 ThumbPosition 2047",
                                        "scroll 22 ThumbPosition 6", "scroll 22 ThumbPosition 2047", "focus 21 -",
                                        "focus 1 +", "command 1"}));
    EXPECT_EQ(dialogs.shown[0].Find(kNumber)->text, "2047");
}

// Enter presses the focused push button, else the default button (unless it
// is disabled); Esc and the end of the events send Cancel.
TEST_F(ScriptedDialogTest, EnterAndEscapeChooseTheirCommands) {
    struct Case {
        // With no events at all the host behaves as if the dialog were cancelled, which the last
        // case expects.
        std::vector<std::string> events;
        bool okDisabled;
        const char* command;  // the first command the procedure gets
    } cases[] = {
        {{"0 key RETURN"}, false, "command 1"},   {{"20 key RETURN"}, false, "command 1"},
        {{"11 key RETURN"}, false, "command 1"},  {{"2 key RETURN"}, false, "command 2"},
        {{"10 key RETURN"}, false, "command 10"}, {{"20 key RETURN", "0 key ESCAPE"}, true, "command 2"},
        {{"0 key ESCAPE"}, false, "command 2"},   {{}, false, "command 2"},
    };
    for (const auto& c : cases) {
        RecordingProc proc;
        // In the case with OK disabled, RETURN in the edit sends nothing, so the first command
        // comes from the ESCAPE behind it.
        proc.init = [&](host::DialogView& v) { v.Enable(host::kIdOk, !c.okDisabled); };
        Queue(c.events);
        Run(proc);
        // Only the first command counts. The focus changes before it are skipped, since the cases
        // do not begin at the same control.
        auto first = std::find_if(proc.calls.begin(), proc.calls.end(),
                                  [](const std::string& s) { return s.rfind("command", 0) == 0; });
        ASSERT_NE(first, proc.calls.end());
        EXPECT_EQ(*first, c.command) << (c.events.empty() ? "no events" : c.events[0]);
    }
}

// Tab walks the controls in their order: labels, frames and up-down arrows
// take no focus, a radio group is one stop at its checked button.
TEST_F(ScriptedDialogTest, TabGoesThroughTheControlsInTheirOrder) {
    RecordingProc proc;
    proc.init = [](host::DialogView& v) { v.CheckRadio(kRadioA, kRadioB, kRadioB); };
    // Starting at 20, five Tabs lead to 21, 11, 13, 14 and 30. The stop in the first radio group
    // is 13, its checked button; the second has none checked, and 14, its first, is taken. "2 key
    // TAB" focuses Cancel first, and Tab from there, the last control, wraps round to 20.
    Queue({"20 key TAB", "0 key TAB", "0 key TAB", "0 key TAB", "0 key TAB", "2 key TAB", "1 press"});
    Run(proc);
    std::vector<std::string> gained;
    for (const auto& c : proc.calls) {
        // This cuts out the id: "focus " is six characters and " +" two, so "focus 20 +" leaves
        // "20".
        if (c.rfind("focus", 0) == 0 && c.back() == '+') gained.push_back(c.substr(6, c.size() - 8));
    }
    EXPECT_EQ(gained, (std::vector<std::string>{"20", "21", "11", "13", "14", "30", "2", "20", "1"}));

    RecordingProc skips;
    // Tab from 20 would normally stop at 21; with that disabled the next stop is the check box 11.
    skips.init = [](host::DialogView& v) { v.Enable(kNumber, false); };
    Queue({"20 key TAB", "1 press"});
    Run(skips);
    EXPECT_NE(std::find(skips.calls.begin(), skips.calls.end(), "focus 11 +"), skips.calls.end())
        << "a disabled control is passed over";
}

TEST_F(ScriptedDialogTest, TheFirstControlThatTakesTheFocusGetsItUnlessTheProcedureChose) {
    RecordingProc proc;
    Run(proc);
    // Call 0 is the opening, so call 1 is the first thing after it.
    EXPECT_EQ(proc.calls[1], "focus 20 +") << "the first edit, after the label";
    EXPECT_EQ(dialogs.shown[0].log.back(), "close -1");

    RecordingProc chooses;
    chooses.init = [](host::DialogView& v) {
        v.Enable(kName, false);
        v.SetFocus(kList);
        // The view answers with the new focus at once, while the procedure hears of it only after
        // the opening has finished.
        EXPECT_EQ(v.Focus(), kList);
    };
    Run(chooses);
    EXPECT_EQ(chooses.calls[1], "focus 30 +");
    // The focus chosen in the opening replaces the default one: the first edit must not get it
    // even for a moment.
    EXPECT_EQ(std::count(chooses.calls.begin(), chooses.calls.end(), "focus 20 +"), 0);
}

// A focus change made by a handler reaches the procedure after that handler:
// a dialog that moves the focus away from its edit on OK (rather than
// closing) sees the edit lose it before the next command.
TEST_F(ScriptedDialogTest, FocusChangesFollowTheHandlerThatMadeThem) {
    RecordingProc proc;
    proc.closeOnOkCancel = false;
    bool editFocused = false;
    proc.focus = [&](host::DialogView&, int id, bool gained) {
        if (id == kNumber) editFocused = gained;
    };
    proc.command = [&](host::DialogView& v, int id) {
        if (id != host::kIdOk) return;
        // The first OK comes while the edit has the focus and only moves it away. The second finds
        // editFocused false and closes with 7. If the focus calls were held back beyond the next
        // command, the dialog would not close at the second RETURN.
        if (editFocused) {
            v.SetFocus(host::kIdOk);
            EXPECT_TRUE(editFocused) << "not yet: the handler is still running";
            return;
        }
        v.Close(7);
    };
    // Typing gives edit 21 the focus, and RETURN there sends OK. The second RETURN names no
    // control, so it reaches the button that was focused in the meantime.
    Queue({"21 text 5", "21 key RETURN", "0 key RETURN", "1 press"});
    EXPECT_EQ(Run(proc), 7);
    // The two focus calls stand between the commands: after the handler that caused them and
    // before the next event.
    EXPECT_EQ(From(proc.calls, "command"),
              (std::vector<std::string>{"command 1", "focus 21 -", "focus 1 +", "command 1"}));
    EXPECT_EQ(dialogs.events.size(), 1u) << "the last event is left for whatever comes next";
}

TEST_F(ScriptedDialogTest, DisabledAndRemovedControlsTakeNoEvents) {
    RecordingProc proc;
    proc.init = [](host::DialogView& v) {
        v.Enable(kAsk, false);
        // A removed control can still be named by later calls: it reads as disabled and empty, and
        // setting its text changes nothing but the log.
        v.Remove(kCheck);
        v.SetText(kCheck, "gone");
        EXPECT_FALSE(v.IsEnabled(kCheck));
        EXPECT_EQ(v.GetText(kCheck), "");
    };
    // Each of the first five events is refused for its own reason, in the order listed below:
    // disabled, removed, not described, a key the button has no use for, and a press on an edit.
    // Only the last goes through and closes the dialog.
    Queue({"10 press", "11 press", "99 press", "1 key DOWN", "20 press", "1 press"});
    Run(proc);
    const auto& log = dialogs.shown[0].log;
    std::vector<std::string> ignored;
    for (const auto& l : log) {
        if (l.rfind("ignored", 0) == 0) ignored.push_back(l);
    }
    EXPECT_EQ(ignored,
              (std::vector<std::string>{"ignored: disabled", "ignored: no such control", "ignored: no such control",
                                        "ignored: the key does nothing there", "ignored: it cannot be pressed"}));
    EXPECT_NE(std::find(log.begin(), log.end(), "missing 11"), log.end()) << "a call on a removed control is noted";
    EXPECT_EQ(dialogs.shown[0].Find(kCheck), nullptr);
    EXPECT_EQ(std::count(proc.calls.begin(), proc.calls.end(), "command 10"), 0);
}

TEST_F(ScriptedDialogTest, QuestionsGoToTheMessageBoxHost) {
    RecordingProc proc;
    std::vector<int> answers;
    proc.command = [&](host::DialogView& v, int id) {
        if (id != kAsk) return;
        int a = host::GetMessageBoxHost().Show("5番のデータに上書きしてもよろしいですか？", "上書き",
                                               host::mb::YesNo | host::mb::IconQuestion);
        answers.push_back(a);
        if (a == host::answer::Yes) v.Close(5);
    };
    // The answers are given in order, one for each box shown. After No the dialog stays open and
    // the second press asks again; Yes closes it with 5, before the press on OK is played.
    boxes.answers = {host::answer::No, host::answer::Yes};
    Queue({"10 press", "10 press", "1 press"});
    EXPECT_EQ(Run(proc), 5);
    EXPECT_EQ(answers, (std::vector<int>{host::answer::No, host::answer::Yes}));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].caption, "上書き");
    EXPECT_EQ(boxes.shown[0].flags, host::mb::YesNo | host::mb::IconQuestion);
    EXPECT_EQ(dialogs.events.size(), 1u);
}

TEST_F(ScriptedDialogTest, APreviewIsMeasuredInPixelsAndKeepsItsPicture) {
    RecordingProc proc;
    proc.init = [](host::DialogView& v) {
        int w = 0, h = 0;
        // A fatal check inside a lambda leaves only the lambda, so the dialog would still run to
        // its end.
        ASSERT_TRUE(v.PreviewSize(kPreview, w, h));
        EXPECT_EQ(w, 70);  // 40 units of 7 / 4 pixels
        EXPECT_EQ(h, 45);  // 30 units of 12 / 8 pixels
        // Only a frame has a preview area; asking for the size of a list is refused.
        EXPECT_FALSE(v.PreviewSize(kList, w, h));
        host::DialogPicture p(w, h);
        p.Fill(host::DialogPicture::Rgb(32, 32, 240));
        p.Frame(0xFF000000u);
        v.ShowPreview(kPreview, p);
    };
    Run(proc);
    // The record still has the picture after the dialog has closed. Its inside is the fill colour,
    // 32, 32, 240 being 20, 20, F0 in hex, and its left edge is the black of the frame.
    const auto& pic = dialogs.shown[0].Find(kPreview)->picture;
    ASSERT_EQ(pic.Width(), 70);
    EXPECT_EQ(pic.At(10, 10), 0xFF2020F0u);
    EXPECT_EQ(pic.At(0, 10), 0xFF000000u);
}

TEST_F(ScriptedDialogTest, ADialogOpenedFromAHandlerTakesTheNextEvents) {
    RecordingProc inner;
    RecordingProc outer;
    int innerResult = 0;
    outer.command = [&](host::DialogView& v, int id) {
        // Run is entered again while the outer dialog is still inside its command handler. Both
        // take events from the same queue, so the inner one uses up the text and "1 press", and "2
        // press" is left for the outer one.
        if (id == kAsk) innerResult = Run(inner);
    };
    Queue({"10 press", "20 text " + Utf8(u8"中"), "1 press", "2 press"});
    EXPECT_EQ(Run(outer), -1);
    EXPECT_EQ(innerResult, 1);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    // A record is added when a dialog opens, so the outer dialog stays first although it closes
    // last.
    EXPECT_EQ(dialogs.shown[1].Find(kName)->text, "中") << "the second record is the dialog opened from the first";
    EXPECT_EQ(dialogs.shown[0].Find(kName)->text, "");
    EXPECT_EQ(dialogs.shown[0].result, -1);
}

TEST_F(ScriptedDialogTest, EventsComeFromRefillWhenTheQueueRunsOut) {
    RecordingProc proc;
    std::vector<std::vector<std::string>> batches = {{"11 press"}, {"1 press"}};
    size_t next = 0;
    // The host calls refill when it has no event left. True means that there is something new to
    // play, false that the events are over. Each call here adds one batch.
    dialogs.refill = [&] {
        if (next == batches.size()) return false;
        std::string error;
        return dialogs.Queue(batches[next++], error);
    };
    EXPECT_EQ(Run(proc), 1);
    EXPECT_TRUE(dialogs.shown[0].Find(kCheck)->checked);
}

TEST_F(ScriptedDialogTest, AProcedureThatIgnoresCancelIsTakenDownAtTheEndOfTheEvents) {
    RecordingProc proc;
    proc.closeOnOkCancel = false;
    // At the end of the events the host sends Cancel once. As this procedure does not close on it,
    // the dialog is ended from outside: the result is -1, but the record does not count it as
    // closed.
    EXPECT_EQ(Run(proc), -1);
    EXPECT_FALSE(dialogs.shown[0].closed);
    EXPECT_EQ(proc.calls.back(), "command 2");
}

TEST_F(ScriptedDialogTest, WhatAHandlerThrowsLeavesTheDialogRecorded) {
    RecordingProc proc;
    proc.command = [](host::DialogView& v, int id) {
        v.SetText(kName, "途中");
        // The text is set before the throw, so the record has to show changes made up to that
        // point.
        if (id == kAsk) throw std::runtime_error("boom");
    };
    Queue({"10 press", "1 press"});
    // The exception passes through Run to the caller. The record is kept all the same, not marked
    // closed, and the event that was not played stays in the queue.
    EXPECT_THROW(Run(proc), std::runtime_error);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_FALSE(dialogs.shown[0].closed);
    EXPECT_EQ(dialogs.shown[0].Find(kName)->text, "途中");
    EXPECT_EQ(dialogs.events.size(), 1u);
}

TEST_F(ScriptedDialogTest, CloseDropsWhatIsStillQueued) {
    RecordingProc proc;
    // Closing during the opening ends the dialog before any control gets the focus or any event is
    // taken. The queued press stays there for a dialog opened later.
    proc.init = [](host::DialogView& v) { v.Close(3); };
    Queue({"1 press"});
    EXPECT_EQ(Run(proc), 3);
    EXPECT_EQ(proc.calls, std::vector<std::string>{"init"}) << "no focus after a close in the opening";
    EXPECT_EQ(dialogs.events.size(), 1u);
}

// The good lines show each kind of event. Text runs to the end of the line with its blanks, and
// may be missing, which empties the edit. Fields that a kind does not use keep their defaults:
// empty text, value 0 and the key Return.
TEST(ScriptedDialogEvents, LinesReadAsTheReplayToolWritesThem) {
    struct Good {
        const char8_t* line;
        host::DialogEvent::Kind kind;
        int id;
        const char8_t* text;
        int value;
        host::DialogKey key;
    } good[] = {
        {u8"1 press", host::DialogEvent::Press, 1, u8"", 0, host::DialogKey::Return},
        {u8"1023 text コメント 2", host::DialogEvent::Text, 1023, u8"コメント 2", 0, host::DialogKey::Return},
        {u8"1023 text", host::DialogEvent::Text, 1023, u8"", 0, host::DialogKey::Return},
        {u8"1043 check 1", host::DialogEvent::Check, 1043, u8"", 1, host::DialogKey::Return},
        {u8"1021 select 4", host::DialogEvent::Select, 1021, u8"", 4, host::DialogKey::Return},
        {u8"1052 value -3", host::DialogEvent::Value, 1052, u8"", -3, host::DialogKey::Return},
        {u8"1052 key HOME", host::DialogEvent::Key, 1052, u8"", 0, host::DialogKey::Home},
        {u8"0 key ESCAPE", host::DialogEvent::Key, 0, u8"", 0, host::DialogKey::Escape},
        {u8"0 key NEXT", host::DialogEvent::Key, 0, u8"", 0, host::DialogKey::PageDown},
    };
    for (const auto& g : good) {
        host::DialogEvent e;
        std::string error;
        ASSERT_TRUE(host::ParseDialogEvent(Utf8(g.line), e, error)) << Utf8(g.line) << ": " << error;
        EXPECT_EQ(e.kind, g.kind);
        EXPECT_EQ(e.id, g.id);
        // The line comes in as UTF-8 and the event holds Shift-JIS. This is also why a character
        // that Shift-JIS lacks is refused among the bad lines.
        EXPECT_EQ(e.text, testing_support::Sjis(g.text));
        EXPECT_EQ(e.value, g.value);
        EXPECT_EQ(e.key, g.key);
    }
    struct Bad {
        const char8_t* line;
        const char* fault;
    } bad[] = {
        {u8"", "starts with a control id"},          {u8"press", "starts with a control id"},
        {u8"-1 press", "starts with a control id"},  {u8"1", "needs press, text, check, select, value or key"},
        {u8"1 push", "unknown dialog event 'push'"}, {u8"1 press 2", "press takes nothing after it"},
        {u8"1 check 2", "check needs 0 or 1"},       {u8"1 select", "select needs a number"},
        {u8"1 select -1", "select needs a number"},  {u8"1 value x", "value needs a number"},
        {u8"1 value 1 2", "unexpected '2'"},         {u8"1 key F1", "key needs RETURN"},
        {u8"1 key BACKTAB", "key needs RETURN"},     {u8"1 text ☃", "Shift-JIS cannot hold"},
    };
    for (const auto& b : bad) {
        host::DialogEvent e;
        std::string error;
        EXPECT_FALSE(host::ParseDialogEvent(Utf8(b.line), e, error)) << Utf8(b.line);
        // Only part of the message is compared, such as the beginning of the list of keys that are
        // allowed.
        EXPECT_NE(error.find(b.fault), std::string::npos) << Utf8(b.line) << ": " << error;
    }
    host::ScriptedDialogHost dialogs;
    std::string error;
    // The first line is good but must not be queued on its own, so the batch is checked as a whole
    // before any of it is added.
    EXPECT_FALSE(dialogs.Queue({"1 press", "1 jump"}, error));
    EXPECT_EQ(error, "'1 jump': unknown dialog event 'jump'");
    EXPECT_TRUE(dialogs.events.empty()) << "nothing is queued from a batch with a bad line";
}

TEST(RunDialog, OpensByIdFromTheCatalogueAndSaysWhyWhenItCannot) {
    testing_support::TempDir dir;
    std::string path = dir.File("dialogs.txt");
    testing_support::WriteFile(path, "dialog 7 \"A\" 50 20\n  button 1 \"OK\" 1 1 20 10 default\n");
    std::string error;
    // This fills the catalogue that RunDialog and FindDialogDescription look in; no catalogue
    // object is passed to them.
    ASSERT_TRUE(host::LoadDialogCatalogue(path, error)) << error;
    host::ScriptedDialogHost dialogs;
    host::ScopedDialogHost guard(&dialogs);
    host::ScriptedMessageBox boxes;
    host::ScopedMessageBoxHost boxGuard(&boxes);
    RecordingProc proc;
    // The event goes straight into the queue, without the line parser: a press on control 1, with
    // the other fields at their defaults.
    dialogs.events.push_back({host::DialogEvent::Press, 1, "", 0, host::DialogKey::Return});
    EXPECT_EQ(host::RunDialog(7, proc), 1);
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown.empty());

    // A number that is not in the catalogue opens nothing. The user gets an error box saying why,
    // and the caller gets -1, the same result as a cancelled dialog.
    EXPECT_EQ(host::RunDialog(8, proc), -1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "エラー");
    EXPECT_NE(boxes.shown[0].text.find("dialog 8 is not described"), std::string::npos) << boxes.shown[0].text;
    EXPECT_EQ(dialogs.shown.size(), 1u);

    // A damaged file leaves the catalogue read before in place.
    testing_support::WriteFile(path, "dialog 7 \"A\" 50 20\n  dial 1 1 1 1 1\n");
    // The new text is parsed apart from the catalogue in use, so a fault in it cannot leave a
    // half-read one behind. Dialog 7 is still found afterwards.
    EXPECT_FALSE(host::LoadDialogCatalogue(path, error));
    EXPECT_EQ(error, path + ": line 2: unknown control kind 'dial'");
    EXPECT_NE(host::FindDialogDescription(7, error), nullptr);
}

TEST(RunDialog, WithNoHostInstalledNothingOpens) {
    // Installing null takes the host away for this test, and the guard puts back the earlier one
    // at the end.
    host::ScopedDialogHost none(nullptr);
    host::DialogDescription d;
    d.id = 3;
    RecordingProc proc;
    EXPECT_EQ(host::GetDialogHost().Run(d, proc, host::DialogOwner::Current), -1);
    // Not even the opening is called, so a procedure cannot count on OnInit having run when it
    // gets -1.
    EXPECT_TRUE(proc.calls.empty());
}
