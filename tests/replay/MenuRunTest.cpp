// The menu commands in the real program on the demo's data, chosen as the
// menu bar chooses them: each reaches what it is for, and the items a running
// scenario needs are grayed and offered at their moments of one pass.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ReplayFixture.h"
#include "tools/demogen/DemoData.h"

using namespace replay_test;

namespace {

// The first page of the demo: typed from the scenario's start, waiting for
// the reader from frame 198 on.
const std::string kTyping = InScenario(100);
const std::string kPageWait = InScenario(210);

// Where a run leaves its traces.
enum class Trace { Notes, Boxes, Debug, Sound, Settings };

// A text in one trace, seen `times` times (-1: at least once).
struct Seen {
    Trace where;
    std::string text;
    int times = -1;
};

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class MenuRunTest : public ReplayRunTest {
protected:
    void Fresh() {
        std::filesystem::remove_all(dir.File("bin/save"));
        unlink(dir.File("bin/save00.dat").c_str());
        unlink(dir.File("bin/orvella.ini").c_str());
    }
    std::string TraceText(Trace t, const ToolRun& r) {
        switch (t) {
            case Trace::Notes:
                return r.output;
            case Trace::Boxes:
                return Log("boxes.log");
            case Trace::Debug:
                return Log("debug.log");
            case Trace::Sound:
                return Log("sound.log");
            case Trace::Settings:
                return Ini();
        }
        return "";
    }
    void Expect(const std::vector<Seen>& seen, const ToolRun& r, const std::string& what) {
        for (const Seen& s : seen) {
            const std::string text = TraceText(s.where, r);
            if (s.times < 0)
                EXPECT_NE(text.find(s.text), std::string::npos) << what << ": " << s.text << "\n" << text;
            else
                EXPECT_EQ(Count(text, s.text), s.times) << what << ": " << s.text << "\n" << text;
        }
    }
};

const std::string kGrayed = "is grayed: it is not chosen";
const std::string kAnyBox = "caption: ";
const std::string kAnyDialog = "dialog: ";

}  // namespace

// Every command of the menu bar, the keys and the one with neither, at a
// moment it is offered; the run then ends with F12 (exit code 0).
TEST_F(MenuRunTest, EachCommandReachesItsTarget) {
    struct Case {
        int id;
        std::string input;  // before F12 at `end`
        std::vector<Seen> seen;
        int end = 20;  // the frame of F12
        const char* switches = "";
        const char* saved = nullptr;  // a save file the command writes
    };
    const std::string inScenario = kStartGame + kPageWait;
    const std::string firstVoice = "start voice/V0001.ogg";
    const Case cases[] = {
        // The exit item asks first; the run ends at the answer.
        {40000, "5 menu 40000\n5 answer yes\n", {{Trace::Boxes, U8(u8"text: 終了してもよろしいですか？\n")}}},
        // Alt+Enter's command: full screen, kept in the settings.
        {40001, "5 menu 40001\n", {{Trace::Settings, "FullScreen=1\r\n"}, {Trace::Boxes, kAnyBox, 0}}},
        // F10's command reaches the window and does nothing.
        {40002,
         "5 menu 40002\n",
         {{Trace::Boxes, kAnyBox, 0},
          {Trace::Boxes, kAnyDialog, 0},
          {Trace::Notes, kGrayed, 0},
          {Trace::Settings, "FullScreen=0\r\n"}}},
        // Back to the title: the pass begins again.
        {40003, kStartGame + kTyping + " menu 40003\n", {{Trace::Debug, "Reset Start\n"}}, kScenarioStart + 400},
        {40004, "5 menu 40006\n6 menu 40004\n", {{Trace::Settings, "SkipFrame=1\r\n"}}},
        {40005, "5 menu 40005\n", {{Trace::Settings, "SkipFrame=2\r\n"}}},
        {40006, "5 menu 40006\n", {{Trace::Settings, "SkipFrame=4\r\n"}}},
        {40007, "5 menu 40007\n", {{Trace::Settings, "SkipFrame=8\r\n"}}},
        {40008, "5 menu 40008\n", {{Trace::Settings, "SkipFrame=16\r\n"}}},
        {40009, "5 menu 40009\n", {{Trace::Settings, "SkipFrame=0\r\n"}}},
        // Save into the first slot from the page wait.
        {40010,
         inScenario + " menu 40010\n" + kPageWait + " dialog 1021 select 0\n" + kPageWait + " dialog 1 press\n",
         {{Trace::Boxes, U8(u8"dialog: 110 \"セーブ\"\n")}, {Trace::Boxes, "result: 0\n"}},
         kScenarioStart + 300,
         "",
         "bin/save/save01.dat"},
        // Load that slot while the next page is typed: the next pass loads it.
        {40011,
         inScenario + " menu 40010\n" + kPageWait + " dialog 1021 select 0\n" + kPageWait + " dialog 1 press\n" +
             InScenario(300) + " menu 40011\n" + InScenario(300) + " dialog 1021 select 0\n" + InScenario(300) +
             " dialog 1 press\n",
         {{Trace::Boxes, U8(u8"dialog: 110 \"ロード\"\n")}, {Trace::Debug, "Load Start (number=0)\n"}},
         kScenarioStart + 500},
        // Ctrl+Z's command: answered No nothing happens; Yes types the page again.
        {40012,
         inScenario + " menu 40012\n" + kPageWait + " answer no\n",
         {{Trace::Boxes, U8(u8"text: シナリオを少し戻ります。よろしいですか？\n")},
          {Trace::Boxes, "answer: no\n"},
          {Trace::Sound, firstVoice, 1}},
         kScenarioStart + 400},
        {40012,
         inScenario + " menu 40012\n" + kPageWait + " answer yes\n",
         {{Trace::Boxes, "answer: yes\n"}, {Trace::Sound, firstVoice, 2}},
         kScenarioStart + 400},
        // The variables window of the debug menu, at a page wait.
        {40013,
         inScenario + " menu 40013\n" + kPageWait + " dialog 2 press\n",
         {{Trace::Boxes, U8(u8"dialog: 117 \"デバッグウィンドウ\"\n")}},
         kScenarioStart + 300,
         "-D"},
        // The flag dialog has no item: its command is sent as it is.
        {40014, "5 menu 40014\n5 dialog 1 press\n", {{Trace::Boxes, "dialog: 112 "}, {Trace::Notes, kGrayed, 0}}},
        {40017, "5 menu 40017\n", {{Trace::Settings, "MessageWait=3\r\n"}}},
        {40018, "5 menu 40017\n6 menu 40018\n", {{Trace::Settings, "MessageWait=2\r\n"}}},
        {40019, "5 menu 40019\n", {{Trace::Settings, "MessageWait=1\r\n"}}},
        {40020, "5 menu 40020\n", {{Trace::Settings, "MessageWait=0\r\n"}}},
        {40021, "5 menu 40021\n", {{Trace::Settings, "MessageSkip=0\r\n"}}},
        {40022, "5 menu 40022\n", {{Trace::Settings, "MessageSkip=4\r\n"}}},
        {40023, "5 menu 40021\n6 menu 40023\n", {{Trace::Settings, "MessageSkip=3\r\n"}}},
        {40024, "5 menu 40024\n", {{Trace::Settings, "MessageSkip=2\r\n"}}},
        {40025, "5 menu 40025\n", {{Trace::Settings, "MessageSkip=1\r\n"}}},
        {40027,
         "600 menu 40027\n600 dialog 0 key ESCAPE\n",
         {{Trace::Boxes, U8(u8"dialog: 115 \"サウンド設定\"\n")}},
         610},
        {40028,
         "600 menu 40028\n600 dialog 0 key ESCAPE\n",
         {{Trace::Boxes, U8(u8"dialog: 113 \"システム設定\"\n")}},
         610},
        {40029,
         "600 menu 40029\n600 dialog 0 key ESCAPE\n",
         {{Trace::Boxes, U8(u8"dialog: 116 \"主人公名変更\"\n")}},
         610},
        // The manual over the page wait; a right click leaves it.
        {40030,
         inScenario + " menu 40030\n" + InScenario(220) + " snap manual\n" + InScenario(230) +
             " press 300 300 right\n" + InScenario(231) + " release 300 300 right\n" + InScenario(240) +
             " snap after\n",
         {{Trace::Notes, kGrayed, 0}},
         kScenarioStart + 300},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.id) + "\n" + c.input;
        Fresh();
        const ToolRun r = Replay(c.input + std::to_string(c.end) + " key F12 down\n",
                                 "--frames " + std::to_string(c.end + 60), c.switches);
        EXPECT_EQ(r.code, 0) << what << r.output;
        EXPECT_EQ(Count(r.output, kGrayed), 0) << what << r.output;
        Expect(c.seen, r, what);
        if (c.saved) {
            EXPECT_TRUE(Exists(dir.File(c.saved))) << what;
        }
        if (c.id == 40030) {
            const Snap manual(dir.File("out/manual.png")), after(dir.File("out/after.png"));
            ASSERT_TRUE(manual.Ok() && after.Ok());
            EXPECT_EQ(manual.Pixel(100, 100), demo::kManualPage1[0].color & 0xFFFFFF) << "the manual's first page";
            EXPECT_NE(after.Pixel(100, 100), manual.Pixel(100, 100)) << "the manual is gone";
        }
    }
}

// One pass and the start of the next, with the debug menu: the items a
// scenario needs are grayed during the logo and the title and offered while
// it runs (save and variables only while the reader is asked); the settings
// items are grayed only during the logo.
TEST_F(MenuRunTest, ItemsAreGrayedAndOfferedOverAPass) {
    struct Moment {
        std::string frame;
        int id;
        bool offered;
        std::string close = "";  // the dialog events that close what it opened
    };
    const std::string logo = "5", title = "465", secondTitle = InScenario(330);
    const std::string nextPage = InScenario(260);
    const std::string esc = "dialog 0 key ESCAPE";
    const Moment moments[] = {
        {logo, 40003, false},
        {logo, 40010, false},
        {logo, 40011, false},
        {logo, 40013, false},
        {logo, 40027, false},
        {logo, 40028, false},
        {logo, 40029, false},
        {title, 40010, false},
        {title, 40011, false},
        {title, 40013, false},
        {title, 40027, true, esc},
        {title, 40028, true, esc},
        {title, 40029, true, esc},
        {kTyping, 40010, false},
        {kTyping, 40013, false},
        {kTyping, 40011, true, esc},
        {kPageWait, 40010, true, esc},
        {kPageWait, 40013, true, "dialog 2 press"},
        {kPageWait, 40027, true, esc},
        {nextPage, 40010, false},
        {nextPage, 40013, false},
        // Back to the title: the next pass offers none of them again.
        {nextPage, 40003, true},
        {secondTitle, 40010, false},
        {secondTitle, 40011, false},
        {secondTitle, 40013, false},
        {secondTitle, 40028, true, esc},
    };
    std::string input;
    int line = 0;
    std::vector<int> lines;
    auto add = [&](const std::string& frame, const std::string& event) {
        input += frame + " " + event + "\n";
        ++line;
    };
    // The start click and the click that ends the first page wait go in
    // before the first moment that needs them.
    bool started = false, clicked = false;
    for (const Moment& m : moments) {
        if (!started && m.frame == kTyping) {
            add("470", "press 596 372 left");
            add("471", "release 596 372 left");
            started = true;
        }
        if (!clicked && m.frame == nextPage) {
            add(InScenario(220), "press 300 170 left");
            add(InScenario(221), "release 300 170 left");
            clicked = true;
        }
        add(m.frame, "menu " + std::to_string(m.id));
        lines.push_back(line);
        if (!m.close.empty()) add(m.frame, m.close);
    }
    add(InScenario(350), "key F12 down");
    const ToolRun r = Replay(input, "--frames " + InScenario(420), "-D");
    ASSERT_EQ(r.code, 0) << input << r.output;
    for (size_t i = 0; i < std::size(moments); ++i) {
        const Moment& m = moments[i];
        const std::string note =
            "line " + std::to_string(lines[i]) + ": menu item " + std::to_string(m.id) + " " + kGrayed;
        EXPECT_EQ(r.output.find(note) == std::string::npos, m.offered)
            << "frame " << m.frame << ": " << m.id << (m.offered ? " is grayed" : " is offered") << "\n"
            << r.output;
    }
    // What the offered items opened, in order.
    const std::string boxes = Log("boxes.log");
    size_t at = 0;
    for (const char8_t* opened : {u8"dialog: 115 ", u8"dialog: 113 ", u8"dialog: 116 ", u8"dialog: 110 \"ロード\"",
                                  u8"dialog: 110 \"セーブ\"", u8"dialog: 117 ", u8"dialog: 115 ", u8"dialog: 113 "}) {
        at = boxes.find(U8(opened), at);
        ASSERT_NE(at, std::string::npos) << U8(opened) << "\n" << boxes;
        ++at;
    }
    EXPECT_NE(Log("debug.log").find("Reset Start\n"), std::string::npos);
}

// A damaged save is checked before a load is asked for: from the menu while
// the scenario runs and from the title's load button, the box names the slot
// and the fault, the dialog stays open, and no load follows.
TEST_F(MenuRunTest, ADamagedSaveIsNotLoaded) {
    struct Case {
        const char* what;
        std::string open;   // the events that open the load dialog
        std::string frame;  // the frame of the last of them
        std::string after = "";
    };
    const std::string typing = kTyping;
    const Case cases[] = {
        {"the menu", kStartGame + typing + " menu 40011\n", typing},
        {"the title", "470 press 596 420 left\n", "470", "471 release 596 420 left\n"},
    };
    for (const Case& c : cases) {
        Fresh();
        ASSERT_TRUE(std::filesystem::create_directory(dir.File("bin/save")));
        testing_support::WriteFile(dir.File("bin/save/save01.dat"), std::string(40, '\0'));
        const ToolRun r =
            Replay(c.open + c.frame + " dialog 1021 select 0\n" + c.frame + " dialog 1 press\n" + c.frame +
                       " answer ok\n" + c.frame + " dialog 2 press\n" + c.after + InScenario(300) + " key F12 down\n",
                   "--frames " + InScenario(360));
        EXPECT_EQ(r.code, 0) << c.what << r.output;
        const std::string boxes = Log("boxes.log");
        EXPECT_NE(boxes.find(U8(u8"text: 1番のデータをロードできません。\n  save/save01.dat: ")), std::string::npos)
            << c.what << boxes;
        EXPECT_NE(boxes.find("  > 2 press\n  close -1\nresult: -1\n"), std::string::npos) << c.what << ": still open\n"
                                                                                          << boxes;
        EXPECT_EQ(Log("debug.log").find("Load Start"), std::string::npos) << c.what;
        EXPECT_EQ(testing_support::ReadFile(dir.File("bin/save/save01.dat")), std::string(40, '\0')) << c.what;
    }
}
