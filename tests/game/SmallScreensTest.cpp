/*
 * Runs the small blocking screens (question box, notice, logo, manual, ending) on scripted input
 * and checks answers, pixels, opacities and frame counts. A screen call returns only when the
 * screen is over, so a test queues its input first, with After at a given frame or Then some
 * frames after the last step, while watch looks at the frames as they pass. The screens hang their
 * nodes on the shared RootObject, so many tests compare RootList before and after.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ScreenWorld.h"
#include "draw/display/PictureObject.h"
#include "draw/display/RootWindowObject.h"
#include "draw/surface/DibSurface.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/ScriptException.h"
#include "main/state/ShellState.h"
#include "script/SmallScreens.h"
#include "script/TextPanel.h"

using namespace game_test;

namespace {

// Inside the first glyph of "はい" and of "いいえ" on screen.
constexpr int32_t kYesProbeX = 312, kNoProbeX = 408, kAnswerProbeY = 210;

class SmallScreensTest : public ScreenTest {
protected:
    // The picture object on top of RootObject, or null.
    PictureObject* TopPicture() const {
        // The last child is the one on top; if it is another kind of node the cast gives null,
        // just as an empty root does.
        SceneNode* last = RootObject->LastChild();
        return last ? dynamic_cast<PictureObject*>(last) : nullptr;
    }
    int32_t TopOpacity() const {
        // -1 lies outside the fades' 0 to 255, so a frame with no picture on top cannot pass for a
        // transparent one.
        PictureObject* p = TopPicture();
        return p ? p->Sprite().Params().opacity : -1;
    }
};

// Both options hold their corner points: yes answers at 304, 190 and at 368, 230 but not at x 303
// or 369, and no reaches 496 but not 497.
TEST_F(SmallScreensTest, TheQuestionBoxAnswersWhereThePointerIsAndItsOptionsIncludeTheirEdges) {
    struct Case {
        int32_t x, y;
        int pointed;  // 0 yes, 1 no, -1 none
    };
    const Case cases[] = {
        {304, 190, 0}, {368, 230, 0}, {336, 210, 0},  {303, 190, -1}, {369, 210, -1}, {304, 231, -1},
        {400, 190, 1}, {496, 230, 1}, {450, 189, -1}, {497, 230, -1}, {384, 210, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        const std::vector<SceneNode*> before = RootList();
        uint32_t yes = 0, no = 0;
        const int start = frames;
        After(start + 2, [&] { Move(c.x, c.y); });
        After(start + 4, [&] {
            yes = Screen(kYesProbeX, kAnswerProbeY);
            no = Screen(kNoProbeX, kAnswerProbeY);
            // Clicking where the pointer is; off the options it answers nothing.
            Click(c.x, c.y);
        });
        // A click off the options leaves the box open, so a second click, on no, must end the
        // call; that is why a -1 case also expects the answer 0.
        if (c.pointed < 0) After(start + 8, [&] { Click(kNoProbeX, kAnswerProbeY); });
        const int answer = AskYesNo("よろしいですか？");
        EXPECT_EQ(answer, c.pointed == 0 ? 1 : 0);
        EXPECT_EQ(IsRed(yes), c.pointed == 0);
        EXPECT_EQ(IsWhite(yes), c.pointed != 0);
        EXPECT_EQ(IsRed(no), c.pointed == 1);
        EXPECT_EQ(IsWhite(no), c.pointed != 1);
        EXPECT_EQ(frames, start + (c.pointed < 0 ? 9 : 5)) << "the click answers in the frame it comes";
        EXPECT_EQ(RootList(), before);
    }
}

TEST_F(SmallScreensTest, MovingFromOneAnswerToTheOtherTurnsTheFirstWhiteAgain) {
    std::vector<std::pair<bool, bool>> seen;  // yes red, no red
    After(2, [&] { Move(320, 200); });
    Then(2, [&] { Move(420, 200); });
    Then(2, [&] { Move(10, 10); });
    Then(2, [&] { Click(420, 200); });
    // The moves come at frames 2, 4 and 6, and the samples at 4, 6 and 8 each show the move made
    // two frames before: yes red, no red, neither.
    watch = [&](int f) {
        if (f % 2 == 0 && f >= 4) seen.emplace_back(IsRed(Screen(kYesProbeX, 210)), IsRed(Screen(kNoProbeX, 210)));
    };
    EXPECT_EQ(AskYesNo("よろしいですか？"), 0);
    const std::vector<std::pair<bool, bool>> want = {{true, false}, {false, true}, {false, false}};
    ASSERT_GE(seen.size(), want.size());
    EXPECT_EQ(std::vector(seen.begin(), seen.begin() + 3), want);
}

// At 16 pixels a byte, 20 full-width characters take 640 of the layer's 720 pixels, so the line
// covers x 40 to 679. The wide line would need 976; its start is held at 0 instead of going
// negative, so the dot has the cell 0 to 15 and the first あ begins at 16.
TEST_F(SmallScreensTest, AQuestionStandsCentredAndALineWiderThanTheLayerStartsAtItsLeftEdge) {
    struct Case {
        const char* what;
        std::string question;
        std::vector<int32_t> ink, blank;  // layer x on the question's line
    };
    std::string wide = ".";  // no ink: the line's own first character
    for (int i = 0; i < 30; ++i) wide += "あ";
    const Case cases[] = {
        {"20 full-width characters start at 40", "あいうえおかきくけこさしすせそたちつてと", {41, 678}, {38, 683}},
        {"a line of 61 bytes starts at 0", wide, {17, 700}, {1, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> ink, blank;
        // The closure holds c, ink and blank by reference, which works because AskYesNo runs it
        // before this round of the loop ends.
        After(frames + 2, [&] {
            for (int32_t x : c.ink) ink.push_back(Screen(kPanelTextX + x, 152 + 16));
            for (int32_t x : c.blank) blank.push_back(Screen(kPanelTextX + x, 152 + 16));
            Click(kNoProbeX, kAnswerProbeY);
        });
        AskYesNo(c.question.c_str());
        for (uint32_t p : ink) EXPECT_TRUE(IsWhite(p)) << std::hex << p;
        for (uint32_t p : blank) EXPECT_FALSE(IsWhite(p)) << std::hex << p;
    }
}

// x is half of what the width leaves of 720, but not below 0: 15 full-width characters are 480
// wide, and (720 - 480) / 2 is 120. At 736 x stays 0 while the width is still reported in full.
TEST_F(SmallScreensTest, CentredLinesAreSixteenPixelsAByte) {
    struct Case {
        const char* text;
        PanelLine line;
    };
    auto times = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "あ";
        return s;
    };
    const std::string thirty = times(15), almost = times(22), fill = times(22) + "a", over = times(23);
    const Case cases[] = {
        {"", {360, 0, 0, ""}},
        {"ab", {344, 0, 32, ""}},
        {"あいうえおかきくけこ", {200, 0, 320, ""}},
        {thirty.c_str(), {120, 0, 480, ""}},
        {almost.c_str(), {8, 0, 704, ""}},
        {fill.c_str(), {0, 0, 720, ""}},
        {over.c_str(), {0, 0, 736, ""}},
    };
    for (const Case& c : cases) {
        const PanelLine line = CenteredLine(c.text, 42);
        EXPECT_EQ(line.x, c.line.x) << line.width;
        EXPECT_EQ(line.y, 42);
        EXPECT_EQ(line.width, c.line.width);
    }
}

// The time starts only after a step that finds nothing held, so even with no button down one step
// passes before the 125. A button first seen up in step 30 gives 30 + 125.
TEST_F(SmallScreensTest, ANoticeWaitsForEverythingToBeLetGoBeforeItsTimeBegins) {
    struct Case {
        const char* what;
        int release;      // frame at which the held button is let go (0: nothing held)
        int click;        // frame of a new click (0: none)
        int framesTaken;  // frame steps ShowNotice takes
    };
    // 2000 ms are 125 frames of 16 ms.
    const Case cases[] = {
        {"nothing held", 0, 0, 1 + 125},
        {"a button held for 29 frames", 30, 0, 30 + 125},
        {"a click ends the time", 0, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int start = frames;
        if (c.release) {
            Hold(InputBit::MouseLeft);
            input[start + 1].Held = InputBit::MouseLeft;
            // An action queued for frame n is first seen by step n + 1, hence the - 1 here and for
            // the click below.
            After(start + c.release - 1, [&] { LetGo(InputBit::MouseLeft); });
        }
        if (c.click) After(start + c.click - 1, [&] { Click(10, 10); });
        const std::vector<SceneNode*> before = RootList();
        bool panelShown = false;
        watch = [&](int) { panelShown = panelShown || RootList().size() == before.size() + 2; };
        ShowNotice("セーブしました", 2000);
        EXPECT_EQ(frames - start, c.framesTaken);
        EXPECT_TRUE(panelShown);
        EXPECT_EQ(RootList(), before);
        // The callback refers to panelShown and before, which end with this round, so it must not
        // outlive them.
        watch = nullptr;
    }
}

TEST_F(SmallScreensTest, TheLogoFadesInAndOutAndAClickEndsAFadeButNotTheStay) {
    struct Case {
        const char* what;
        std::vector<int> clicks;  // frames (from the start) that bring a new click
        std::vector<int32_t> opacities;
    };
    std::vector<int32_t> in, out, hold(313, 255);
    // Steps of 4 from 0 reach 252 and the next would pass 255, so the end value is added
    // separately. The way out mirrors this: 255 down to 3, then 0.
    for (int32_t o = 0; o < 255; o += 4) in.push_back(o);
    in.push_back(255);
    for (int32_t o = 255; o > 0; o -= 4) out.push_back(o);
    out.push_back(0);
    auto join = [](std::initializer_list<std::vector<int32_t>> parts) {
        std::vector<int32_t> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // A click taken in step 10 leaves the ten values 0 to 36, with 255 following in step 11.
    std::vector<int32_t> cutIn(in.begin(), in.begin() + 10);
    cutIn.push_back(255);
    std::vector<int32_t> cutOut(out.begin(), out.begin() + 6);
    cutOut.push_back(0);
    // The stay is 5000 ms: 313 frames; a click ends it in the frame it comes.
    const Case cases[] = {
        {"no clicks", {}, join({in, hold, out})},
        {"a click in the fade-in", {10}, join({cutIn, hold, out})},
        {"a click in each fade and in the stay",
         {10, 111, 112 + 5},
         join({cutIn, std::vector<int32_t>(100, 255), cutOut})},
    };
    // In the third case the cut fade-in takes steps 1 to 11 and the stay 12 to 111, where the
    // second click ends it after 100 steps. The fade-out starts at 112, so the click at 117 falls
    // on its sixth value, 235, and 0 follows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int start = frames;
        for (int f : c.clicks) After(start + f - 1, [&] { Click(400, 300); });
        std::vector<int32_t> seen;
        watch = [&](int) { seen.push_back(TopOpacity()); };
        const std::vector<SceneNode*> before = RootList();
        ShowBrandLogo();
        EXPECT_EQ(seen, c.opacities);
        EXPECT_EQ(RootList(), before);
        watch = nullptr;
    }
}

TEST_F(SmallScreensTest, TheManualGoesRoundItsFourPagesBothWays) {
    struct Case {
        const char* what;
        std::vector<int32_t> buttons;  // x of the buttons clicked: 561 previous, 635 next
        uint32_t page;                 // the page shown at the end
    };
    const uint32_t pages[] = {DemoColor("title/rm_base1", "page"), DemoColor("title/rm_base2", "page"),
                              DemoColor("title/rm_base3", "page"), DemoColor("title/rm_base4", "page")};
    const Case cases[] = {
        {"previous on page 1 shows page 4", {561}, pages[3]},
        {"next three times shows page 4", {635, 635, 635}, pages[3]},
        {"next on page 4 shows page 1", {635, 635, 635, 635}, pages[0]},
        {"previous twice shows page 3", {561, 561}, pages[2]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<SceneNode*> before = RootList();
        std::vector<uint32_t> shown;
        After(frames + 2, [&] { shown.push_back(Screen(100, 100)); });
        for (int32_t x : c.buttons) {
            // x is copied into the closure, because the loop variable is gone by the time the
            // action runs.
            Then(3, [&, x] { Click(x + 10, 550); });
            Then(2, [&] { shown.push_back(Screen(100, 100)); });
        }
        uint32_t pointed = 0;
        // The pointer first rests on the close button without a click, so its pointed look can be
        // read; the right click then ends the viewer.
        Then(2, [&] { Move(720, 550); });
        Then(2, [&] { pointed = Screen(720, 550); });
        Then(1, [&] { Click(720, 550, InputBit::MouseRight); });
        RunManualViewer();
        EXPECT_EQ(shown.front(), pages[0]);
        EXPECT_EQ(shown.back(), c.page);
        EXPECT_EQ(pointed, DemoColor("title/rm_parts", "button", 2, demo::Look::Pointed));
        EXPECT_EQ(RootList(), before);
    }
}

// The first run ends by a click on the close button and simply returns. The second is ended by a
// request, which comes out of the call as a ScriptException carrying its kind.
TEST_F(SmallScreensTest, TheManualsCloseButtonAndARequestEndIt) {
    After(frames + 3, [&] { Click(720, 550); });
    RunManualViewer();
    requests[frames + 5] = ReturnToTitle;
    const std::vector<SceneNode*> before = RootList();
    int kind = -1;
    try {
        RunManualViewer();
    } catch (const ScriptException& e) {
        kind = e.kind;
    }
    EXPECT_EQ(kind, ReturnToTitle);
    EXPECT_EQ(RootList(), before);
}

TEST_F(SmallScreensTest, TheEndingShowsItsEightPicturesInTurn) {
    std::vector<uint32_t> colors;
    // Only fully opaque frames count, where the pixel is not blended by a fade, and a colour is
    // noted once for as long as it stays the same.
    watch = [&](int) {
        if (TopOpacity() == 255) {
            const uint32_t c = Screen(400, 300);
            if (colors.empty() || colors.back() != c) colors.push_back(c);
        }
    };
    const std::vector<SceneNode*> before = RootList();
    // 17 + 313 + 17 is 347 steps a picture and 2776 for the eight, with no idle step between them.
    const int start = frames;
    RunEndingSlideshow();
    std::vector<uint32_t> want;
    for (int k = 0; k < 8; ++k) want.push_back(demo::kEndings[k][0].color);
    EXPECT_EQ(colors, want);
    // Each: 17 frames in, 313 staying, 17 out.
    EXPECT_EQ(frames - start, 8 * (17 + 313 + 17));
    EXPECT_EQ(RootList(), before);
}

// Each screen is broken off twice, by a request and by an error thrown from a queued action. Both
// times its nodes must come off the root while the exception passes through, or they would stay
// behind under the next screen.
TEST_F(SmallScreensTest, EveryScreenLeavesRootObjectAsItFoundItOnARequestAndOnAnError) {
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"question", [] { AskYesNo("よろしいですか？"); }},
        {"notice", [] { ShowNotice("セーブしました", 2000); }},
        {"logo", [] { ShowBrandLogo(); }},
        {"manual", [] { RunManualViewer(); }},
        {"ending", [] { RunEndingSlideshow(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<SceneNode*> before = RootList();
        requests[frames + 3] = LoadPendingSlot;
        int kind = -1;
        try {
            c.run();
        } catch (const ScriptException& e) {
            kind = e.kind;
        }
        EXPECT_EQ(kind, LoadPendingSlot);
        EXPECT_EQ(RootList(), before);

        // An error out of a frame step (the orderly quit among them).
        After(frames + 3, [] { ORVELLA_THROW("Quit"); });
        std::string message;
        try {
            c.run();
        } catch (const ExceptionHandle& e) {
            message = e.Message;
        }
        EXPECT_EQ(message, "Quit");
        EXPECT_EQ(RootList(), before);
    }
}

TEST_F(SmallScreensTest, AMissingPictureIsTheLoadersError) {
    UseScriptArchive({});
    // The plus turns each captureless lambda into a plain function pointer; without it the three
    // would have different types and the list's element type could not be deduced.
    for (auto* run : {+[] { ShowBrandLogo(); }, +[] { RunManualViewer(); }, +[] { RunEndingSlideshow(); }}) {
        const std::vector<SceneNode*> before = RootList();
        std::string message;
        try {
            run();
        } catch (const ExceptionHandle& e) {
            message = e.Message;
        }
        EXPECT_NE(message.find("file not found"), std::string::npos) << message;
        EXPECT_EQ(RootList(), before);
    }
}

}  // namespace
