/*
 * Runs short scripts through the reader loop and checks what a page break does: wait for input,
 * skip on, move on by itself in auto mode, offer its side buttons and menu items, or jump to a
 * label. A test sets reader to the inputs for its waits, hooks alsoOnFrame to watch each frame or
 * to put input into a later one, then calls Compile and Run. Afterwards it compares what the run
 * recorded, such as waitFrames, waitedAt and History(), with the expected values. In the scripts
 * an empty line is the page break. Table-driven tests call NextCase before each case because the
 * game state is global and would carry over.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ReaderWorld.h"
#include "draw/display/PictureObject.h"
#include "draw/display/RootWindowObject.h"
#include "foundation/ScriptException.h"
#include "host/MenuDescription.h"
#include "host/headless/HeadlessDisplay.h"
#include "main/state/GameSettings.h"
#include "main/state/MenuCommand.h"
#include "main/state/ShellState.h"
#include "script/GameCommandSeams.h"
#include "script/GameMessageWindow.h"
#include "script/GameScreen.h"
#include "script/GuiScriptState.h"
#include "script/HistoryList.h"
#include "script/MessageSpeed.h"
#include "script/SaveFile.h"
#include "script/SoundsByName.h"
#include "script/SystemData.h"
#include "sound/SoundChannel.h"
#include "support/TestText.h"
#include "textscript/ScriptVariable.h"

using namespace game_test;

namespace {

using Lines = std::vector<std::string>;

std::string Sjis(std::u8string_view utf8) {
    return testing_support::Sjis(utf8);
}

Lines SjisLines(std::initializer_list<std::u8string_view> lines) {
    Lines out;
    for (auto line : lines) out.push_back(Sjis(line));
    return out;
}

// Keeps the table's own order, so a comparison with a list such as {"A=7", "B=0"} checks the order
// of the variables as well as their values.
Lines Variables(const ScriptVariableTable& table) {
    Lines out;
    for (ScriptVariable* v = table.First(); v; v = ScriptVariableTable::Next(v))
        out.push_back(v->name + "=" + std::to_string(v->value));
    return out;
}

// Three pages of one message each.
constexpr const char8_t* kThreePages = u8"あ\n\nい\n\nう\n\nえ\n";

class PageTest : public ReaderTest {
protected:
    // These globals outlive the fixture. A replay flag, debug level or auto delay left behind by
    // one test would change how the pages of the next one behave.
    void TearDown() override {
        ReplayMode = 0;
        DebugLevel = 0;
        MessageSkipValue = kDefaultMessageSkipValue;
        ReaderTest::TearDown();
    }
    // Reads through GameWindow without a check, so call it only once a window exists, for example
    // on a frame where a wait has begun.
    bool ButtonShown(int button) const { return GameWindow->buttons[button]->IsShown(); }
    // The lit state of a button is visible only as its opacity: kButtonLitOpacity while its mode
    // is on, kButtonRestOpacity otherwise.
    int32_t ButtonOpacity(int button) const { return GameWindow->buttons[button]->Sprite().Params().opacity; }
};

TEST_F(PageTest, ABreakWithoutAMessageMarksSnapshotsAndGoesOnWithoutWaiting) {
    Compile(u8".PST A = 5\n\n.PST A = 7\n\n.PST B = 1\n");
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(waitFrames.empty());
    // Pages count from 0 and each of the two breaks adds one. Page 2 is entered but no break ends
    // it, which is why it stays unread below.
    EXPECT_EQ(CurrentPage, 2);
    // Each break marks the page it ends.
    EXPECT_EQ(IsPageRead(0), 1);
    EXPECT_EQ(IsPageRead(1), 1);
    EXPECT_EQ(IsPageRead(2), 0);
    // The snapshot is the one from the second break: A has already become 7, while the line that
    // sets B to 1 comes after it.
    EXPECT_EQ(Variables(VariableSnapshot), (Lines{"A=7", "B=0"})) << "B is declared when the script compiles";
}

TEST_F(PageTest, AWaitEndsOnALeftClickOrOkAndTheTextGoesWithIt) {
    struct Case {
        const char* what;
        InputStateWords action;
        // The Up key does not end the wait, which then lasts 32 frames instead of 2. That shows it
        // is the meaning of the key that counts, not the mere arrival of input.
        int frames;  // of the wait
    };
    const Case cases[] = {
        {"left click", Click(), 2},
        {"Enter", Press(400, 200, InputBit::Ok), 2},
        {"a key of no meaning", Press(400, 200, InputBit::Up), 1 + 30 + 1},
    };
    for (const Case& c : cases) {
        NextCase();
        reader = {c.action};
        int cleared = 0;
        // The test on cleared keeps the first frame after the wait began on which it is no longer
        // waiting. Without it later frames would overwrite the value.
        alsoOnFrame = [&](int f) {
            if (!cleared && !waitFrames.empty() && !Waiting()) cleared = f;
        };
        Compile(u8"あ\n\n");
        EXPECT_EQ(Run(), 0) << c.what;
        ASSERT_EQ(waitFrames.size(), 1u) << c.what;
        // The text is gone on the frame after the last one of the wait, hence one more than the
        // length in the table.
        EXPECT_EQ(cleared - waitFrames[0], c.frames + 1) << c.what;
        EXPECT_EQ(MessageShown, 0);
    }
}

TEST_F(PageTest, ThePageMarkBlinksEveryTwoHundredMilliseconds) {
    // Long enough for six full runs: 6 x 13 = 78 frames fit into 80.
    patience = 80;
    reader = {Hold(0)};
    std::vector<int> shown;
    alsoOnFrame = [&](int) {
        // Samples one pixel 4 to the right of and below the mark's corner, so each waiting frame
        // gives 1 for shown or 0 for hidden.
        if (Waiting()) shown.push_back(Screen(kPageMarkScreenX + 4, kPageMarkScreenY + 4) == kPageMarkColor);
    };
    Compile(u8"あ\n\n");
    EXPECT_EQ(Run(), 0);
    // Runs of equal frames: 200 ms is 12.5 frames of 16 ms.
    std::vector<std::pair<int, int>> runs;
    for (int s : shown) {
        if (runs.empty() || runs.back().first != s)
            runs.push_back({s, 1});
        else
            ++runs.back().second;
    }
    ASSERT_GE(runs.size(), 6u);
    EXPECT_EQ(runs[0].first, 1) << "shown first";
    // Twelve frames are only 192 ms, so the mark changes with the 13th, at 208 ms. The last run is
    // left out because the end of the wait cuts it short.
    for (size_t i = 0; i + 1 < runs.size(); ++i) EXPECT_EQ(runs[i].second, 13) << "run " << i;
}

// A page wait repaints only what changes on the screen: the blinking mark,
// and the side button the pointer comes over and leaves. What it shows is
// what a whole repaint of the same moment shows.
TEST_F(PageTest, AWaitRepaintsOnlyTheMarkAndTheButtonThePointerChanges) {
    // The 32 x 8 tiles under the mark and under the skip button (752, 464)-(800, 488).
    const host::HostRect markTiles{736, 560, 800, 584}, skipTiles{736, 464, 800, 488};
    constexpr int kOverFrom = 30, kOverTo = 50, kFullAt = 60;
    // Six multiples of 13, from 13 to 78, lie below 90 and the seventh, 91, does not. Changing the
    // patience changes the expected number of mark repaints.
    patience = 90;
    reader = {Hold(0)};
    int markRepaints = 0, skipRepaints = 0, other = 0;
    size_t seen = 0;
    bool sameAsWhole = false;
    alsoOnFrame = [&](int f) {
        if (waitFrames.empty()) return;
        const int r = f - waitFrames.back();
        // r counts frames from the start of the wait. Its first two frames are not counted, nor is
        // anything from the frame where patience runs out.
        if (r >= 2 && r < patience) {
            for (size_t i = seen; i < frame.copies.size(); ++i) {
                const host::HostRect& c = frame.copies[i];
                const auto inside = [&](const host::HostRect& t) {
                    return c.left >= t.left && c.top >= t.top && c.right <= t.right && c.bottom <= t.bottom;
                };
                if (inside(markTiles))
                    ++markRepaints;
                else if (inside(skipTiles))
                    ++skipRepaints;
                else
                    ++other;
            }
        }
        // The image built up by partial repaints must be copied before RenderFrame draws into the
        // same frame, or the comparison would set the whole repaint against itself.
        if (r == kFullAt) {
            const std::vector<uint32_t> shown = frame.Image();
            RootObject->View().RenderFrame(nullptr, 1);
            sameAsWhole = frame.Image() == shown;
        }
        // Moves on for every frame of the wait, counted or not, so that copies from the opening
        // frames or from the whole repaint above are not taken for repaints of a later frame.
        seen = frame.copies.size();
        // The pointer still over the picture, then over the skip button for a while.
        if (r >= 0 && r + 1 < patience)
            input[f + 1] = r + 1 >= kOverFrom && r + 1 < kOverTo ? Press(770, 476, 0) : Hold(0);
    };
    Compile(u8"あ\n\n");
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(waitFrames.size(), 1u);
    EXPECT_EQ(other, 0) << "nothing else changes";
    // The mark changes every 13th frame (200 ms of 16 ms frames): 6 times in frames 2 to 89.
    EXPECT_EQ(markRepaints, 6);
    EXPECT_EQ(skipRepaints, 2) << "when the pointer comes and when it goes";
    EXPECT_TRUE(sameAsWhole);
}

// At a break skipping looks at the page that follows it. With pages 1 and 2 read, it passes the
// break after い because page 2 is read, and stops after う because page 3 is not. The skip button
// obeys the same test, so it is hidden at that second wait. The last message has no break after it
// and never causes a wait.
TEST_F(PageTest, SkipModeRunsOnUntilAPageNotReadWhenTextSkip1IsOn) {
    struct Case {
        const char* what;
        uint8_t textSkip1;
        std::vector<int> read;  // pages read before
        Lines waits;
        std::vector<int> skipShown;  // at each wait
    };
    const Case cases[] = {
        {"without TextSkip1 skipping runs to the end", 0, {}, SjisLines({u8"あ"}), {1}},
        {"every page read", 1, {1, 2, 3}, SjisLines({u8"あ"}), {1}},
        {"page 3 not read", 1, {1, 2}, SjisLines({u8"あ", u8"う"}), {1, 0}},
        {"nothing read: no skip button", 1, {}, SjisLines({u8"あ", u8"い", u8"う"}), {0, 0, 0}},
    };
    for (const Case& c : cases) {
        NextCase();
        // The run of the previous case marked its pages as read. Those marks have to go before
        // this case sets its own, or the unread pages would count as read.
        ResetSystemData();
        for (int page : c.read) MarkPageRead(page);
        Settings.TextSkip1 = c.textSkip1;
        reader = {ClickButton(SideButtonSkip)};
        std::vector<int> skipShown;
        alsoOnFrame = [&](int f) {
            // The last entry of waitFrames equals f only on the first frame of a wait, which gives
            // one entry per wait, in step with waitedAt.
            if (!waitFrames.empty() && waitFrames.back() == f) skipShown.push_back(ButtonShown(SideButtonSkip));
        };
        Compile(kThreePages);
        EXPECT_EQ(Run(), 0) << c.what;
        EXPECT_EQ(waitedAt, c.waits) << c.what;
        EXPECT_EQ(skipShown, c.skipShown) << c.what;
    }
}

TEST_F(PageTest, ANewPressOrTheSkipKeysEndSkipMode) {
    struct Case {
        const char* what;
        InputStateWords during;
        Lines waits;
    };
    const Case cases[] = {
        {"nothing", InputStateWords{}, SjisLines({u8"あ"})},
        {"a click", Click(), SjisLines({u8"あ", u8"い", u8"う"})},
        {"the right button held", Hold(InputBit::MouseRight), SjisLines({u8"あ", u8"い", u8"う"})},
    };
    for (const Case& c : cases) {
        NextCase();
        reader = {ClickButton(SideButtonSkip)};
        // The input is given once, at the break after い. If it ends skip mode there, that break
        // waits and so does the next one, which adds い and う to the list. If it does not, the run
        // goes through to the end.
        bool given = false;
        alsoOnFrame = [&](int f) {
            // The second page break's rest in skip mode.
            if (!given && SkipState == SkipByButton && MessageShown && HistoryList->size() == 2) {
                input[f + 1] = c.during;
                given = true;
            }
        };
        Compile(kThreePages);
        EXPECT_EQ(Run(), 0) << c.what;
        EXPECT_EQ(waitedAt, c.waits) << c.what;
    }
}

TEST_F(PageTest, ShiftHeldAtAWaitSkipsUntilABreakWithoutIt) {
    reader = {Hold(InputBit::LeftShift)};
    alsoOnFrame = [&](int f) {
        // Held from the first wait through the second page break.
        if (!waitFrames.empty() && CurrentPage < 2) input[f + 1] = Hold(InputBit::LeftShift);
    };
    int keySkipAtSecond = -1;
    // Called when the script reaches .DOF, which stands after the first break, so it sees the skip
    // state with which the second page starts. It has to return node.Next() for the script to go
    // on.
    probes[ScriptCommand::DOF] = [&](GuiScriptState& node) {
        keySkipAtSecond = SkipState;
        return node.Next();
    };
    Compile(u8"あ\n\n.DOF\nい\n\nう\n\nえ\n");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(keySkipAtSecond, SkipByShift);
    // Shift is fed only while CurrentPage is below 2, so the break after い is skipped and the one
    // after う finds the key released and waits.
    EXPECT_EQ(waitedAt, SjisLines({u8"あ", u8"う"}));
    EXPECT_EQ(SkipState, SkipOff);
}

TEST_F(PageTest, AutoModeWaitsForTheVoiceAndThenTwiceTheAutoDelay) {
    struct Case {
        const char* what;
        bool clickDuringVoice;
        Lines waits;
    };
    const Case cases[] = {
        {"the voice ends", false, SjisLines({u8"あ"})},
        // The click is still the input of the frame before the auto delay,
        // which it ends: the reader takes over at once.
        {"a click during the voice ends auto mode", true, SjisLines({u8"あ", u8"い", u8"う"})},
    };
    for (const Case& c : cases) {
        NextCase();
        MessageSkipValue = 100;  // 200 ms: 13 frames
        reader = {ClickButton(SideButtonAuto)};
        int voiceWait = 0, voiceEnded = 0, nextShown = 0;
        int32_t autoOpacity = 0;
        alsoOnFrame = [&](int f) {
            if (HistoryList->size() == 2 && MessageShown && IsChannelPlaying(kVoiceChannel)) {
                // Counting 20 frames with the message up and the voice playing shows that auto
                // mode holds the page for the voice. The equality fires once, even if the voice
                // plays on after the click.
                if (++voiceWait == 20) {
                    if (c.clickDuringVoice)
                        input[f + 1] = Click();
                    else
                        StopChannel(kVoiceChannel);
                    voiceEnded = f + 1;
                }
            }
            // Three entries in the history mean that う has begun, so the page with the voice is
            // over. The opacity is taken here, while auto mode is either still on or already
            // ended.
            if (!nextShown && HistoryList->size() == 3) {
                nextShown = f;
                autoOpacity = ButtonOpacity(SideButtonAuto);
            }
        };
        // Only the second page has a voice. The first one has the wait at which the reader clicks
        // the auto button.
        Compile(u8"あ\n\n.VOI V001\nい\n\nう\n\n");
        EXPECT_EQ(Run(), 0) << c.what;
        EXPECT_EQ(waitedAt, c.waits) << c.what;
        EXPECT_EQ(autoOpacity, c.clickDuringVoice ? kButtonRestOpacity : kButtonLitOpacity) << c.what;
        if (!c.clickDuringVoice) {
            // The auto delay, the frame that clears the text and the next message's first frames.
            EXPECT_GE(nextShown - voiceEnded, 13) << c.what;
            EXPECT_LE(nextShown - voiceEnded, 13 + 4) << c.what;
        }
        EXPECT_EQ(AutoMode, c.clickDuringVoice ? 0 : 1) << c.what;
    }
}

TEST_F(PageTest, TheSaveAndVariablesItemsAreOfferedOnlyWhileAPageWaits) {
    host::HeadlessDisplay display;
    host::ScopedDisplay displayGuard(&display);
    host::MenuDescription menu;
    std::string error;
    ASSERT_TRUE(host::ParseMenuDescription(
        "menu 110\n  popup \"G\"\n    item 40010 \"S\"\n    item 40011 \"L\"\n  popup \"D\"\n    item 40013 \"V\"\n",
        menu, error))
        << error;
    host::WindowParams params;
    params.menu = &menu;
    MainHwnd = display.CreateWindow(params);
    ASSERT_NE(MainHwnd, 0u);
    // Both items start disabled, so finding them enabled later can only come from the page wait.
    for (int id : {CommandSave, CommandShowVariables}) EnableMenuCommand(id, false);

    struct Case {
        int replay;
        bool saveOffered;
    };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        NextCase();
        ReplayMode = c.replay;
        int waitingFrames = 0, offeredWhileTyping = 0;
        alsoOnFrame = [&](int) {
            const bool save = display.IsMenuItemEnabled(MainHwnd, CommandSave);
            const bool variables = display.IsMenuItemEnabled(MainHwnd, CommandShowVariables);
            if (Waiting()) {
                ++waitingFrames;
                EXPECT_EQ(save, c.saveOffered);
                EXPECT_TRUE(variables);
            } else if (!MessageShown && GameWindow && GameWindow->IsShown()) {
                // Counts frames where the window is up but its message is not yet complete. An
                // item offered on any of them makes the sum nonzero.
                offeredWhileTyping += save || variables;
            }
        };
        // The run ends by a request during the second wait.
        reader = {Click(), Hold(0)};
        // Far longer than the 200 frames until the request, so the second wait ends by the request
        // and not by a click. Run then returns 1 instead of the 0 of a script that reached its
        // end.
        patience = 1000;
        // The frame number is taken relative to frames because the counter need not be 0 when a
        // case starts.
        requests[frames + 200] = ReturnToTitle;
        Compile(u8"あ\n\nい\n\n");
        EXPECT_EQ(Run(), 1);
        EXPECT_GT(waitingFrames, 0);
        EXPECT_EQ(offeredWhileTyping, 0);
        EXPECT_FALSE(display.IsMenuItemEnabled(MainHwnd, CommandSave)) << "grayed after a request";
        EXPECT_FALSE(display.IsMenuItemEnabled(MainHwnd, CommandShowVariables));
    }
    MainHwnd = 0;
}

// .SED does nothing in normal play, so い follows あ on the same page and the only wait is the one
// at い. In a replay it waits at あ and then ends the run, so い never enters the history.
TEST_F(PageTest, InAReplayTheQuickSaveButtonIsHiddenAndSceneEndEndsTheRun) {
    struct Case {
        int replay;
        Lines history;
        Lines waits;
        int quickSaveShown;
    };
    const Case cases[] = {
        {0, SjisLines({u8"あ", u8"い"}), SjisLines({u8"い"}), 1},
        {1, SjisLines({u8"あ"}), SjisLines({u8"あ"}), 0},
    };
    for (const Case& c : cases) {
        NextCase();
        ReplayMode = c.replay;
        int quickSaveShown = -1;
        // A click on the quick-save button saves nothing in a replay.
        reader = {ClickButton(SideButtonQuickSave)};
        alsoOnFrame = [&](int f) {
            if (!waitFrames.empty() && waitFrames.back() == f) quickSaveShown = ButtonShown(SideButtonQuickSave);
        };
        int notices = 0;
        GetGameCommandSeams().ShowNotice = [&](const char*, uint32_t) { ++notices; };
        Compile(u8"あ\n.SED\nい\n\n");
        EXPECT_EQ(Run(), 0) << c.replay;
        EXPECT_EQ(History(), c.history) << c.replay;
        EXPECT_EQ(waitedAt, c.waits) << c.replay;
        EXPECT_EQ(quickSaveShown, c.quickSaveShown) << c.replay;
        EXPECT_EQ(notices, c.replay ? 0 : 1) << c.replay;
        EXPECT_EQ(Exists("save/save91.dat"), !c.replay) << c.replay;
        // The first case writes this file and the second expects it to be absent, so it must not
        // be left lying between them.
        std::remove(dir.File("save/save91.dat").c_str());
    }
}

TEST_F(PageTest, QuickSaveShowsItsNoticeAndQuickLoadAsksForTheNewest) {
    std::vector<std::pair<std::string, uint32_t>> notices;
    GetGameCommandSeams().ShowNotice = [&](const char* text, uint32_t ms) { notices.push_back({text, ms}); };
    std::vector<std::string> questions;
    // One answer for each expected question, "no" first and then "yes". The seam takes from the
    // front without a check, so a further question needs a further entry here.
    std::deque<int> answers = {0, 1};
    GetGameCommandSeams().AskYesNo = [&](const char* q) {
        questions.push_back(q);
        const int a = answers.front();
        answers.pop_front();
        return a;
    };
    // Wait 1: quick save, then a click. Wait 2: quick load, "no", then yes.
    reader = {ClickButton(SideButtonQuickSave), ClickButton(SideButtonQuickLoad)};
    int loadsAsked = 0;
    alsoOnFrame = [&](int f) {
        // Runs once, after the first question was answered with "no" and the second wait is still
        // on. The counter comes last in the condition, so it does not move before the other two
        // parts hold.
        if (waitFrames.size() == 2 && questions.size() == 1 && !loadsAsked++)
            input[f + 2] = ClickButton(SideButtonQuickLoad);
    };
    Compile(u8"あ\n\nい\n\nう\n");
    // A load request comes back as the slot plus 2, which keeps it apart from 0 for a finished
    // script and 1 for a return to the title. The slot is one less than kFirstQuickSave, as the
    // check of GetPendingLoadSlot below shows.
    EXPECT_EQ(Run(), kFirstQuickSave - 1 + 2) << "a load request for the newest quick save";
    EXPECT_EQ(notices, (std::vector<std::pair<std::string, uint32_t>>{{"セーブしました", 2000}}));
    EXPECT_EQ(questions, (Lines{"ロードしてもよろしいですか？", "ロードしてもよろしいですか？"}));
    EXPECT_EQ(GetPendingLoadSlot(), kFirstQuickSave - 1);
    EXPECT_TRUE(Exists("save/save91.dat"));
}

TEST_F(PageTest, AQuickLoadWithoutASaveThatLoadsAsksForNothing) {
    // Agrees to any question, so a load that does not happen cannot be put down to the reader's
    // refusal.
    GetGameCommandSeams().AskYesNo = [](const char*) { return 1; };
    struct Case {
        const char* what;
        std::string file;  // save91.dat, "" none
        size_t boxes;
    };
    const Case cases[] = {
        {"no quick save", "", 0},
        {"a damaged one", "damaged", 1},
    };
    for (const Case& c : cases) {
        NextCase();
        if (!c.file.empty()) Put("save/save91.dat", c.file);
        reader = {ClickButton(SideButtonQuickLoad)};
        Compile(u8"あ\n\n");
        EXPECT_EQ(Run(), 0) << c.what << ": the wait went on to its click";
        EXPECT_EQ(boxes.shown.size(), c.boxes) << c.what;
        if (c.boxes) {
            EXPECT_NE(boxes.shown[0].text.find("save/save91.dat"), std::string::npos) << boxes.shown[0].text;
        }
    }
}

TEST_F(PageTest, TheHistoryButtonOpensTheViewerOverTheHiddenWindow) {
    int opened = 0;
    GetGameCommandSeams().RunHistoryViewer = [&] {
        ++opened;
        EXPECT_FALSE(GameWindow->IsShown());
        EXPECT_EQ(History(), SjisLines({u8"あ"}));
    };
    reader = {ClickButton(SideButtonHistory)};
    bool shownAfter = false;
    alsoOnFrame = [&](int) {
        // Overwritten on each waiting frame after the viewer closed, so the value that counts is
        // that of the last one.
        if (opened && Waiting()) shownAfter = GameWindow->IsShown();
    };
    Compile(u8"あ\n\n");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(shownAfter);
    EXPECT_EQ(waitFrames.size(), 1u) << "the same wait went on";
}

TEST_F(PageTest, ARightClickHidesTheWindowUntilTheNextClick) {
    reader = {Press(400, 200, InputBit::MouseRight)};
    int hidden = 0, clicked = 0;
    alsoOnFrame = [&](int f) {
        if (waitFrames.empty() || !GameWindow) return;
        // Counts every hidden frame and clicks after the tenth. The click is down on the 11th, the
        // window is still hidden on the 12th, and it is back on the one after.
        if (!GameWindow->IsShown() && ++hidden == 10) {
            input[f + 1] = Click();
            clicked = f + 1;
        }
    };
    Compile(u8"あ\n\n");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(hidden, 12) << "hidden until the click is let go";
    EXPECT_EQ(waitFrames.size(), 1u);
    EXPECT_GT(clicked, 0);
}

TEST_F(PageTest, SettingsChangedDuringAWaitTakeEffectAtOnce) {
    Settings.TextSkip1 = 1;  // the page after the break was never read: no skip button
    reader = {Hold(0)};
    int skipBefore = -1, skipAfter = -1;
    alsoOnFrame = [&](int f) {
        if (waitFrames.empty() || !Waiting()) return;
        // The old state is read before the settings change. Each changed setting also needs its
        // bit in SettingsChanged, and the wait clears the bits once it has acted on them.
        if (f == waitFrames[0] + 2) {
            skipBefore = ButtonShown(SideButtonSkip);
            Settings.TextSkip1 = 0;
            SettingsChanged |= SettingsChangedTextSkip1;
            std::strcpy(Settings.FontName, "NEWFACE");
            SettingsChanged |= SettingsChangedFontName;
            // Empties the record of opened fonts, so whatever is in it at the end was opened after
            // the change.
            fonts.opened.clear();
        }
        if (f == waitFrames[0] + 4) skipAfter = ButtonShown(SideButtonSkip);
    };
    Compile(u8"あいう\n\n");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(skipBefore, 0);
    EXPECT_EQ(skipAfter, 1);
    EXPECT_EQ(SettingsChanged, 0);
    ASSERT_FALSE(fonts.opened.empty()) << "the message was drawn again";
    EXPECT_EQ(fonts.opened.back().first, "NEWFACE");
}

// The label is found in either case of letters, the jump leaves out い, an unknown label fails the
// run, and with debug level 0 the request is ignored.
TEST_F(PageTest, TheDebugWindowsJumpGoesOnAtItsLabelOverBlack) {
    struct Case {
        int32_t debugLevel;
        const char* label;
        Lines history;
        std::string error;
    };
    const Case cases[] = {
        {1, "THERE", SjisLines({u8"あ", u8"う"}), ""},
        {1, "there", SjisLines({u8"あ", u8"う"}), ""},
        {0, "THERE", SjisLines({u8"あ", u8"い", u8"う"}), ""},
        {1, "NOWHERE", SjisLines({u8"あ"}), "ラベルが見つかりません。[NOWHERE]"},
    };
    for (const Case& c : cases) {
        NextCase();
        DebugLevel = c.debugLevel;
        Compile(u8"あ\n\nい\n\n.LAB THERE\nう\n");
        std::strcpy(host->debugJumpLabel, c.label);
        alsoOnFrame = [&](int) {
            // Raised only while あ is the sole message in the history. After the jump う makes it
            // two, so the request is not repeated at a later wait.
            if (HistoryList->size() == 1 && Waiting()) host->jumpRequested = 1;
        };
        if (c.error.empty()) {
            EXPECT_EQ(Run(), 0) << c.label;
        } else {
            EXPECT_EQ(RunFailure(), c.error) << c.label;
        }
        EXPECT_EQ(History(), c.history) << c.label;
    }
}

TEST_F(PageTest, WindowOffClosesTheWindowAndForgetsTheMessage) {
    // The start value -1 is neither true nor false, so the checks for 0 also prove that the probe
    // was reached.
    int shown = -1, message = -1;
    probes[ScriptCommand::DOF] = [&](GuiScriptState& node) {
        shown = GameWindow->IsShown();
        message = MessageShown;
        return node.Next();
    };
    Compile(u8"あ\n.TOF\n.DOF\n\n");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(message, 0);
    EXPECT_TRUE(waitFrames.empty()) << "no message to wait at";
}

}  // namespace
