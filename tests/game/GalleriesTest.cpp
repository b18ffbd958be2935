/*
 * Plays the CG gallery, the scene replay menu, the music gallery and the title screen with
 * scripted mouse input, and checks pixels, sounds, exceptions and leftover scene nodes. A test
 * first lays down its steps with After, Then and Once, then calls the screen, which returns only
 * when it is left. The steps run from the frame steps inside that call and store what they see in
 * locals, which are compared afterwards. Some step must therefore leave the screen or throw, or
 * the call would not come back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenWorld.h"
#include "draw/display/RootWindowObject.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/ScriptException.h"
#include "host/MenuDescription.h"
#include "host/headless/HeadlessDisplay.h"
#include "main/state/MenuCommand.h"
#include "main/state/ShellHelpers.h"
#include "main/state/ShellState.h"
#include "script/Galleries.h"
#include "script/GuiScriptStateGroup.h"
#include "script/SoundsByName.h"
#include "script/TitleScreen.h"
#include "textscript/ScriptStateGroup.h"

using namespace game_test;

namespace {

using demo::Look;

constexpr int32_t kExitX = 744, kExitY = 560;

// The middle of thumbnail k of a gallery whose first row stands at top.
std::pair<int32_t, int32_t> Thumb(int k, int32_t top) {
    // Four thumbnails stand in a row, 150 apart across and 115 down. Thumbnail 10 of the CG
    // gallery is in column 2 of row 2, so its middle is 105 + 300 + 70 = 475 across and 90 + 230 +
    // 52 = 372 down.
    return {105 + 150 * (k % 4) + 70, top + 115 * (k / 4) + 52};
}
std::pair<int32_t, int32_t> CgThumb(int k) {
    return Thumb(k, 90);
}
std::pair<int32_t, int32_t> SceneThumb(int k) {
    return Thumb(k, 150);
}

// Adds a headless display and a main window with the menu to the screen world, since the replay
// changes a menu caption and the tests read menu items back.
class GalleriesTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        std::string error;
        // The path is relative, so the tests must be started from a directory from which
        // ../../bin/resources can be reached.
        ASSERT_TRUE(host::LoadMenuDescription("../../bin/resources/menu.txt", menu, error)) << error;
        display = std::make_unique<host::HeadlessDisplay>();
        displayGuard = std::make_unique<host::ScopedDisplay>(display.get());
        host::WindowParams params;
        params.menu = &menu;
        MainHwnd = display->CreateWindow(params);
        ReplayMode = 0;
    }
    void TearDown() override {
        CurrentScriptHost = nullptr;
        MainHwnd = 0;
        // The guard was given a plain pointer to the display, so it goes before the display does.
        displayGuard.reset();
        display.reset();
        ScreenTest::TearDown();
    }
    void ClickAt(std::pair<int32_t, int32_t> p, uint32_t button = InputBit::MouseLeft) {
        Click(p.first, p.second, button);
    }
    // Runs a gallery and checks that RootObject is left as it was.
    template <class Run>
    void Gallery(Run run) {
        // The lists are compared node by node. For a run that throws, the exception must be caught
        // inside run, or the comparison below would be skipped.
        const std::vector<SceneNode*> before = RootList();
        run();
        EXPECT_EQ(RootList(), before);
    }
    // Keeps only the starts and stops of channel 0. A looping start is cut before " loop", which
    // drops the volume. A start that plays once keeps its " once" ending and so would not match
    // the expected lines.
    std::vector<std::string> Music() const {
        std::vector<std::string> lines;
        for (const std::string& l : SoundLines()) {
            if (l.rfind("start 0 ", 0) == 0) lines.push_back(l.substr(0, l.find(" loop")));
            if (l == "stop 0") lines.push_back(l);
        }
        return lines;
    }

    host::MenuDescription menu;
    std::unique_ptr<host::HeadlessDisplay> display;
    std::unique_ptr<host::ScopedDisplay> displayGuard;
};

TEST_F(GalleriesTest, TheTablesHoldSixteenGroupsAndElevenScenes) {
    size_t pictures = 0;
    for (size_t k = 0; k < kCgGroupCount; ++k) {
        const CgGroup& g = CgGroupLists[k];
        pictures += g.count;
        for (size_t i = 0; i < g.count; ++i) {
            EXPECT_EQ(std::string(g.codes[i]).size(), 7u);
            // A group's pictures share its prefix in the last two places; one of
            // the first place's tens (A2.., A3..) holds its variants.
            EXPECT_EQ(std::string(g.codes[i]).substr(2, 1), std::string(CgGroupPrefixes[k]).substr(2, 1));
        }
    }
    // Only the sum, 163, is checked, not the size of each group.
    EXPECT_EQ(pictures, 6u + 8 + 19 + 18 + 7 + 19 + 6 + 15 + 12 + 6 + 2 + 19 + 9 + 9 + 2 + 6);
    EXPECT_STREQ(CgGroupPrefixes[10], "A02");
    EXPECT_STREQ(CgGroupLists[10].codes[1], "A020002");
    EXPECT_STREQ(ReplayLabels[0], "AJ01");
    EXPECT_STREQ(ReplayLabels[10], "A110");
}

// Group 0 is not seen and group 10 is. The samples show that pointing at or clicking the first
// changes nothing, while the second lights up, opens, goes from its last picture back to its first
// and closes on a right click.
TEST_F(GalleriesTest, AGroupNotSeenStaysInertAndASeenGroupOfTwoGoesRound) {
    SeenCgPrefixes->push_back("a02");  // seen in play; the case does not matter
    const uint32_t notSeen = DemoColor("title/cg_thumb1", "not seen");
    std::vector<uint32_t> looks;
    // Returns a step that samples one pixel later. The point is captured by value because the
    // parameter is gone by the time the step runs.
    auto look = [&](std::pair<int32_t, int32_t> p) { return [&, p] { looks.push_back(Screen(p.first, p.second)); }; };
    After(2, look(CgThumb(0)));
    Then(1, [&] { Move(CgThumb(0).first, CgThumb(0).second); });
    Then(2, look(CgThumb(0)));              // pointed at: no change
    Then(1, [&] { ClickAt(CgThumb(0)); });  // clicked: nothing
    Then(3, look(CgThumb(10)));
    Then(1, [&] { Move(CgThumb(10).first, CgThumb(10).second); });
    Then(2, look(CgThumb(10)));  // pointed at
    Then(1, [&] { ClickAt(CgThumb(10)); });
    Then(3, look({200, 400}));  // A020001: the first overlay
    // A delay of 0 samples the same frame as the step before. The left point lies on the overlay
    // and the right one on the background, which stays the same for both pictures.
    Then(0, look({600, 400}));
    Then(1, [&] { Click(400, 300); });
    Then(3, look({200, 400}));  // A020002: the second
    Then(0, look({600, 400}));
    Then(1, [&] { Click(400, 300); });
    Then(3, look({200, 400}));  // A020001 again
    Then(0, look({600, 400}));
    Then(1, [&] { Click(400, 300, InputBit::MouseRight); });
    Then(3, look(CgThumb(10)));  // the gallery again
    Then(0, look(CgThumb(0)));
    Then(1, [&] { Click(kExitX, kExitY); });
    // Forgets the sounds made before the gallery starts, so that Music below sees this visit only.
    heard.clear();
    Gallery(RunCgGallery);
    // A020001 and A020002 are both laid over A020000, so the right-hand samples all expect this
    // colour.
    const uint32_t base = DemoColor("A020000", "background");
    const uint32_t first = DemoColor("A020001", "overlay", 3), second = DemoColor("A020002", "overlay", 3);
    EXPECT_EQ(looks, (std::vector<uint32_t>{notSeen, notSeen, DemoColor("title/cg_thumb1", "group", 10, Look::Normal),
                                            DemoColor("title/cg_thumb1", "group", 10, Look::Pointed), first, base, base,
                                            second, first, base,
                                            DemoColor("title/cg_thumb1", "group", 10, Look::Normal), notSeen}));
    EXPECT_EQ(Music(), (std::vector<std::string>{"start 0 bgm/BGM02.ogg"})) << "the music is left playing";
}

// Each gallery is run four times: left by its button, by a right click, by a request thrown from a
// frame step and by an error thrown there. RootObject must hold the same nodes after every run,
// the thrown ones included.
TEST_F(GalleriesTest, TheExitButtonAndARightClickLeaveAndARequestEndsAGallery) {
    struct Case {
        const char* what;
        void (*run)();
        std::pair<int32_t, int32_t> exit;
    };
    const Case cases[] = {
        {"CG gallery", RunCgGallery, {kExitX, kExitY}},
        {"scene replay", RunSceneReplayMenu, {kExitX, kExitY}},
        {"music", RunBgmGallery, {768, 568}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t pointed = 0, normal = 0;
        // The frame counter runs on from one gallery to the next, so the steps are counted from
        // its present value.
        After(frames + 2, [&] { Move(c.exit.first, c.exit.second); });
        Then(2, [&] { pointed = Screen(c.exit.first, c.exit.second); });
        // The pointer moves off the button so that its normal look can be compared with the
        // pointed one.
        Then(1, [&] { Move(400, 20); });
        Then(2, [&] { normal = Screen(c.exit.first, c.exit.second); });
        Then(1, [&] { ClickAt(c.exit); });
        Gallery(c.run);
        EXPECT_NE(pointed, normal);

        After(frames + 3, [&] { Click(400, 20, InputBit::MouseRight); });
        Gallery(c.run);

        // GameTest::Step throws this as a ScriptException when the counter reaches that frame,
        // before the frame is drawn.
        requests[frames + 4] = ReturnToTitle;
        int kind = -1;
        Gallery([&] {
            try {
                c.run();
            } catch (const ScriptException& e) {
                kind = e.kind;
            }
        });
        EXPECT_EQ(kind, ReturnToTitle);
        requests.clear();

        // The orderly quit out of a frame step.
        After(frames + 4, [] { ORVELLA_THROW("Quit"); });
        std::string message;
        Gallery([&] {
            try {
                c.run();
            } catch (const ExceptionHandle& e) {
                message = e.Message;
            }
        });
        EXPECT_EQ(message, "Quit");
    }
}

// A second click on the playing track must not restart it, and another track stops the first
// before it starts. Unlike the CG gallery, this one stops its music on leaving, hence the final
// "stop 0" and the empty channel name.
TEST_F(GalleriesTest, TheMusicGalleryPlaysATrackOnceAndStopsTheMusicWhenLeft) {
    const uint32_t background = DemoColor("title/bgm_mode", "background");
    std::vector<uint32_t> looks;
    After(2, [&] { looks.push_back(Screen(400, 205)); });
    Then(1, [&] { Move(400, 205); });
    Then(2, [&] { looks.push_back(Screen(400, 205)); });
    Then(1, [&] { Click(400, 205); });
    Then(3, [&] { Click(400, 205); });  // the same track again: it goes on
    Then(3, [&] { Click(400, 310); });  // track 2
    Then(3, [&] { Move(400, 100); });
    Then(2, [&] { looks.push_back(Screen(400, 205)); });
    Then(1, [&] { Click(400, 100, InputBit::MouseRight); });
    heard.clear();
    Gallery(RunBgmGallery);
    EXPECT_EQ(looks, (std::vector<uint32_t>{background, DemoColor("title/bgm_mode", "highlight", 0), background}));
    EXPECT_EQ(Music(),
              (std::vector<std::string>{"start 0 bgm/BGM01.ogg", "stop 0", "start 0 bgm/BGM02.ogg", "stop 0"}));
    EXPECT_EQ(PlayingSoundNames[kMusicChannel], "");
}

// Adds a running script whose labels and scene flags decide what the replay menu offers. The
// caption of the return item is set to a known text so that the tests can see it change and come
// back.
class ReplayTest : public GalleriesTest {
protected:
    void SetUp() override {
        GalleriesTest::SetUp();
        // The scene after the first page break ends at its scene end; what
        // follows would fail if the replay ran on.
        Scenario(u8"あ\n\n.LAB AJ01\n.SFS AJ01\n.SED\n.GRP ZZZ0000\n");
        SetMainMenuItemCaption(CommandReturnToTitle, "タイトルに戻る(&X)");
    }
    // A new running host for the script, with the flags given.
    void Scenario(std::u8string_view script, std::vector<std::string> flags = {}) {
        // This drops the host made before, so CurrentScriptHost points to a dead one until the
        // last line sets it. No screen may run in between.
        host = MakeHost();
        Compile(script);
        host->sceneFlags = std::move(flags);
        CurrentScriptHost = host.get();
    }
};

// The menu is visited twice. In the first visit the scene is locked and a click on it does
// nothing. The flag added just before leaving unlocks it for the second visit, which plays the
// scene to its end.
TEST_F(ReplayTest, ASceneNotReachedIsLockedAndAReachedOnePlaysToItsEndWithTheCaptionItHad) {
    const uint32_t locked = DemoColor("title/s_thumb1", "locked");
    uint32_t before = 0, after = 0;
    std::string captionDuring, loadMenuDuring;
    int replays = 0;
    After(2, [&] { before = Screen(SceneThumb(0).first, SceneThumb(0).second); });
    Then(1, [&] { ClickAt(SceneThumb(0)); });  // locked: nothing
    Then(3, [&] {
        host->sceneFlags.push_back("AJ01");
        Click(kExitX, kExitY);
    });
    Gallery(RunSceneReplayMenu);
    EXPECT_EQ(before, locked);

    watch = [&](int) {
        // The count goes up only in frames where ReplayMode is set, so it counts frames, not
        // scenes. The body runs in the first such frame.
        if (ReplayMode && replays++ == 0) {
            captionDuring = MainMenuItemCaption(CommandReturnToTitle);
            loadMenuDuring = display->IsMenuItemEnabled(MainHwnd, CommandLoad) ? "on" : "off";
        }
    };
    After(frames + 2, [&] { after = Screen(SceneThumb(0).first, SceneThumb(0).second); });
    Then(1, [&] { ClickAt(SceneThumb(0)); });
    // How many frames the scene takes is not fixed here, so the click on the exit is planned only
    // once ReplayMode has been seen set and then cleared.
    Once([&] { return replays > 0 && !ReplayMode; }, [&] { After(frames + 3, [&] { Click(kExitX, kExitY); }); });
    heard.clear();
    Gallery(RunSceneReplayMenu);
    EXPECT_EQ(after, DemoColor("title/s_thumb1", "scene", 0, Look::Normal));
    EXPECT_GT(replays, 0);
    EXPECT_EQ(captionDuring, "再生メニューに戻る(&X)");
    // Loading stays possible during a scene, which the load test below relies on.
    EXPECT_EQ(loadMenuDuring, "on");
    EXPECT_EQ(MainMenuItemCaption(CommandReturnToTitle), "タイトルに戻る(&X)");
    EXPECT_EQ(ReplayMode, 0);
    // The menu's music, still playing from the first visit, stopped by the
    // run's end and started again by the menu.
    EXPECT_EQ(Music(), (std::vector<std::string>{"stop 0", "start 0 bgm/BGM01.ogg"}));
}

// The text after the label keeps the scene going long enough for the request to arrive. The menu
// must take the ScriptException itself: nothing here catches it, and the menu is still there to be
// left by its button.
TEST_F(ReplayTest, AReturnToTitleDuringASceneEndsTheSceneOnly) {
    Scenario(u8"あ\n\n.LAB AJ01\nい\n\n.SED\n", {"AJ01"});
    int replays = 0;
    watch = [&](int) {
        if (ReplayMode && replays++ == 0) requests[frames + 3] = ReturnToTitle;
    };
    After(2, [&] { ClickAt(SceneThumb(0)); });
    Once([&] { return replays > 0 && !ReplayMode; }, [&] { After(frames + 3, [&] { Click(kExitX, kExitY); }); });
    Gallery(RunSceneReplayMenu);
    EXPECT_GT(replays, 0);
    EXPECT_EQ(MainMenuItemCaption(CommandReturnToTitle), "タイトルに戻る(&X)");
}

// Goes from the title through the extras to the replay menu and loads from within the scene.
// Unlike a return to title, LoadPendingSlot passes through the replay menu and the extras up to
// the title, which returns 6 for slot 4.
TEST_F(ReplayTest, ALoadDuringASceneLeavesEveryScreenAndTheTitleLoadsThatSlot) {
    Scenario(u8"あ\n\n.LAB AJ01\nい\n\n.SED\n", {"AJ01"});
    int replays = 0;
    watch = [&](int) {
        if (ReplayMode && replays++ == 0) {
            SetPendingLoadSlot(4);
            requests[frames + 3] = LoadPendingSlot;
        }
    };
    // The title's items are 48 apart, so item 4 is clicked at 324 + 192 = 516 and, on the next
    // screen, item 1 at 372.
    After(18, [&] { Click(596, 324 + 48 * 4); });  // extras
    Then(4, [&] { Click(596, 324 + 48); });        // scene replay
    Then(4, [&] { ClickAt(SceneThumb(0)); });
    const std::vector<SceneNode*> before = RootList();
    EXPECT_EQ(RunTitleScreen(), 6);
    EXPECT_EQ(RootList(), before);
    EXPECT_EQ(ReplayMode, 0);
    EXPECT_EQ(MainMenuItemCaption(CommandReturnToTitle), "タイトルに戻る(&X)");
}

// The scene flag unlocks the thumbnail, but the script has no such label. The failure must reach
// the caller as an ExceptionHandle that names the script, be written to the debug output and leave
// ReplayMode at 0.
TEST_F(ReplayTest, AReplayLabelTheScenarioLacksIsTheScriptsFailure) {
    Scenario(u8"あ\n\n.LAB OTHER\n", {"AJ01"});
    After(2, [&] { ClickAt(SceneThumb(0)); });
    std::string message, source;
    Gallery([&] {
        try {
            RunSceneReplayMenu();
        } catch (const ExceptionHandle& e) {
            message = e.Message;
            source = e.Source;
        }
    });
    EXPECT_EQ(message, "ラベルが見つかりません。[AJ01]");
    EXPECT_EQ(source, "test.txt");
    EXPECT_NE(debug.All().find("test.txt(0): Runtime Error: ラベルが見つかりません。[AJ01]\n"), std::string::npos);
    EXPECT_EQ(ReplayMode, 0);
}

TEST_F(ReplayTest, AnErrorInTheSceneRestoresTheCaptionAndTheReplayFlag) {
    // The command right after the label names a picture that does not exist, so the error is
    // raised while the replay is under way.
    Scenario(u8"あ\n\n.LAB AJ01\n.GRP ZZZ0000\n", {"AJ01"});
    After(2, [&] { ClickAt(SceneThumb(0)); });
    std::string message;
    Gallery([&] {
        try {
            RunSceneReplayMenu();
        } catch (const ExceptionHandle& e) {
            message = e.Message;
        }
    });
    // Only the picture name is looked for, as the rest of the message does not matter here.
    EXPECT_NE(message.find("ZZZ0000"), std::string::npos) << message;
    EXPECT_EQ(ReplayMode, 0);
    EXPECT_EQ(MainMenuItemCaption(CommandReturnToTitle), "タイトルに戻る(&X)");
}

}  // namespace
