/*
 * Runs whole passes of a scenario and checks what decides their course: the answer of the title,
 * requests and quits, loaded saves, and scripts that fail to compile. The title screen is replaced
 * through a seam by a function each test can set, and the scripts count their parts in variables,
 * so a test sees which pages ran and from where. A pass compiles its files, reads the system file,
 * shows the title unless it was told to load, then plays. The system file save00.dat carries the
 * read pages from one pass to the next. The script host, history and CG prefixes belong to a pass
 * and must be gone after it, even when it throws.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReaderWorld.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/ScriptException.h"
#include "host/MenuDescription.h"
#include "host/headless/HeadlessDisplay.h"
#include "main/state/MenuCommand.h"
#include "main/state/ShellState.h"
#include "script/GameCommandSeams.h"
#include "script/GuiScriptStateGroup.h"
#include "script/HistoryList.h"
#include "script/SaveFile.h"
#include "script/ScenarioDriver.h"
#include "script/SystemData.h"
#include "support/ScriptText.h"
#include "textscript/ScriptVariable.h"

using namespace game_test;

namespace {

using Lines = std::vector<std::string>;

// Three parts: A before the first page break, B before the second, C after
// the label where a skipped prologue ends.
constexpr const char8_t* kScenario = u8".PST A + 1\n\n.PST B + 1\n\n.LAB PRSK\n.PST C + 1\n";

// The text of iv.txt, without which a pass fails before it reaches the title. All twenty lines are
// the same.
std::string BranchTable() {
    std::string table;
    for (int line = 0; line < 20; ++line) table += "START\r\n";
    return table;
}

// What ran: the variables A, B and C as "ABC" digits.
std::string Parts() {
    // A variable that was not set counts as 0. The scripts add 1 instead of setting it, so a part
    // run twice would show as 2.
    std::string parts;
    for (const char* name : {"A", "B", "C"}) parts += std::to_string(GetVariableValue(name, 0));
    return parts;
}

// Pass takes the mode: 0 and 1 show the title, and n + 1 for a save number n loads that save
// without it, so 4 loads save03.dat. A result of 0 means leave, 1 means the title again, and a
// larger one is the mode that loads a save.
class ScenarioDriverTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        // The driver makes and frees the pass's own.
        delete HistoryList;
        HistoryList = nullptr;
        delete SeenCgPrefixes;
        SeenCgPrefixes = nullptr;
        CurrentScriptHost = nullptr;
        UseScenario(kScenario);
        // Calls title through the fixture, so a test can exchange it at any time. The count goes
        // up first, so title sees titles as 1 in its first call.
        GetGameCommandSeams().RunTitleScreen = [this] {
            ++titles;
            return title();
        };
    }
    void UseScenario(std::u8string_view script) {
        UseScriptArchive({{"_start.txt", testing_support::ScriptText(script)}, {"iv.txt", BranchTable()}});
    }
    // The pass, or the message of the error it throws.
    int Pass(int mode) { return RunScenario("_start.txt", mode); }
    // Catches just ExceptionHandle; anything else thrown goes on to the test. A pass that ends
    // normally is recorded as a failure and gives an empty message.
    std::string PassFailure(int mode, int* type = nullptr) {
        try {
            Pass(mode);
        } catch (const ExceptionHandle& e) {
            if (type) *type = e.Type;
            return e.Message;
        }
        ADD_FAILURE() << "the pass ended without an error";
        return {};
    }
    // Nothing of the pass is left behind.
    void ExpectPassGone() {
        EXPECT_EQ(CurrentScriptHost, nullptr);
        EXPECT_EQ(HistoryList, nullptr);
        EXPECT_EQ(SeenCgPrefixes, nullptr);
    }
    // The page-read bit of the system file on disk.
    bool PageReadOnDisk(int page) {
        const std::string file = Bytes("save00.dat");
        // One bit a page from byte 132 on, the highest bit first: page 9 is in byte 133 under the
        // mask 0x40. A file too short to hold the bit counts the page as unread.
        const size_t at = 132 + page / 8;
        return at < file.size() && (static_cast<uint8_t>(file[at]) & (0x80 >> (page % 8)));
    }

    std::function<int()> title = [] { return 1; };
    int titles = 0;
};

TEST_F(ScenarioDriverTest, TheTitlesAnswerDecidesThePass) {
    struct Case {
        const char* what;
        int mode;
        int answer;
        int result;
        std::string parts;
    };
    // Both new games give "111" and not "222" for the second, so a pass does not go on with the
    // variables of the one before.
    const Case cases[] = {
        {"a return to the title during it: the title again", 0, -1, 1, "000"},
        {"leave", 1, 0, 0, "000"},
        {"a new game from mode 0", 0, 1, 0, "111"},
        {"a new game from mode 1", 1, 1, 0, "111"},
    };
    for (const Case& c : cases) {
        titles = 0;
        title = [&c] { return c.answer; };
        // Removed so that the check below proves that this very pass wrote it.
        std::remove("save00.dat");
        EXPECT_EQ(Pass(c.mode), c.result) << c.what;
        EXPECT_EQ(titles, 1) << c.what;
        EXPECT_EQ(Parts(), c.parts) << c.what;
        EXPECT_TRUE(Exists("save00.dat")) << c.what;
        ExpectPassGone();
    }
}

TEST_F(ScenarioDriverTest, ANewGameSkipsThePrologueToItsLabelWhenAsked) {
    struct Case {
        const char8_t* script;
        std::string parts;
    };
    const Case cases[] = {
        {kScenario, "001"}, {u8".PST A + 1\n\n.PST B + 1\n\n.PST C + 1\n", "111"},  // no label: from the start
    };
    for (const Case& c : cases) {
        UseScenario(c.script);
        // The title sets the flag, and the pass then starts at the label PRSK, so A and B stay 0.
        // The flag must be used up afterwards, even where the script has no such label.
        title = [] {
            SkipPrologue = 1;
            return 1;
        };
        EXPECT_EQ(Pass(0), 0);
        EXPECT_EQ(Parts(), c.parts) << reinterpret_cast<const char*>(c.script);
        EXPECT_EQ(SkipPrologue, 0);
    }
}

TEST_F(ScenarioDriverTest, ARequestDuringTheTitleIsAnswered) {
    struct Case {
        const char* what;
        int kind;
        int result;
        int titles;
        const char* loaded;  // the file the pass tried, or null
    };
    const Case cases[] = {
        {"return to the title", ReturnToTitle, 1, 1, nullptr},
        // The pass loads the pending slot itself; there is no such file.
        {"load", LoadPendingSlot, 1, 1, "save/save07.dat"},
        {"a step back is dropped and the title shown again", StepBack, 0, 2, nullptr},
    };
    for (const Case& c : cases) {
        titles = 0;
        boxes.shown.clear();
        SetPendingLoadSlot(6);
        // Throws in its first call and answers 0, leave, in a second. Just the step back gets that
        // far, hence its two titles and result 0.
        title = [&] {
            if (titles == 1) throw ScriptException{c.kind};
            return 0;
        };
        EXPECT_EQ(Pass(0), c.result) << c.what;
        EXPECT_EQ(titles, c.titles) << c.what;
        EXPECT_EQ(Parts(), "000") << c.what;
        // Just the failed load shows a box. Pending slots count from 0, so slot 6 is the file
        // save07.dat.
        ASSERT_EQ(boxes.shown.size(), c.loaded ? 1u : 0u) << c.what;
        if (c.loaded) {
            EXPECT_NE(boxes.shown[0].text.find(c.loaded), std::string::npos) << boxes.shown[0].text;
        }
        ExpectPassGone();
    }
}

TEST_F(ScenarioDriverTest, ARequestDuringPlayEndsThePass) {
    UseScenario(u8".PST A + 1\nあ\n\n.PST B + 1\n");
    struct Case {
        int kind;
        int result;
    };
    // A load during play ends the pass with the mode for the next one: pending slot 4, from 0, is
    // save 5, and mode 5 + 1 = 6 loads it.
    for (const Case c : {Case{ReturnToTitle, 1}, Case{LoadPendingSlot, 4 + 2}}) {
        SetPendingLoadSlot(4);
        reader = {Hold(0)};
        patience = 1000;
        // Requests are keyed by the running frame count, which goes on from pass to pass, so the
        // time is taken from now. The request comes while the text page stands, after A and before
        // B.
        requests[frames + 40] = c.kind;
        EXPECT_EQ(Pass(0), c.result) << c.kind;
        EXPECT_EQ(Parts(), "100") << c.kind;
    }
}

TEST_F(ScenarioDriverTest, ARunThatSetsReprMarksTheGameCompleted) {
    struct Case {
        const char8_t* script;
        bool completed;
    };
    const Case cases[] = {
        {u8".PST REPR = 1\n", true},
        {u8".PST REPR = 0\n", false},
        {u8".PST A = 1\n", false},
        // Also when the run ends by a request.
        {u8".PST REPR = 2\nあ\n\n", true},
    };
    for (const Case& c : cases) {
        // Clears the mark in memory and on disk. Otherwise the completed first case would be read
        // back in by the next pass.
        ResetSystemData();
        std::remove("save00.dat");
        UseScenario(c.script);
        reader = {Hold(0)};
        patience = 1000;
        const int requestFrame = frames + 40;
        requests[requestFrame] = ReturnToTitle;
        Pass(0);
        EXPECT_EQ(IsPageRead(kCompletedPage), c.completed) << reinterpret_cast<const char*>(c.script);
        EXPECT_EQ(PageReadOnDisk(kCompletedPage), c.completed) << reinterpret_cast<const char*>(c.script);
        // A script without text can end before that frame. Its request would then still be waiting
        // and could hit the next case.
        requests.erase(requestFrame);
    }
}

TEST_F(ScenarioDriverTest, ThePassReadsTheSystemFileBeforeTheTitleAndWritesItOnEveryWayOut) {
    MarkPageRead(9);
    GuiScriptStateGroup writer;
    ASSERT_EQ(writer.WriteSystemData(), 1);
    // Page 9 is now marked on disk alone, so finding it in the title proves that the pass has read
    // the file.
    ResetSystemData();

    // The orderly quit during the title.
    title = []() -> int {
        EXPECT_EQ(IsPageRead(9), 1) << "read before the title";
        // Marked in memory during the title. It can reach the disk only if the pass writes the
        // file while the quit passes through.
        MarkPageRead(5);
        ORVELLA_THROW_QUIT();
    };
    int type = -1;
    EXPECT_EQ(PassFailure(0, &type), "Quit");
    EXPECT_EQ(type, 1);
    EXPECT_TRUE(PageReadOnDisk(9));
    EXPECT_TRUE(PageReadOnDisk(5));
    ExpectPassGone();

    // The orderly quit during play, from a frame step.
    title = [] { return 1; };
    UseScenario(u8"あ\n\nい\n\n");
    // Quits at the first frame step that finds page 1 read, so the pass is certainly in play and
    // has something new to write.
    alsoOnFrame = [](int) {
        if (IsPageRead(1)) ORVELLA_THROW_QUIT();
    };
    EXPECT_EQ(PassFailure(0), "Quit");
    EXPECT_TRUE(PageReadOnDisk(1)) << "the page read in the pass";
    ExpectPassGone();
}

TEST_F(ScenarioDriverTest, AScriptThatDoesNotCompileLeavesNothingBehind) {
    struct Case {
        DataFiles files;
        std::string error;
    };
    // One file missing, then the other, then both present with a command that does not exist. For
    // the last the wording of the error is left open, as long as there is one.
    const Case cases[] = {
        {{{"_start.txt", testing_support::ScriptText(u8".PST A = 1\n")}}, "Script: file not found 'iv.txt'"},
        {{{"iv.txt", BranchTable()}}, "Script: file not found '_start.txt'"},
        {{{"_start.txt", testing_support::ScriptText(u8".NOSUCH\n")}, {"iv.txt", BranchTable()}}, ""},
    };
    for (const Case& c : cases) {
        UseScriptArchive(c.files);
        std::remove("save00.dat");
        titles = 0;
        const std::string error = PassFailure(0);
        if (!c.error.empty()) {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_FALSE(error.empty());
        // Compiling comes before the title and before the system file is touched, so a broken
        // script neither shows the one nor creates the other.
        EXPECT_EQ(titles, 0);
        EXPECT_FALSE(Exists("save00.dat")) << error;
        ExpectPassGone();
    }
}

TEST_F(ScenarioDriverTest, ASaveFileLoadsAndPlaysOnFromItsPage) {
    // The first pass saves at page 1 with A = 7, then leaves.
    title = [this] {
        EXPECT_NE(CurrentScriptHost, nullptr);
        ScriptVariables.SetNumber("A", 7);
        // A save stores the snapshot and not the live variables, so A = 7 must be in the snapshot
        // before SaveToSlot.
        SnapshotVariables();
        CurrentPage = 1;
        EXPECT_EQ(SaveToSlot(3, "c"), 1);
        return 0;
    };
    EXPECT_EQ(Pass(0), 0);
    titles = 0;
    EXPECT_EQ(Pass(3 + 1), 0);
    EXPECT_EQ(titles, 0) << "no title before a load";
    // Play starts at page 1: A keeps its saved 7 and is not counted up again, while B and C each
    // run once.
    EXPECT_EQ(Parts(), "711");

    // The title's answer n loads the same way.
    title = [] { return 3 + 1; };
    // The pass before also ended with "711". Cleared, the variables can get these values only from
    // the load.
    ScriptVariables.Clear();
    EXPECT_EQ(Pass(0), 0);
    EXPECT_EQ(titles, 1);
    EXPECT_EQ(Parts(), "711");
}

TEST_F(ScenarioDriverTest, ASaveThatDoesNotLoadNamesItselfAndTheTitleReturns) {
    Put("save/save09.dat", "damaged");
    // Save 9 exists but is damaged, save 12 does not exist. Both must end alike, with a box naming
    // the file and the title next.
    for (int mode : {9 + 1, 12 + 1}) {
        boxes.shown.clear();
        // A leftover from an earlier load. Page 2 holds C, so a pass that played on from it after
        // the failure would give "001".
        ResumePage = 2;
        EXPECT_EQ(Pass(mode), 1) << mode;
        ASSERT_EQ(boxes.shown.size(), 1u) << mode;
        const std::string file = mode == 10 ? "save/save09.dat" : "save/save12.dat";
        EXPECT_NE(boxes.shown[0].text.find(file), std::string::npos) << boxes.shown[0].text;
        EXPECT_EQ(Parts(), "000") << "nothing ran";
    }
}

TEST_F(ScenarioDriverTest, TheTitleAndLoadItemsAreOfferedForThePass) {
    host::HeadlessDisplay display;
    host::ScopedDisplay displayGuard(&display);
    host::MenuDescription menu;
    std::string error;
    ASSERT_TRUE(host::ParseMenuDescription("menu 110\n  popup \"G\"\n    item 40003 \"T\"\n    item 40011 \"L\"\n",
                                           menu, error))
        << error;
    host::WindowParams params;
    params.menu = &menu;
    MainHwnd = display.CreateWindow(params);
    // Both items start switched off, so finding one enabled later is the work of the pass.
    for (int id : {CommandReturnToTitle, CommandLoad}) EnableMenuCommand(id, false);
    // Each flag starts as the opposite of what is expected, so the test also fails if the title
    // was not shown.
    bool titleOffered = false, loadOffered = true;
    title = [&] {
        titleOffered = display.IsMenuItemEnabled(MainHwnd, CommandReturnToTitle);
        loadOffered = display.IsMenuItemEnabled(MainHwnd, CommandLoad);
        return 1;
    };
    EXPECT_EQ(Pass(0), 0);
    EXPECT_TRUE(titleOffered);
    EXPECT_FALSE(loadOffered) << "not during the title";
    EXPECT_TRUE(display.IsMenuItemEnabled(MainHwnd, CommandLoad));
    // The display and its window end with this test, so the global handle must not keep pointing
    // at them.
    MainHwnd = 0;
}

}  // namespace

TEST_F(ScenarioDriverTest, APassStartsWithNoSnapshotOfTheLastPassesVariables) {
    // What a save before the first page break would store.
    ScriptVariables.SetNumber("STALE", 7);
    SnapshotVariables();
    // Without a snapshot to begin with, finding none in the title would prove nothing.
    ASSERT_NE(VariableSnapshot.First(), nullptr);
    bool emptyAtTitle = false;
    title = [&] {
        emptyAtTitle = VariableSnapshot.First() == nullptr;
        return 0;
    };
    Pass(0);
    EXPECT_TRUE(emptyAtTitle);
}

TEST_F(ScenarioDriverTest, ANewGameAfterAReplayedSceneStartsWithAnEmptyHistory) {
    UseScenario(u8"あ\n\n.LAB SCENE\nい\n\n");
    title = [] {
        // A scene played again from the title, as the replay gallery does.
        GuiScriptStateGroup& host = *CurrentScriptHost;
        // Set just around the replayed scene, so that the new game afterwards runs as normal play.
        ReplayMode = 1;
        EXPECT_EQ(host.Run(host.FindLabel("SCENE")->page), 0);
        ReplayMode = 0;
        EXPECT_EQ(History(), Lines{testing_support::Sjis(u8"い")}) << "the scene was read";
        return 1;
    };
    Lines history;
    // The pass frees its history when it ends, so a copy is taken at each frame while there is
    // one. The last copy is what the pass ended with.
    alsoOnFrame = [&](int) {
        if (HistoryList) history = History();
    };
    EXPECT_EQ(Pass(0), 0);
    // With the replayed scene still in it the history would start with い.
    EXPECT_EQ(history, (Lines{testing_support::Sjis(u8"あ"), testing_support::Sjis(u8"い")}));
}
