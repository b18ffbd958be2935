#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "GameWorld.h"
#include "draw/display/LayerObject.h"
#include "draw/display/PictureObject.h"
#include "draw/surface/DibSurface.h"
#include "foundation/ScriptException.h"
#include "foundation/ExceptionHandle.h"
#include <cstdio>
#include "host/FontRasterizer.h"
#include "main/state/GameSettings.h"
#include "main/state/ShellState.h"
#include "script/GameMessageWindow.h"
#include "script/GameScreen.h"
#include "script/MessageCommands.h"
#include "script/Selections.h"
#include "support/ScriptText.h"
#include "text/FakeFonts.h"

using namespace game_test;

namespace {

// Colours of the pictures the tests give the screens.
constexpr uint32_t kPanelColor = 0xFF2040A0;
constexpr uint32_t kTurnColor = 0xFFF0A000;
constexpr uint32_t kRouteColor = 0xFF102030;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlack = 0xFF000000;

constexpr int kFrameLimit = 4000;

// The route options as the screen lays them out: where each picture stands
// and the right edge of its hit rectangle.
struct RouteOption {
    const char* name;
    int32_t x;
    int32_t right;
    int key;
};
constexpr RouteOption kA{"A", 36, 206, 1};
constexpr RouteOption kB{"B", 222, 392, 2};
constexpr RouteOption kC{"C", 408, 578, 3};
constexpr RouteOption kD{"D", 594, 764, 4};
constexpr RouteOption kAB{"AB", 36, 392, 5};
constexpr RouteOption kCD{"CD", 408, 764, 6};
constexpr int32_t kRouteTop = 197;
constexpr int32_t kRouteBottom = 497;
const RouteOption kEveryOption[] = {kA, kB, kC, kD, kAB, kCD};

uint32_t RouteColor(const RouteOption& option, bool pointed) {
    const uint32_t tone = static_cast<uint32_t>(option.key) * 0x20;
    return (pointed ? 0xFF00FF00 : 0xFF0000FF) | tone << 16;
}

FlatPicture Solid(uint32_t argb, int32_t w, int32_t h) {
    FlatPicture p;
    p.width = w;
    p.height = h;
    p.color = argb;
    return p;
}

// The screens' pictures, one flat colour each.
DataFiles ScreenPictures() {
    DataFiles files{
        {"turnbg.png", PngOf(Solid(kTurnColor, 800, 600))},
        {"select/selbg.png", PngOf(Solid(kRouteColor, 800, 600))},
    };
    for (const RouteOption& o : kEveryOption) {
        const int32_t width = o.right - o.x;
        for (bool pointed : {false, true})
            files[std::string("select/SEL_") + o.name + (pointed ? "_1" : "_0") + ".png"] =
                PngOf(Solid(RouteColor(o, pointed), width, 300));
    }
    return files;
}

// The branch table: key k goes to label Kk.
std::string BranchTable() {
    std::string text;
    for (int key = 0; key < 20; ++key) text += "K" + std::to_string(key) + "\r\n";
    return text;
}

// Every route label, each after a page break.
std::u8string RouteLabels() {
    std::u8string text;
    for (int key = 1; key <= 6; ++key) text += u8"\n.LAB K" + std::u8string(1, char8_t('0' + key)) + u8"\n";
    return text;
}

InputStateWords Pointer(int32_t x, int32_t y, bool click = false) {
    InputStateWords w;
    w.CursorX = static_cast<int16_t>(x);
    w.CursorY = static_cast<int16_t>(y);
    w.CursorMoved = 1;
    if (click) w.Held = w.Pressed = InputBit::MouseLeft;
    return w;
}

int Children(const SceneParent& parent) {
    int n = 0;
    for (SceneNode* c = parent.FirstChild(); c; c = c->NextSibling()) ++n;
    return n;
}

class SelectionTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        SystemPicture->FillRect(72, 240, 584, 124, kPanelColor);
        UseScriptArchive(ScreenPictures());
        Settings.DisplaySpeed = kDisplaySpeedFast;
        // A label ends the run where the choice led, and says which it was.
        probes[ScriptCommand::LAB] = [this](GuiScriptState& node) -> ScriptState* {
            reached = node.ArgText(0);
            reachedFrame = frames;
            if (atLabel) atLabel();
            return nullptr;
        };
    }
    void TearDown() override {
        DebugLevel = 0;
        GameTest::TearDown();
    }

    void Load(std::u8string_view script) {
        host = MakeHost();
        Compile(script);
        const std::string table = BranchTable();
        host->ReadBranchTable(table, "iv.txt");
        reached.clear();
        reachedFrame = -1;
        start = -1;
        onFrame = nullptr;
        atLabel = nullptr;
        input.clear();
        requests.clear();
    }

    // From the first frame at which `ready` holds (frame `start`), step k of
    // the plan is the input of frame start + 1 + k; look (k) runs after frame
    // start + k, once k steps have been taken.
    void Drive(std::function<bool()> ready, std::vector<InputStateWords> plan, std::function<void(size_t)> look = {}) {
        onFrame = [this, ready = std::move(ready), plan = std::move(plan), look = std::move(look)](int f) {
            if (f > kFrameLimit) {
                ADD_FAILURE() << "the screen never ended";
                throw ScriptException{ReturnToTitle};
            }
            if (start < 0) {
                if (!ready()) return;
                start = f;
            }
            const auto k = static_cast<size_t>(f - start);
            if (look) look(k);
            if (k < plan.size()) input[f + 1] = plan[k];
        };
    }

    bool PanelUp() const { return DisplayLevels[kTopLevel] && Screen(110, 150) != kBlack; }
    bool TurnUp() const { return Screen(5, 5) == kTurnColor; }
    bool RouteUp(const RouteOption& first) const { return Screen(first.x + 5, 300) == RouteColor(first, false); }

    text_test::FakeRasterizer fonts;
    host::ScopedFontRasterizer scopedFonts{&fonts};
    std::string reached;
    int reachedFrame = -1;
    int start = -1;
    std::function<void()> atLabel;
};

TEST_F(SelectionTest, LinesAreHitOverTheirRectangles) {
    const std::u8string ten = u8"ああああああああああ";  // 20 bytes: 320 wide at x 200
    const std::u8string thirty(30, u8'a');               // 480 wide at x 120
    const std::u8string fifty(50, u8'a');                // wider than the layer: at x 0
    struct Case {
        std::vector<std::u8string> lines;
        int32_t x, y;
        int hit;  // the line, or -1
    };
    const Case cases[] = {
        {{ten}, 191, 160, -1},          {{ten}, 192, 160, 0},           {{ten}, 608, 160, 0},
        {{ten}, 609, 160, -1},          {{thirty}, 159, 170, -1},       {{thirty}, 160, 170, 0},
        {{thirty}, 640, 170, 0},        {{thirty}, 641, 170, -1},       {{fifty}, 39, 170, -1},
        {{fifty}, 40, 170, 0},          {{fifty}, 799, 170, 0},         {{ten, ten}, 400, 147, -1},
        {{ten, ten}, 400, 148, 0},      {{ten, ten}, 400, 188, 0},      {{ten, ten}, 400, 189, -1},
        {{ten, ten}, 400, 190, 1},      {{ten, ten}, 400, 230, 1},      {{ten, ten, ten}, 400, 231, -1},
        {{ten, ten, ten}, 400, 232, 2}, {{ten, ten, ten}, 400, 272, 2}, {{ten, ten, ten}, 400, 273, -1},
    };
    for (const Case& c : cases) {
        std::u8string script;
        for (size_t i = 0; i < c.lines.size(); ++i)
            script += u8".SEL L" + std::u8string(1, char8_t('0' + i)) + u8" " + c.lines[i] + u8"\n";
        for (size_t i = 0; i < c.lines.size(); ++i)
            script += u8"\n.LAB L" + std::u8string(1, char8_t('0' + i)) + u8"\n";
        Load(script);
        // The click at the point, then one on line 0 for a miss.
        Drive([this] { return PanelUp(); }, {Pointer(c.x, c.y, true), Pointer(400, 160, true)});
        const std::string where = std::to_string(c.x) + ", " + std::to_string(c.y);
        try { Run(); } catch (const ExceptionHandle& e) { ADD_FAILURE() << e.Message; }
        EXPECT_EQ(reached, "L" + std::to_string(c.hit < 0 ? 0 : c.hit)) << where;
        EXPECT_EQ(reachedFrame - start, c.hit < 0 ? 2 : 1) << where;
    }
}

TEST_F(SelectionTest, ThePanelFitsTheLinesAndAWideLineStartsAtTheLeft) {
    struct Case {
        int lines;
        int32_t bottom;  // the first row below the panel
    };
    const Case cases[] = {{1, 188}, {2, 230}, {3, 272}};
    for (const Case& c : cases) {
        std::u8string script;
        for (int i = 0; i < c.lines; ++i) script += u8".SEL L0 " + std::u8string(50, u8'a') + u8"\n";
        Load(script + u8"\n.LAB L0\n");
        const int32_t count = c.lines;
        Drive([this] { return PanelUp(); }, {Pointer(400, 160, true)},
              [&](size_t k) {
                  if (k != 0) return;
                  EXPECT_NE(Screen(108, c.bottom - 1), kBlack) << count;
                  EXPECT_EQ(Screen(108, c.bottom), kBlack) << count;
                  EXPECT_EQ(Screen(107, 150), kBlack) << count;
                  EXPECT_NE(Screen(691, 150), kBlack) << count;
                  EXPECT_EQ(Screen(692, 150), kBlack) << count;
                  // The line's first character is whole at the layer's left edge.
                  for (int i = 0; i < count; ++i) {
                      EXPECT_EQ(Screen(40, 152 + 42 * i), kWhite) << count << " line " << i;
                      EXPECT_EQ(Screen(39, 152 + 42 * i), kBlack) << count << " line " << i;
                  }
              });
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(reached, "L0");
    }
}

TEST_F(SelectionTest, TheLineUnderThePointerIsRed) {
    // Two lines of 64 pixels at x 368 on screen.
    Load(u8".SEL L0 ああ\n.SEL L1 いい\n\n.LAB L0\n\n.LAB L1\n");
    struct Step {
        InputStateWords input;
        uint32_t line0, line1;  // the colours after it
    };
    const std::vector<Step> steps = {
        {Pointer(400, 160), kRed, kWhite}, {Pointer(400, 200), kWhite, kRed},   {Pointer(400, 300), kWhite, kWhite},
        {Pointer(370, 226), kWhite, kRed}, {Pointer(191, 226), kWhite, kWhite}, {Pointer(400, 200, true), kWhite, kRed},
    };
    std::vector<InputStateWords> plan;
    for (const Step& s : steps) plan.push_back(s.input);
    Drive([this] { return PanelUp(); }, plan,
          [&](size_t k) {
              const uint32_t line0 = k == 0 ? kWhite : steps[k - 1].line0;
              const uint32_t line1 = k == 0 ? kWhite : steps[k - 1].line1;
              for (int32_t x : {368, 400, 431}) {
                  EXPECT_EQ(Screen(x, 168), line0) << "after step " << k << " at " << x;
                  EXPECT_EQ(Screen(x, 210), line1) << "after step " << k << " at " << x;
              }
              EXPECT_NE(Screen(367, 168), kWhite) << "after step " << k;
              EXPECT_NE(Screen(367, 168), kRed) << "after step " << k;
          });
    atLabel = [] { EXPECT_EQ(Children(*DisplayLevels[kTopLevel]), 1) << "only the window is left"; };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(reached, "L1");
}

TEST_F(SelectionTest, ScriptErrorsNameTheFirstLineOfTheRun) {
    struct Case {
        std::u8string script;
        bool click;  // on line 1, or on line 0 for a single line
        std::string error;
        int line;
    };
    const Case cases[] = {
        {u8"\n.SEL NOPE a\n", true, "ラベルが見つかりません。[NOPE]", 3},
        {u8".SEL L0 a\n.SEL NOPE b\n\n.LAB L0\n", true, "ラベルが見つかりません。[NOPE]", 2},
        {u8".SEL L0 a\n.SEL L1 b\n.SEL L2 c\n.SEL L3 d\n", false, "SEL: 選択肢は３つまでにしてください。", 2},
        {u8".SEL L0 a\n.SEL L1 b\n.SEL L2 c\n.SEL L3 d\n.SEL L4 e\n", false, "SEL: 選択肢は３つまでにしてください。",
         2},
    };
    for (const Case& c : cases) {
        Load(c.script);
        if (c.click) Drive([this] { return PanelUp(); }, {Pointer(400, 200, true), Pointer(400, 160, true)});
        debug.lines.clear();
        EXPECT_EQ(RunFailure(), c.error);
        const std::string report = "test.txt(" + std::to_string(c.line) + "): Runtime Error: " + c.error + "\n";
        EXPECT_NE(debug.All().find(report), std::string::npos) << debug.All();
        EXPECT_EQ(RootChildren(), 0);
    }
}

TEST_F(SelectionTest, AChoiceEndsSkipModeOrElseAutoMode) {
    struct Case {
        uint8_t textSkip2;
        int32_t skip, autoMode;            // before the choice
        int32_t skipAfter, autoAfter;      // at the choice
        int32_t skipOpacity, autoOpacity;  // of the side buttons
    };
    const Case cases[] = {
        {1, SkipByButton, 1, SkipOff, 1, 128, 255},
        {0, SkipByButton, 1, SkipByButton, 0, 255, 128},
        {1, SkipOff, 1, SkipOff, 1, 128, 255},
        {0, SkipByShift, 0, SkipByShift, 0, 255, 128},
    };
    const Case* now = nullptr;
    probes[ScriptCommand::RSP] = [&now](GuiScriptState& node) {
        SkipState = now->skip;
        AutoMode = now->autoMode;
        SetButtonOpacity(SideButtonSkip, SkipState ? kButtonLitOpacity : kButtonRestOpacity);
        SetButtonOpacity(SideButtonAuto, AutoMode ? kButtonLitOpacity : kButtonRestOpacity);
        return node.Next();
    };
    for (const Case& c : cases) {
        now = &c;
        Settings.TextSkip2 = c.textSkip2;
        Load(u8".RSP X\n.SEL L0 あ\n\n.LAB L0\n");
        Drive([this] { return PanelUp(); }, {Pointer(400, 160, true)},
              [&](size_t k) {
                  if (k != 0) return;
                  EXPECT_EQ(SkipState, c.skipAfter);
                  EXPECT_EQ(AutoMode, c.autoAfter);
                  EXPECT_EQ(GameWindow->buttons[SideButtonSkip]->Sprite().Params().opacity, c.skipOpacity);
                  EXPECT_EQ(GameWindow->buttons[SideButtonAuto]->Sprite().Params().opacity, c.autoOpacity);
              });
        atLabel = [&] { EXPECT_EQ(SkipState, c.skipAfter) << "after the choice"; };
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(reached, "L0");
    }
}

TEST_F(SelectionTest, TheDebugJumpWinsOverTheChoice) {
    struct Case {
        std::u8string script;
        std::function<bool()> ready;
        InputStateWords click;
    };
    const Case cases[] = {
        {u8".SEL L0 あ\n\n.LAB L0\n\n.LAB JUMP\n", [this] { return PanelUp(); }, Pointer(400, 160, true)},
        {u8".SSL 0\n" + RouteLabels() + u8"\n.LAB JUMP\n", [this] { return RouteUp(kA); }, Pointer(kA.x, 300, true)},
    };
    DebugLevel = 1;
    for (const Case& c : cases) {
        Load(c.script);
        host->jumpRequested = 1;
        std::strcpy(host->debugJumpLabel, "JUMP");
        Drive(c.ready, {c.click});
        atLabel = [this] { EXPECT_EQ(Screen(400, 100), kBlack); };
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(reached, "JUMP");
        EXPECT_EQ(host->jumpRequested, 0);
    }
}

TEST_F(SelectionTest, TheRouteLayoutFollowsTheFourVariables) {
    struct Case {
        std::u8string variables;
        std::vector<RouteOption> options;
    };
    const Case cases[] = {
        {u8"", {kA, kB, kC, kD}},
        {u8".PST A010 = 1\n", {kAB, kC, kD}},
        {u8".PST D010 = 2\n", {kA, kB, kCD}},
        {u8".PST B010 = 1\n.PST C010 = 1\n", {kAB, kCD}},
    };
    for (const Case& c : cases) {
        // Each option: its left edge, its bottom right corner, then just outside
        // it; the last one clicked.
        std::vector<InputStateWords> plan;
        std::vector<int> pointed;  // after each step, -1 none
        for (size_t i = 0; i < c.options.size(); ++i) {
            const RouteOption& o = c.options[i];
            const int index = static_cast<int>(i);
            plan.push_back(Pointer(o.x, kRouteTop));
            pointed.push_back(index);
            plan.push_back(Pointer(o.right, kRouteBottom));
            pointed.push_back(index);
            plan.push_back(Pointer(o.right + 1, 300));
            pointed.push_back(-1);
            plan.push_back(Pointer(o.x, kRouteTop - 1));
            pointed.push_back(-1);
            plan.push_back(Pointer(o.x, kRouteBottom + 1));
            pointed.push_back(-1);
        }
        const RouteOption& chosen = c.options.back();
        plan.push_back(Pointer(chosen.x + 1, 300, true));
        pointed.push_back(static_cast<int>(c.options.size()) - 1);

        Load(c.variables + u8".SSL 0\n" + RouteLabels());
        Drive([&] { return RouteUp(c.options.front()); }, plan,
              [&](size_t k) {
                  for (size_t i = 0; i < c.options.size(); ++i) {
                      const RouteOption& o = c.options[i];
                      const bool lit = k > 0 && pointed[k - 1] == static_cast<int>(i);
                      EXPECT_EQ(Screen(o.x + 5, 300), RouteColor(o, lit)) << o.name << " after step " << k;
                      EXPECT_EQ(Screen(o.right - 5, 490), RouteColor(o, lit)) << o.name << " after step " << k;
                  }
                  EXPECT_EQ(Screen(20, 300), kRouteColor);
              });
        atLabel = [this] {
            EXPECT_EQ(RootChildren(), 2) << "the levels and the overlay";
            EXPECT_TRUE(BaseSprite->IsShown());
            EXPECT_EQ(ScreenSurface->Buffer().Pixel32(400, 300), kBlack);
        };
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(reached, "K" + std::to_string(chosen.key)) << chosen.name;
    }
}

TEST_F(SelectionTest, EveryRouteKeyReachesTheBranchTable) {
    struct Case {
        std::u8string variables;
        RouteOption first, clicked;
    };
    const Case cases[] = {
        {u8"", kA, kA}, {u8"", kA, kB}, {u8"", kA, kC}, {u8".PST A010 = 1\n", kAB, kAB}, {u8".PST C010 = 1\n", kA, kCD},
    };
    for (const Case& c : cases) {
        Load(c.variables + u8".SSL 0\n" + RouteLabels());
        Drive([&] { return RouteUp(c.first); }, {Pointer(c.clicked.x + 1, 400, true)});
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(reached, "K" + std::to_string(c.clicked.key)) << c.clicked.name;
    }
}

TEST_F(SelectionTest, TheTurnCaptionIsTheTurnAfterTURN) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "ターン 1"},   {2, "ターン 3"},  {8, "ターン 9"},    {9, "ターン10"},
        {99, "ターン100"}, {-2, "ターン-1"}, {-11, "ターン-10"}, {2147483647, "ターン2147483648"},
    };
    for (const auto& [turn, caption] : cases) EXPECT_EQ(TurnCaption(turn), caption) << turn;
}

TEST_F(SelectionTest, TheCaptionOfTurnTwoIs128WideAtX336) {
    Load(u8".PST TURN = 2\n.SSL 0\n" + RouteLabels());
    bool seen = false;
    Drive([this] { return TurnUp(); }, {},
          [&](size_t k) {
              if (k != 0) return;
              seen = true;
              for (int32_t x : {336, 400, 463})
                  for (int32_t y : {284, 300, 315}) EXPECT_EQ(Screen(x, y), kWhite) << x << ", " << y;
              for (auto [x, y] : {std::pair{335, 300}, {464, 300}, {400, 283}, {400, 316}})
                  EXPECT_EQ(Screen(x, y), kTurnColor) << x << ", " << y;
          });
    // Once the caption is seen, the route screen is clicked through.
    auto drive = onFrame;
    onFrame = [&, drive](int f) {
        drive(f);
        if (RouteUp(kA)) input[f + 1] = Pointer(kA.x + 1, 300, true);
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(seen);
    EXPECT_EQ(reached, "K1");
}

TEST_F(SelectionTest, TheTurnFadesInHoldsFadesOutAndRests) {
    Load(u8".SSL 0\n" + RouteLabels());
    std::vector<uint32_t> red;  // of the screen's corner, one a frame
    int routeFrame = -1;
    onFrame = [&](int f) {
        if (routeFrame >= 0) return;
        if (RouteUp(kA)) {
            routeFrame = f;
            input[f + 1] = Pointer(kA.x + 1, 300, true);
            return;
        }
        red.push_back((Screen(5, 5) >> 16) & 0xFF);
    };
    EXPECT_EQ(Run(), 0);
    ASSERT_GE(routeFrame, 0);
    const uint32_t full = (kTurnColor >> 16) & 0xFF;
    // From the first frame of the turn screen (opacity 0, black) on.
    size_t at = 0;
    while (at < red.size() && red[at] == 0) ++at;
    ASSERT_GT(at, 0u);
    --at;
    auto near = [](uint32_t value, uint32_t expected) { return value + 1 >= expected && value <= expected + 1; };
    for (int32_t opacity = 0; opacity <= 255; opacity += 15, ++at) {
        ASSERT_LT(at, red.size());
        EXPECT_TRUE(near(red[at], full * opacity / 255)) << "fading in at " << opacity << ": " << red[at];
    }
    size_t held = 0;
    while (at < red.size() && red[at] == full) ++at, ++held;
    // The last frame of the fade in, the hold and the first of the fade out.
    EXPECT_GE(held * 16, 2000u);
    EXPECT_LE(held * 16, 2000u + 3 * 16);
    for (int32_t opacity = 240; opacity >= 0; opacity -= 15, ++at) {
        ASSERT_LT(at, red.size());
        EXPECT_TRUE(near(red[at], full * opacity / 255)) << "fading out at " << opacity << ": " << red[at];
    }
    const size_t rest = red.size() - at;
    EXPECT_GE(rest * 16, 500u);
    EXPECT_LE(rest * 16, 500u + 2 * 16);
    EXPECT_EQ(reached, "K1");
}

TEST_F(SelectionTest, ARequestOrAnErrorLeavesNothingBehind) {
    struct Case {
        const char* what;
        std::u8string script;
        std::function<bool()> ready;
        bool missingPicture;
    };
    const Case cases[] = {
        {"a request during the selection", u8".SEL L0 あ\n\n.LAB L0\n", [this] { return PanelUp(); }, false},
        {"a request during the turn", u8".SSL 0\n" + RouteLabels(), [this] { return TurnUp(); }, false},
        {"a request at the routes", u8".SSL 0\n" + RouteLabels(), [this] { return RouteUp(kA); }, false},
        {"a missing route picture", u8".PST C010 = 1\n.SSL 0\n" + RouteLabels(), [] { return false; }, true},
    };
    for (const Case& c : cases) {
        DataFiles files = ScreenPictures();
        if (c.missingPicture) files.erase("select/SEL_CD_1.png");
        UseScriptArchive(files);
        Load(c.script);
        requests.clear();
        onFrame = [&](int f) {
            if (c.ready()) requests[f + 1] = ReturnToTitle;
        };
        const int before = RootChildren();
        if (c.missingPicture) {
            EXPECT_NE(RunFailure().find("SEL_CD_1"), std::string::npos) << c.what;
        } else {
            EXPECT_EQ(Run(), 1) << c.what;
        }
        EXPECT_EQ(RootChildren(), before) << c.what;
        EXPECT_TRUE(reached.empty()) << c.what;
    }
}

}  // namespace
