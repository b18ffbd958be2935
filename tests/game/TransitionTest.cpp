/*
 * Runs short scripts on a test host and checks frame by frame how pictures, fills, flashes and
 * endings reach the screen. RunWith compiles a script and puts a probe on the MESSAGE command, so
 * the body of a test runs inside the script, at its messages, and calls ApplyTransition or a fade
 * there itself. Meanwhile the fixture's onFrame adds an entry per frame to dissolve and base,
 * which Clear empties just before the part to be measured. ScreenSurface is gone once a run is
 * over, so its pixels are read inside the probe.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "GameWorld.h"
#include "draw/display/CanvasObject.h"
#include "draw/display/LayerObject.h"
#include "draw/display/PictureObject.h"
#include "draw/display/RootWindowObject.h"
#include "draw/surface/DibSurface.h"
#include "foundation/ScriptException.h"
#include "main/state/DataSources.h"
#include "main/state/GameSettings.h"
#include "main/state/ShellState.h"
#include "script/GameCommandSeams.h"
#include "script/GameMessageWindow.h"
#include "script/GameScreen.h"
#include "script/GuiScriptState.h"
#include "script/SceneEntry.h"
#include "script/Transitions.h"

using namespace game_test;

namespace {

using Values = std::vector<int32_t>;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// One colour all over, so a single pixel tells which picture is on the screen.
FlatPicture Solid(uint32_t argb, int32_t w, int32_t h) {
    FlatPicture p;
    p.width = w;
    p.height = h;
    p.color = argb;
    return p;
}

// 0, step, ..., and 255 last.
Values Rising(int32_t step) {
    // 255 is added apart because the steps may miss it. Step 2 gives 0 to 254 and then 255, 129
    // values; step 16 gives 0 to 240 and then 255, 17 values. The step must be above 0, or the
    // loop would not end.
    Values v;
    for (int32_t o = 0; o < 255; o += step) v.push_back(o);
    v.push_back(255);
    return v;
}

uint32_t ScreenSurfaceAt(int32_t x, int32_t y) {
    return ScreenSurface->Buffer().Pixel32(x, y);
}

// The picture above the BaseSprite in level 0 while a dissolve runs.
PictureObject* Dissolve() {
    // Level 0 must exist and have a first child, which the caller has to make sure of. A second
    // child that is not a picture counts as no dissolve.
    SceneNode* second = DisplayLevels[0]->FirstChild()->NextSibling();
    return second ? dynamic_cast<PictureObject*>(second) : nullptr;
}

class TransitionTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Only the flash test turns this on, as it reads Screen; the others read the surfaces
        // themselves.
        render = false;
        UseScriptArchive({{"ABC0000.png", PngOf(Solid(kRed, 800, 600))}});
        // Every frame notes the dissolve's opacity (-1: none) and the BaseSprite's.
        onFrame = [this](int) {
            // Until the run has built its levels there is nothing to note, and Dissolve would
            // follow a null pointer.
            if (!DisplayLevels[0]) return;
            PictureObject* d = Dissolve();
            // Both lists grow by one entry per frame, so their lengths count frames. In base, -1
            // means zero flags: the BaseSprite is a plain copy.
            dissolve.push_back(d ? d->Sprite().Params().opacity : -1);
            base.push_back(BaseSprite->Sprite().Params().flags ? BaseSprite->Sprite().Params().opacity : -1);
        };
    }
    // Runs the script; at each message `look` runs.
    int RunWith(std::u8string_view script, std::function<void()> look) {
        Compile(script);
        // The probe answers with the next command, so the script goes on without waiting for a
        // click. A look that wants the pending picture shown has to call ApplyTransition itself.
        probes[ScriptCommand::MESSAGE] = [look](GuiScriptState& node) {
            look();
            return node.Next();
        };
        return Run();
    }
    void Clear() {
        dissolve.clear();
        base.clear();
    }
    Values dissolve, base;
};

// Drops the value -1 (no picture) from the end, counting those frames.
int TrailingNone(Values& v) {
    int n = 0;
    // This shortens the caller's list, leaving the opacities alone at its end; a -1 between two
    // opacities stays.
    while (!v.empty() && v.back() == -1) {
        v.pop_back();
        ++n;
    }
    return n;
}

TEST_F(TransitionTest, APictureDissolvesInSeventeenFramesAndAfterAFillInHundredTwentyNine) {
    struct Case {
        const char* what;
        const char8_t* script;
        Values opacities;
    };
    const Case cases[] = {
        {"the first picture of a run comes after the black start", u8".GRP ABC0000\nあ\n", Rising(2)},
        {"a picture after a picture", u8".GRP ABC0000\nあ\n.GRP ABC0000\nあ\n", Rising(16)},
        {"two pictures without a message: one dissolve", u8".GRP ABC0000\nあ\n.GRP ABC0000\n.GRP ABC0000\nあ\n",
         Rising(16)},
        {"a picture after black", u8".GRP ABC0000\nあ\n.GRP BLACK\n.GRP ABC0000\nあ\n", Rising(2)},
        {"a picture after a flash", u8".GRP ABC0000\nあ\n.FLS 1\n.GRP ABC0000\nあ\n", Rising(2)},
    };
    for (const Case& c : cases) {
        // Each script gets a host of its own, so that its first picture is again the first of a
        // run.
        host = MakeHost();
        Values last;
        int framesAfter = 0;
        int32_t bitsAfter = -1;
        uint32_t shown = 0;
        EXPECT_EQ(RunWith(c.script,
                          [&] {
                              // Drops the frames that the commands before this message took, such
                              // as a fade to black or a flash. As last is written anew at each
                              // message, the values compared below are those of the final one.
                              Clear();
                              ApplyTransition();
                              last = dissolve;
                              framesAfter = TrailingNone(last);
                              bitsAfter = TransitionBits;
                              shown = ScreenSurfaceAt(400, 300);
                          }),
                  0)
            << c.what;
        EXPECT_EQ(last, c.opacities) << c.what;
        EXPECT_EQ(framesAfter, 1) << c.what << ": one frame once the picture is shown";
        EXPECT_EQ(bitsAfter, 0) << c.what;
        EXPECT_EQ(shown, kRed) << c.what;
    }
}

TEST_F(TransitionTest, FastGraphicsAndSkipModeShowThePictureAtOnce) {
    // Mode 0 is the fast display, modes 1 and 2 are the two skip states. All three need a single
    // frame where the first picture otherwise takes 129 and one more.
    for (int mode = 0; mode < 3; ++mode) {
        host = MakeHost();
        Settings.DisplaySpeed = mode == 0 ? 1 : 0;
        int transitionFrames = -1;
        RunWith(u8".GRP ABC0000\nあ\n", [&] {
            if (mode > 0) SkipState = mode;
            const int before = frames;
            ApplyTransition();
            transitionFrames = frames - before;
            EXPECT_EQ(TransitionBits, 0);
            EXPECT_EQ(ScreenSurfaceAt(0, 0), kRed);
        });
        EXPECT_EQ(transitionFrames, 1) << "mode " << mode;
    }
}

TEST_F(TransitionTest, NothingPendingLeavesTheBitsAsTheyAre) {
    RunWith(u8"あ\n", [&] {
        const int before = frames;
        ApplyTransition();
        EXPECT_EQ(frames, before);
        // A run begins with FillPending set. With no new background there is nothing to show, so
        // the call takes no frame and the bit stays for the first picture.
        EXPECT_EQ(TransitionBits, FillPending);
    });
}

TEST_F(TransitionTest, ARequestDuringADissolveRemovesThePictureAndKeepsTheBits) {
    bool caught = false;
    const int result = RunWith(u8".GRP ABC0000\nあ\n", [&] {
        // Ten frames into a dissolve of 129, so its picture is still standing when the request
        // comes.
        requests[frames + 10] = ReturnToTitle;
        try {
            ApplyTransition();
        } catch (const ScriptException& e) {
            caught = true;
            EXPECT_EQ(e.kind, ReturnToTitle);
            EXPECT_EQ(Dissolve(), nullptr);
            // A finished dissolve leaves 0 here; one cut short leaves both bits set.
            EXPECT_EQ(TransitionBits, FillPending | BackgroundChanged);
            EXPECT_EQ(ScreenSurfaceAt(0, 0), kRed) << "the screen shows the picture";
            // Passed on to Run, which ends the script and gives the result 1 checked below.
            throw;
        }
    });
    EXPECT_TRUE(caught);
    EXPECT_EQ(result, 1);
}

TEST_F(TransitionTest, BlackFadesTheScreenOutAndWhiteFadesAWhitePictureIn) {
    Values baseOpacities, whiteOpacities;
    uint32_t back = 0, screen = 0;
    int32_t bits = 0;
    RunWith(u8"あ\n", [&] {
        Clear();
        FadeToBlack();
        baseOpacities = base;
        back = BackSurface->Buffer().Pixel32(0, 0);
        EXPECT_EQ(BaseSprite->Sprite().Params().flags, 0u) << "a plain copy again";
        // Empties both lists, so that the white fade is measured apart from the black one.
        Clear();
        FadeToWhite();
        whiteOpacities = dissolve;
        screen = ScreenSurfaceAt(0, 0);
        bits = TransitionBits;
    });
    Values down;
    // 255, 253 and so on down to 1, then 0, are 129 frames. The plain copy after them makes 130,
    // the number the next test expects of .GRP BLACK.
    for (int32_t o = 255; o > 0; o -= 2) down.push_back(o);
    down.push_back(0);
    down.push_back(-1);  // the frame after, with the BaseSprite back to a plain copy
    EXPECT_EQ(baseOpacities, down);
    EXPECT_EQ(back, kBlack);
    // Also cuts the last -1 off whiteOpacities, so it must stand before the comparison with
    // Rising(2).
    EXPECT_EQ(TrailingNone(whiteOpacities), 1);
    EXPECT_EQ(whiteOpacities, Rising(2));
    EXPECT_EQ(screen, kWhite);
    EXPECT_EQ(bits, FillPending);
}

TEST_F(TransitionTest, GrpBlackAndWhiteInAnyCaseAtOnceWhenFastOrSkipping) {
    struct Case {
        const char* code;
        uint8_t speed;
        int32_t skip;
        // 130 is the 129 steps of a fade and the frame after it; with the fast display or
        // skipping, one frame is all.
        int frames;
        uint32_t color;
    };
    const Case cases[] = {
        {"black", 0, 0, 130, kBlack}, {"Black", 1, 0, 1, kBlack}, {"BLACK", 0, 1, 1, kBlack},
        {"wHITE", 0, 0, 130, kWhite}, {"White", 1, 0, 1, kWhite}, {"white", 0, 2, 1, kWhite},
    };
    for (const Case& c : cases) {
        host = MakeHost();
        Compile(u8".GRP ABC0000\nあ\n.GRP XXXXX\nあ\n");
        // Counts on the order in the script: the picture, its message, then the .GRP to be
        // changed.
        ScriptState* grp = host->First()->Next()->Next();
        ASSERT_EQ(grp->type, ScriptCommand::GRP);
        // Both words have five letters like XXXXX, so the copy fills the name exactly and the
        // ending zero stays.
        std::memcpy(grp->args->exp->text, c.code, 5);  // the lexer upper-cases what it reads
        Settings.DisplaySpeed = c.speed;
        int messages = 0, start = 0, used = 0;
        probes[ScriptCommand::MESSAGE] = [&](GuiScriptState& node) {
            if (++messages == 1) {
                // Set to something other than 0, so that the check at the second message shows the
                // fill has cleared it.
                SceneChl.kind = 1;
                ApplyTransition();
                // Set after the first picture is up, so that skipping touches only the fill. The
                // start frame is read last, which leaves the dissolve out of the count.
                SkipState = c.skip;
                start = frames;
            } else {
                used = frames - start;
                EXPECT_EQ(ScreenSurfaceAt(10, 10), c.color) << c.code;
                EXPECT_EQ(BackSurface->Buffer().Pixel32(10, 10), c.color) << c.code;
                EXPECT_EQ(TransitionBits & FillPending, FillPending) << c.code;
                EXPECT_EQ(SceneDisplay.kind, c.color == kBlack ? 0 : 1) << c.code;
                EXPECT_EQ(SceneChl.kind, 0) << c.code;
            }
            return node.Next();
        };
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(used, c.frames) << c.code << " speed " << int{c.speed} << " skip " << c.skip;
    }
}

TEST_F(TransitionTest, FlashThreeTimesIsFivePhasesOfAHundredMillisecondsEndingWhite) {
    render = true;
    std::vector<std::pair<uint32_t, int>> phases;  // colour on screen, frames
    RunWith(u8".GRP BLACK\nあ\n.FLS 3\nあ\n", [&] {
        if (phases.empty()) {
            // Replaces the fixture's recorder and counts how many frames in a row show the same
            // colour.
            onFrame = [&](int) {
                const uint32_t c = Screen(400, 300);
                if (phases.empty() || phases.back().first != c)
                    phases.push_back({c, 1});
                else
                    ++phases.back().second;
            };
            // An entry with a colour that differs from opaque black and white, and with no frames.
            // It makes phases non-empty, so the second message takes the checks below, and the
            // first white frame opens an entry of its own.
            phases.push_back({0, 0});
            return;
        }
        onFrame = nullptr;
        EXPECT_EQ(RootChildren(), 2) << "the flash is gone";
        EXPECT_EQ(TransitionBits & FillPending, FillPending);
        EXPECT_EQ(ScreenSurfaceAt(400, 300), kWhite);
    });
    // Each phase is the first frame at which 100 ms have passed: 7 frames of
    // 16 ms. The last is followed by the frame that shows the white screen.
    const std::vector<std::pair<uint32_t, int>> expected = {{0, 0},      {kWhite, 7}, {kBlack, 7},
                                                            {kWhite, 7}, {kBlack, 7}, {kWhite, 8}};
    // Six frames are only 96 ms, the seventh makes 112. Three flashes are three white phases with
    // two black ones between them.
    EXPECT_EQ(phases, expected);
}

TEST_F(TransitionTest, AFlashCountMayBeAVariableAndZeroFlashesNothing) {
    struct Case {
        const char8_t* script;
        // n flashes are 2n - 1 phases of 7 frames and one frame at the end, so N = 2 takes 22. A
        // count of zero and a name that was not set take just that last frame.
        int frames;
    };
    const Case cases[] = {
        {u8"あ\n.PST N = 2\n.FLS N\nあ\n", 7 * 3 + 1},
        {u8"あ\n.FLS 0\nあ\n", 1},
        {u8"あ\n.FLS NOSUCH\nあ\n", 1},
    };
    for (const Case& c : cases) {
        host = MakeHost();
        int start = 0, used = 0, messages = 0;
        RunWith(c.script, [&] {
            if (++messages == 1)
                start = frames;
            else
                used = frames - start;
        });
        EXPECT_EQ(used, c.frames) << reinterpret_cast<const char*>(c.script);
        EXPECT_EQ(ScreenSurface, nullptr);
    }
}

TEST_F(TransitionTest, EndingsFadeToBlackWaitThreeSecondsThatNoClickCutsAndGoToTheTitle) {
    struct Case {
        const char8_t* script;
        // Whether pictures are shown after the wait: .END1 goes straight to the title, .END and
        // .END2 1 have a show first.
        bool show;
    };
    DataFiles files{{"ABC0000.png", PngOf(Solid(kRed, 800, 600))}};
    for (int k = 1; k <= 8; ++k) files["ed0" + std::to_string(k) + ".png"] = PngOf(Solid(kWhite, 8, 8));
    UseScriptArchive(files);
    const Case cases[] = {{u8".GRP ABC0000\nあ\n.END1\n.GRP NOTREACHED\n", false},
                          {u8".GRP ABC0000\nあ\n.END\n", true},
                          {u8".GRP ABC0000\nあ\n.END2 1\n", true}};
    for (const Case& c : cases) {
        host = MakeHost();
        Values curtain;
        int fadeEnd = 0, windowHidden = 0, showAt = 0, start = 0;
        uint32_t showTime = 0, startTime = 0;
        int shows = 0;
        bool inShow = false;
        // The show's first picture stands on top of RootObject, above the run's screen.
        auto showing = [] {
            SceneNode* last = RootObject->LastChild();
            return last && last != OverlayLayer && dynamic_cast<PictureObject*>(last) != nullptr;
        };
        const int result = RunWith(c.script, [&] {
            // The ending has to hide the window and clear MessageShown, so both are set
            // beforehand.
            GameWindow->Show();
            MessageShown = 1;
            start = frames;
            startTime = clock.Milliseconds();
            // Refers to the variables of this round, so it has to be taken off once the run is
            // over.
            onFrame = [&, showing](int f) {
                if (showing()) {
                    // Counts the show at its first frame and not again while it lasts.
                    if (!inShow) {
                        ++shows;
                        showAt = f;
                        // The show began in the frame before, whose step has just advanced the clock.
                        showTime = clock.Milliseconds() - 16;
                    }
                    inShow = true;
                    // Drops the clicks that earlier frames planned for later ones, so that they do
                    // not reach the show; the entry of frame f itself stays.
                    input.erase(input.upper_bound(f), input.end());
                    return;
                }
                inShow = false;
                // Plans a click for each of the next 399 frames, more than 6 seconds at 16 ms, so
                // the whole wait lies under clicks.
                for (int i = 1; i < 400; ++i) input[f + i].Pressed = input[f + i].Held = InputBit::MouseLeft;
                SceneNode* top = DisplayLevels[kTopLevel] ? DisplayLevels[kTopLevel]->LastChild() : nullptr;
                auto* canvas = top ? dynamic_cast<CanvasObject*>(top) : nullptr;
                // The frame that hides the window is the last one noted; the rest of the wait
                // would only lengthen the list.
                if (canvas && !windowHidden) {
                    curtain.push_back(canvas->Sprite().Params().opacity);
                    if (!GameWindow->IsShown()) {
                        windowHidden = f;
                        EXPECT_EQ(MessageShown, 0);
                    }
                    // From 0 to 255 in steps of 5 there are 52 values, so the curtain is fully
                    // closed at the 52nd.
                    if (curtain.size() == 52) fadeEnd = f;
                }
            };
        });
        onFrame = nullptr;
        input.clear();
        EXPECT_EQ(result, 1) << "back to the title";
        // 52 frames of curtain and the one that hides the window take 848 ms, and the wait adds
        // 3000.
        EXPECT_GE(clock.Milliseconds() - startTime, 53u * 16 + 3000) << "the clicks did not cut the wait";
        Values rising;
        for (int32_t o = 0; o <= 255; o += 5) rising.push_back(o);
        rising.push_back(255);  // the frame that hides the window
        EXPECT_EQ(curtain, rising);
        EXPECT_EQ(fadeEnd, start + 52);
        EXPECT_EQ(windowHidden, start + 53);
        if (c.show) {
            EXPECT_EQ(shows, 1);
            EXPECT_GT(showAt, windowHidden);
            EXPECT_GE(showTime - startTime, 53u * 16 + 3000) << "after the whole wait";
            // Less than one frame late: the show begins 3848 to 3863 ms after the message.
            EXPECT_LT(showTime - startTime, 53u * 16 + 3000 + 16);
        } else {
            EXPECT_EQ(shows, 0);
        }
        EXPECT_EQ(SceneDisplay.Name(), "ABC0000") << "nothing after the ending ran";
        EXPECT_EQ(RootChildren(), 0);
    }
}

TEST_F(TransitionTest, AStepBackCuttingAFadeOrAnEndingShortLeavesTheScreenAsItsPageFoundIt) {
    struct Case {
        const char8_t* script;
        // 60 lies within the 130 frames of the fade to black, 30 within the 52 of the curtain, and
        // 62 is ten frames into the wait.
        int frame;  // of the request, counted from the message before the command
        int result;
    };
    const Case cases[] = {
        {u8"あ\n\nい\n.GRP BLACK\nう\n", 60, 0},
        {u8"あ\n\nい\n.END1\n", 30, 1},
        {u8"あ\n\nい\n.END1\n", 52 + 10, 1},  // during the three seconds
    };
    for (const Case& c : cases) {
        host = MakeHost();
        const std::string what = reinterpret_cast<const char*>(c.script);
        int messages = 0;
        bool checked = false;
        const int result = RunWith(c.script, [&] {
            ++messages;
            if (messages == 2) requests[frames + c.frame] = StepBack;
            // The first two messages belong to the first pass, and the third is the second page
            // played again. No request is planned this time, so the command runs to its end and
            // gives the result in the table.
            if (messages != 3) return;
            // The page is played again from its start, on the same screen.
            checked = true;
            EXPECT_EQ(BaseSprite->Sprite().Params().flags, 0u) << what << ": the screen is not left dimmed";
            EXPECT_EQ(DisplayLevels[kTopLevel]->FirstChild(), GameWindow) << what;
            EXPECT_EQ(GameWindow->NextSibling(), nullptr) << what << ": no curtain is left over the window";
        });
        // Makes sure the third message came at all; otherwise the checks inside the probe would be
        // passed over in silence.
        EXPECT_TRUE(checked) << what;
        EXPECT_EQ(result, c.result) << what;
        requests.clear();
    }
}

}  // namespace
