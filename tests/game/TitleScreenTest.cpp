/*
 * Runs RunTitleScreen against input planned by frame number, then checks its result, the dialogs
 * opened, the music lines, the pixels and the children of RootObject. The call comes back only
 * when the title is over, so a test queues its whole course first and looks at what was noted
 * afterwards. After pins a plan to an absolute frame, and the Then and ClickThen behind it count
 * from the plan before them, so their order matters. Results follow one scheme: 0 for exit, 1 for
 * start, -1 for a return or step back, and slot plus 2 for a load.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DialogWorld.h"
#include "ScreenWorld.h"
#include "draw/display/PictureObject.h"
#include "draw/display/RootWindowObject.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/ScriptException.h"
#include "main/state/ShellState.h"
#include "script/GuiScriptStateGroup.h"
#include "script/SaveLoadDialog.h"
#include "script/ScenarioDriver.h"
#include "script/SettingsDialogs.h"
#include "script/SystemData.h"
#include "script/TitleScreen.h"

using namespace game_test;

namespace {

using demo::Look;

// The middle of title button i, and of the submenus' buttons (the last one is back).
int32_t ButtonY(int row) {
    // Rows are 48 pixels apart and a button reaches 24 pixels up and down from its middle: Load is
    // centred at 420, Config at 468 and Exit at 564.
    return 324 + 48 * row;
}
constexpr int32_t kTitleX = 596;
constexpr int32_t kConfigX = 596;
// Back has the same place as the title's Exit, so after a click on it the pointer stands on Exit.
constexpr int kBackRow = 5;
// The values are the rows from top to bottom and go into ButtonY and TitleColor, so their order
// must stay that of the buttons on the screen.
enum { Manual, Start, Load, Config, Extras, Exit };
// The frame steps of the fade-in; the buttons answer from the next one on.
constexpr int kFadeFrames = 16;

uint32_t TitleColor(int i, Look look) {
    return DemoColor("title/title", "title", i, look);
}

class TitleScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ResetSystemData();
        // 7 is neither of the values that starting a game writes, 0 and 1, so an untouched
        // SkipPrologue can be told from a written one.
        SkipPrologue = 7;
    }
    AnsweringDialogs dialogs;

    // Clicks at (x, y) `gap` frames after the last plan.
    void ClickThen(int gap, int32_t x, int32_t y, uint32_t button = InputBit::MouseLeft) {
        Then(gap, [this, x, y, button] { Click(x, y, button); });
    }
    // The title, its result and whether RootObject is as it was.
    int Title() {
        // The lists hold node pointers in order, so a leftover, lost or moved child fails the
        // comparison. An exception from RunTitleScreen skips it, which is why the tests that
        // expect one compare the lists themselves.
        const std::vector<SceneNode*> before = RootList();
        const int result = RunTitleScreen();
        EXPECT_EQ(RootList(), before);
        return result;
    }
    // The music lines heard: "start 0 bgm/X" and "stop 0".
    std::vector<std::string> Music() const {
        std::vector<std::string> lines;
        for (const std::string& l : SoundLines()) {
            // Cuts the line before " loop"; if that word is absent, find gives npos and the line
            // stays whole.
            if (l.rfind("start 0 ", 0) == 0) lines.push_back(l.substr(0, l.find(" loop")));
            if (l == "stop 0") lines.push_back(l);
        }
        return lines;
    }
};

TEST_F(TitleScreenTest, EachButtonGivesItsResult) {
    struct Case {
        const char* what;
        bool completed;
        std::vector<std::pair<int32_t, int32_t>> clicks;  // after the fade, 4 frames apart
        // -1 cancels the dialog. A chosen slot n makes the title return n + 2, so slot 3 gives 5
        // and slot 0 gives 2.
        int dialogSlot;                                   // what the load dialog gives
        int result;
        int32_t skipPrologue;
        // Checked only as zero or not zero, so the 1 in the table stands for any number of frames.
        int questions;  // frames the question box was up
    };
    // The x of each answer in the question box, and the y they share.
    const int32_t yes = 320, no = 420, answers = 210;
    const Case cases[] = {
        {"start before the ending: no question", false, {{kTitleX, ButtonY(Start)}}, -1, 1, 0, 0},
        {"start after it, the prologue skipped", true, {{kTitleX, ButtonY(Start)}, {yes, answers}}, -1, 1, 1, 1},
        {"start after it, the prologue kept", true, {{kTitleX, ButtonY(Start)}, {no, answers}}, -1, 1, 0, 1},
        {"exit", false, {{kTitleX, ButtonY(Exit)}}, -1, 0, 7, 0},
        {"load slot 3", false, {{kTitleX, ButtonY(Load)}}, 3, 5, 7, 0},
        {"load slot 0", false, {{kTitleX, ButtonY(Load)}}, 0, 2, 7, 0},
        {"load cancelled, then exit", false, {{kTitleX, ButtonY(Load)}, {kTitleX, ButtonY(Exit)}}, -1, 0, 7, 0},
        {"the manual, closed, then exit",
         false,
         {{kTitleX, ButtonY(Manual)}, {720, 550}, {kTitleX, ButtonY(Exit)}},
         -1,
         0,
         7,
         0},
        {"a click beside the buttons does nothing", false, {{100, 100}, {kTitleX, ButtonY(Exit)}}, -1, 0, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These globals keep their values from case to case, so they are set anew. The reset has
        // to come before MarkPageRead, or it could take the mark away again.
        ResetSystemData();
        if (c.completed) MarkPageRead(kCompletedPage);
        SkipPrologue = 7;
        dialogs.opened.clear();
        dialogs.results[kSaveLoadDialog] = c.dialogSlot;
        int questionFrames = 0;
        // Holds a reference to this round's questionFrames, so it has to be taken off before the
        // loop body ends.
        watch = [&](int) {
            if (RootList().size() == 9) ++questionFrames;  // the title's seven and the box's two
        };
        // The frame count runs on from case to case, so the plan is made relative to it. The empty
        // action is just a point to count from: the first click comes 4 frames later, at frame 22
        // of the case.
        After(frames + kFadeFrames + 2, [] {});
        for (const auto& [x, y] : c.clicks) ClickThen(4, x, y);
        EXPECT_EQ(Title(), c.result);
        EXPECT_EQ(SkipPrologue, c.skipPrologue);
        EXPECT_EQ(questionFrames > 0, c.questions > 0);
        // In the load cases the first click is on Load; a cancelled dialog was opened too and
        // counts.
        const bool load = c.clicks[0].second == ButtonY(Load);
        EXPECT_EQ(dialogs.opened, load ? std::vector<int>{kSaveLoadDialog} : std::vector<int>{});
        EXPECT_EQ(SystemData.LastSaveSlot, kNoSaveSlot) << "the dialog loads: it claims no slot";
        watch = nullptr;
    }
}

TEST_F(TitleScreenTest, ItFadesInAndOutOverTheTitleMusic) {
    std::vector<int32_t> opacities;
    watch = [&](int) {
        // Frames without a picture as the first child are not noted. Zero flags mean plain
        // drawing, noted as -1.
        auto* background = RootObject->FirstChild() ? dynamic_cast<PictureObject*>(RootObject->FirstChild()) : nullptr;
        if (!background) return;
        const DrawParams& p = background->Sprite().Params();
        opacities.push_back(p.flags ? p.opacity : -1);
    };
    After(kFadeFrames + 2, [&] { Click(kTitleX, ButtonY(Exit)); });
    EXPECT_EQ(Title(), 0);
    std::vector<int32_t> want;
    // Steps of 17 from 0 to 255 are 16 values, the same 16 as kFadeFrames. With the 3 plain frames
    // and the 16 steps down, 35 entries are expected.
    for (int32_t o = 0; o <= 255; o += 17) want.push_back(o);
    want.insert(want.end(), 3, -1);  // plain drawing until the click is taken
    for (int32_t o = 255; o >= 0; o -= 17) want.push_back(o);
    EXPECT_EQ(opacities, want);
    EXPECT_EQ(Music(), (std::vector<std::string>{"start 0 bgm/BGM01.ogg", "stop 0"}));
}

TEST_F(TitleScreenTest, APointedButtonShowsItsOtherImageUntilThePointerLeavesIt) {
    std::vector<std::vector<uint32_t>> seen;  // the six buttons' colours at each look
    auto look = [&] {
        std::vector<uint32_t> row;
        for (int i = 0; i < 6; ++i) row.push_back(Screen(kTitleX, ButtonY(i)));
        seen.push_back(row);
    };
    After(kFadeFrames + 2, look);
    // The look comes two frames after the move, so that the title has taken the new position and
    // drawn it.
    Then(1, [&] { Move(kTitleX, ButtonY(Load)); });
    Then(2, look);
    // 468 - 24 is 444, which is also Load's 420 + 24. One pixel lower, at 445, the pointer is on
    // Config alone.
    Then(1, [&] { Move(kTitleX, ButtonY(Config) - 24); });  // the edge two buttons share: the first keeps it
    Then(2, look);
    Then(1, [&] { Move(kTitleX, ButtonY(Config) - 23); });
    Then(2, look);
    Then(1, [&] { Move(10, 10); });
    Then(2, look);
    ClickThen(1, kTitleX, ButtonY(Exit));
    EXPECT_EQ(Title(), 0);
    // An empty optional equals no number, so std::nullopt gives a row of six normal buttons.
    auto all = [](std::optional<int> pointed) {
        std::vector<uint32_t> row;
        for (int i = 0; i < 6; ++i) row.push_back(TitleColor(i, pointed == i ? Look::Pointed : Look::Normal));
        return row;
    };
    EXPECT_EQ(seen, (std::vector<std::vector<uint32_t>>{all(std::nullopt), all(Load), all(Load), all(Config),
                                                        all(std::nullopt)}));
}

TEST_F(TitleScreenTest, TheSubmenusOpenTheirDialogsAndGoBackOnBackOrARightClick) {
    dialogs.results[kHeroNameDialog] = 1;
    uint32_t configShown = 0, titleHidden = 0, titleBack = 0;
    After(kFadeFrames + 2, [] {});
    ClickThen(1, kTitleX, ButtonY(Config));
    Then(3, [&] {
        configShown = Screen(kConfigX, ButtonY(0));
        titleHidden = Screen(kTitleX, ButtonY(Extras));  // not under the submenu's buttons
    });
    ClickThen(1, kConfigX, ButtonY(0));
    ClickThen(4, kConfigX, ButtonY(1));
    ClickThen(4, kConfigX, ButtonY(2));
    // (10, 10) is away from the buttons, so it is the right button itself that leaves the menu,
    // wherever the pointer is.
    ClickThen(4, 10, 10, InputBit::MouseRight);  // back
    ClickThen(4, kTitleX, ButtonY(Config));
    ClickThen(4, kConfigX, ButtonY(kBackRow));  // back again, by its button
    Then(3, [&] { titleBack = Screen(kTitleX, ButtonY(Exit)); });
    ClickThen(1, kTitleX, ButtonY(Extras));
    ClickThen(4, 10, 10, InputBit::MouseRight);
    ClickThen(4, kTitleX, ButtonY(Exit));
    EXPECT_EQ(Title(), 0);
    EXPECT_EQ(dialogs.opened, (std::vector<int>{kSystemSettingsDialog, kSoundSettingsDialog, kHeroNameDialog}));
    EXPECT_EQ(configShown, DemoColor("title/title", "config", 0, Look::Normal));
    EXPECT_EQ(titleHidden, DemoColor("title/title", "background")) << "the title's buttons are hidden";
    EXPECT_EQ(titleBack, TitleColor(Exit, Look::Pointed)) << "the pointer rests on it";
}

TEST_F(TitleScreenTest, ARequestWhileTheTitleOrOneOfItsScreensRunsEndsIt) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> clicks;
        // The clicks fall at frames 22 and 26 of a case, so 36 is inside the manual or the menu,
        // 46 inside the gallery, and 28 inside the fade-out that the click on Exit began.
        int requestFrame;  // from the start
        int kind;
        // A load gives the pending slot 7 plus 2, even when Exit was clicked before the request
        // came.
        int result;
    };
    const Case cases[] = {
        {"return to the title in the fade-in", {}, 5, ReturnToTitle, -1},
        {"a load in the fade-in", {}, 5, LoadPendingSlot, 9},
        {"return to the title at the buttons", {}, kFadeFrames + 10, ReturnToTitle, -1},
        {"a load at the buttons", {}, kFadeFrames + 10, LoadPendingSlot, 9},
        {"a step back at the buttons", {}, kFadeFrames + 10, StepBack, -1},
        {"a load in the manual", {{kTitleX, ButtonY(Manual)}}, kFadeFrames + 20, LoadPendingSlot, 9},
        {"a load in the configuration menu", {{kTitleX, ButtonY(Config)}}, kFadeFrames + 20, LoadPendingSlot, 9},
        {"a load in the CG gallery",
         {{kTitleX, ButtonY(Extras)}, {kConfigX, ButtonY(0)}},
         kFadeFrames + 30,
         LoadPendingSlot,
         9},
        {"a load in the fade-out", {{kTitleX, ButtonY(Exit)}}, kFadeFrames + 12, LoadPendingSlot, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPendingLoadSlot(7);
        const int start = frames;
        After(start + kFadeFrames + 2, [] {});
        for (const auto& [x, y] : c.clicks) ClickThen(4, x, y);
        requests[start + c.requestFrame] = c.kind;
        // Drops the sounds of earlier cases, so that back() below speaks of this one: the title
        // music has to stop whichever way the title ends.
        heard.clear();
        EXPECT_EQ(Title(), c.result);
        EXPECT_EQ(Music().back(), "stop 0");
        // Requests are kept by absolute frame, so one that was not reached could otherwise strike
        // in a later case.
        requests.clear();
    }
}

TEST_F(TitleScreenTest, TheOrderlyQuitLeavesNothingOfTheTitleOrOfTheScreenItOpened) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> clicks;
    };
    const Case cases[] = {
        {"the title", {}},
        {"the question box", {{kTitleX, ButtonY(Start)}}},
        {"the extras menu", {{kTitleX, ButtonY(Extras)}}},
        {"the music gallery", {{kTitleX, ButtonY(Extras)}, {kConfigX, ButtonY(2)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the mark, Start gives its result without a question, and the quit would find no
        // box open.
        MarkPageRead(kCompletedPage);
        After(frames + kFadeFrames + 2, [] {});
        for (const auto& [x, y] : c.clicks) ClickThen(4, x, y);
        // Thrown from within a frame while the last opened screen is running, so it passes through
        // that screen and the title, and both must take their nodes down on the way.
        Then(6, [] { ORVELLA_THROW("Quit"); });
        const std::vector<SceneNode*> before = RootList();
        std::string message;
        try {
            RunTitleScreen();
        } catch (const ExceptionHandle& e) {
            message = e.Message;
        }
        EXPECT_EQ(message, "Quit");
        EXPECT_EQ(RootList(), before);
    }
}

TEST_F(TitleScreenTest, TheTitleMusicComesBackAfterTheCgAndMusicGalleries) {
    After(kFadeFrames + 2, [] {});
    ClickThen(1, kTitleX, ButtonY(Extras));
    ClickThen(4, kConfigX, ButtonY(0));          // CG gallery
    ClickThen(4, 10, 10, InputBit::MouseRight);  // left again
    ClickThen(4, kConfigX, ButtonY(2));          // music gallery
    ClickThen(4, 400, 205);                      // track 1
    ClickThen(4, 10, 10, InputBit::MouseRight);  // left again
    ClickThen(4, kConfigX, ButtonY(kBackRow));   // back to the title
    ClickThen(4, kTitleX, ButtonY(Exit));
    EXPECT_EQ(Title(), 0);
    // Five starts, each with its stop: the title, the CG gallery with BGM02, the title again,
    // track 1, which is BGM01 too, and the title once more.
    EXPECT_EQ(Music(), (std::vector<std::string>{"start 0 bgm/BGM01.ogg", "stop 0", "start 0 bgm/BGM02.ogg", "stop 0",
                                                 "start 0 bgm/BGM01.ogg", "stop 0", "start 0 bgm/BGM01.ogg", "stop 0",
                                                 "start 0 bgm/BGM01.ogg", "stop 0"}));
}

TEST_F(TitleScreenTest, AMissingTitlePictureIsTheLoadersErrorAndLeavesNothing) {
    // With an empty archive the title picture cannot be loaded, and the message has to name its
    // path.
    UseScriptArchive({});
    const std::vector<SceneNode*> before = RootList();
    std::string message;
    try {
        RunTitleScreen();
    } catch (const ExceptionHandle& e) {
        message = e.Message;
    }
    EXPECT_NE(message.find("title/title"), std::string::npos) << message;
    EXPECT_EQ(RootList(), before);
}

}  // namespace
