/*
 * Plays the two kinds of choice a script can offer, the text lines of .SEL and the route pictures
 * of .SSL, with a hand that moves and clicks at chosen frames, and checks pixels and results. A
 * case calls Load, then plans its input, mostly with Follow, and then runs the host. Load has to
 * come first: it clears the hooks and counts up caseNumber, which retires the plans Follow left
 * from earlier cases. The outcome is read from the label the script reaches, because the LAB probe
 * stores its name and frame and ends the run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "ScreenWorld.h"
#include "draw/display/LayerObject.h"
#include "draw/display/PictureObject.h"
#include "draw/surface/DibSurface.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/ScriptException.h"
#include "host/MenuDescription.h"
#include "host/headless/HeadlessDisplay.h"
#include "main/state/GameSettings.h"
#include "main/state/MenuCommand.h"
#include "main/state/ShellState.h"
#include "script/GameMessageWindow.h"
#include "script/GameScreen.h"
#include "script/MessageCommands.h"
#include "script/Selections.h"
#include "textscript/ScriptVariable.h"

using namespace game_test;

namespace {

// A turn background brighter than the demo's, so that its fades can be read
// off the screen step by step.
constexpr uint32_t kTurnColor = 0xFFF0A000;
constexpr uint32_t kBlack = 0xFF000000;

// The route options as the screen lays them out: where each picture stands
// and the right edge of its hit rectangle.
struct RouteOption {
    const char* name;
    int32_t x;
    int32_t right;
    int key;
};
// The single options are 170 wide with 16 between them: A ends at 206 and B starts at 222. A
// joined option runs from the left one's x to the right one's edge, so AB spans 36 to 392. The
// last number is the key looked up in the branch table, where key 5 leads to label K5.
constexpr RouteOption kA{"A", 36, 206, 1};
constexpr RouteOption kB{"B", 222, 392, 2};
constexpr RouteOption kC{"C", 408, 578, 3};
constexpr RouteOption kD{"D", 594, 764, 4};
constexpr RouteOption kAB{"AB", 36, 392, 5};
constexpr RouteOption kCD{"CD", 408, 764, 6};
// Both rows belong to the hit rectangle: a pointer at 197 or 497 lights the option, one at 196 or
// 498 does not.
constexpr int32_t kRouteTop = 197;
constexpr int32_t kRouteBottom = 497;

// Option AB under the pointer, for example, takes its colour from the picture select/SEL_AB_1.
uint32_t RouteColor(const RouteOption& option, bool pointed) {
    return DemoColor(std::string("select/SEL_") + option.name + (pointed ? "_1" : "_0"), "option");
}

// The demo's script pictures, the turn background made brighter, one left
// out when named.
const DataFiles& ScriptPictures(std::string_view without = "") {
    // One set of files is kept for each left-out name, so the pictures are encoded once and
    // reused. The returned references stay valid, because a std::map does not move its elements
    // when others are added.
    static std::map<std::string, DataFiles, std::less<>> made;
    auto known = made.find(without);
    if (known != made.end()) return known->second;
    DataFiles& files = made[std::string(without)];
    for (const demo::Picture& p : demo::kPictures)
        if (p.set == demo::DataSet::Script && p.name != without)
            files[std::string(p.name) + ".png"] = PngOf(DemoPicture(p.name));
    FlatPicture turn;
    turn.width = 800;
    turn.height = 600;
    turn.color = kTurnColor;
    // Stored after the loop, so it takes the place of a demo picture of the same name. When the
    // turn background is the one to leave out, it must not be put back here.
    if (without != "turnbg") files["turnbg.png"] = PngOf(turn);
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
    // The label is built from a single digit, which is enough for the keys 1 to 6.
    for (int key = 1; key <= 6; ++key) text += u8"\n.LAB K" + std::u8string(1, char8_t('0' + key)) + u8"\n";
    return text;
}

int Children(const SceneParent& parent) {
    int n = 0;
    for (SceneNode* c = parent.FirstChild(); c; c = c->NextSibling()) ++n;
    return n;
}

class SelectionTest : public ScreenTest {
protected:
    using Step = std::function<void()>;

    // The base class has already installed the plain demo pictures; this archive with the brighter
    // turn background replaces them, so the order of the two calls matters.
    void SetUp() override {
        ScreenTest::SetUp();
        UseScriptArchive(ScriptPictures());
        Settings.DisplaySpeed = kDisplaySpeedFast;
        // A label ends the run where the choice led, and says which it was.
        probes[ScriptCommand::LAB] = [this](GuiScriptState& node) -> ScriptState* {
            // The frame is stored with the name, so that a test can tell how long after the choice
            // appeared it was made. atLabel runs before the run ends, while its screen can still
            // be looked at.
            reached = node.ArgText(0);
            reachedFrame = frames;
            if (atLabel) atLabel();
            return nullptr;
        };
    }
    void TearDown() override {
        // The debug jump test raises this global, and it must not carry over into the next test.
        DebugLevel = 0;
        ScreenTest::TearDown();
    }

    // A new host with the script and the branch table, for the next case.
    void Load(std::u8string_view script) {
        ++caseNumber;
        // Each case sets its own variables.
        ScriptVariables.Clear();
        host = MakeHost();
        // As the scenario driver does it: the table first, then the script.
        const std::string table = BranchTable();
        host->ReadBranchTable(table, "iv.txt");
        Compile(script);
        reached.clear();
        // A negative frame means not yet: reachedFrame until a label is reached, start until the
        // choice is on screen. Follow tests both before it acts.
        reachedFrame = -1;
        start = -1;
        watch = nullptr;
        atLabel = nullptr;
        requests.clear();
        // The pointer waits in the corner, off the lines and the route pictures, so that a choice
        // first appears with nothing lit.
        Move(0, 0);
    }

    // From the first frame at which `ready` holds (frame `start`), step k
    // sets the hand for frame start + 1 + k; look (k) runs once frame
    // start + k is shown: the screen then shows what the game made of the
    // input of step k - 2. Steps of an earlier case, or of a run that is
    // over, never run.
    void Follow(std::function<bool()> ready, std::vector<Step> steps, std::function<void(size_t)> look = {}) {
        const int number = caseNumber;
        // A plan of an earlier case counts as ready at once. That way Drive takes it out of the
        // queue, and its old condition, which may refer to variables that are gone, is not called
        // again.
        Once([this, number, ready] { return number != caseNumber || ready(); },
             [this, number, steps, look] {
                 if (number != caseNumber) return;
                 start = frames;
                 // Drive calls watch before the plans, so in this frame watch has already run with
                 // start still unset. The first look is therefore made here, and watch takes over
                 // from the next frame.
                 if (look) look(0);
                 for (size_t k = 0; k < steps.size(); ++k) {
                     if (k == 0) {
                         steps[0]();
                         continue;
                     }
                     // With start at 10, step 0 runs now and sets the input of frame 11, and step
                     // 1 runs after frame 11 for frame 12. The look after frame 12, look (2), is
                     // the first to show the effect of step 0.
                     After(start + static_cast<int>(k), [this, number, step = steps[k]] {
                         if (number == caseNumber && reachedFrame < 0) step();
                     });
                 }
             });
        if (look)
            watch = [this, look](int f) {
                if (start >= 0 && f > start && reachedFrame < 0) look(static_cast<size_t>(f - start));
            };
    }
    Step MoveTo(int32_t x, int32_t y) {
        return [this, x, y] { Move(x, y); };
    }
    Step ClickAt(int32_t x, int32_t y) {
        return [this, x, y] { Click(x, y); };
    }
    // Leaves the hand as it is. Between two clicks it gives the button a frame in which it is up;
    // without that the second press would follow a held button and would not appear in Pressed.
    Step Idle() {
        return [] {};
    }

    // The level is null while no run has a screen, so it is tested before the pixel. The point
    // lies just inside the panel's left edge, which is at x 108.
    bool PanelUp() const { return DisplayLevels[kTopLevel] && Screen(110, 150) != kBlack; }
    // An exact match, so it holds only at full opacity and not during the fades.
    bool TurnUp() const { return Screen(5, 5) == kTurnColor; }
    bool RouteUp(const RouteOption& first) const { return Screen(first.x + 5, 300) == RouteColor(first, false); }

    // Runs the host; an error fails the case with its message.
    int Play() {
        // Catching the error here lets the loop go on with its remaining cases. The -1 also fails
        // the caller's check of the result.
        try {
            return Run();
        } catch (const ExceptionHandle& e) {
            ADD_FAILURE() << e.Message;
            return -1;
        }
    }
    int caseNumber = 0;
    std::string reached;
    int reachedFrame = -1;
    int start = -1;
    std::function<void()> atLabel;
};

// A line is centred in a layer 720 wide that starts at x 40 on screen. 320 pixels of text start at
// (720 - 320) / 2 = 200, which is 240 on screen, yet the hit rectangle runs from 192 to 608: a
// short line is hit beyond its text. The 480 wide line is hit from 160 to 640, exactly its own
// extent with both ends included.
TEST_F(SelectionTest, LinesAreHitOverTheirRectangles) {
    const std::u8string ten = u8"ああああああああああ";  // 20 bytes: 320 wide at x 200
    // A message begins with a double-byte character.
    const std::u8string thirty = u8"あ" + std::u8string(28, u8'a');  // 480 wide at x 120
    const std::u8string fifty = u8"あ" + std::u8string(48, u8'a');   // wider than the layer: at x 0
    struct Case {
        std::vector<std::u8string> lines;
        int32_t x, y;
        int hit;  // the line, or -1
    };
    // Down the screen the lines are hit at 148 to 188, 190 to 230 and 232 to 272, both ends
    // included. They repeat every 42 rows, which leaves the single rows 189 and 231 between them
    // that hit nothing.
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
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        std::u8string script;
        for (size_t i = 0; i < c.lines.size(); ++i)
            script += u8".SEL L" + std::u8string(1, char8_t('0' + i)) + u8" " + c.lines[i] + u8"\n";
        for (size_t i = 0; i < c.lines.size(); ++i)
            script += u8"\n.LAB L" + std::u8string(1, char8_t('0' + i)) + u8"\n";
        Load(script);
        // The click at the point, then, for a miss, one on line 0.
        Follow([this] { return PanelUp(); }, {ClickAt(c.x, c.y), Idle(), ClickAt(400, 160)});
        EXPECT_EQ(Play(), 0);
        EXPECT_EQ(reached, "L" + std::to_string(c.hit < 0 ? 0 : c.hit));
        EXPECT_EQ(reachedFrame - start, c.hit < 0 ? 3 : 1) << "the click chooses in the frame it comes";
    }
}

TEST_F(SelectionTest, ThePanelFitsTheLinesAndAWideLineStartsAtTheLeft) {
    const std::u8string two = u8"ああ";  // 64 wide at x 328
    // 800 wide, at x 0: only its first character has ink.
    const std::u8string fifty = u8"あ" + std::u8string(48, u8'.');
    struct Case {
        std::vector<std::u8string> lines;
        int32_t bottom;  // the first row below the panel; 0: not looked at
        int32_t left;    // of the lines on screen
    };
    // The panel grows by 42 rows a line: 188, 230, 272. Text 64 wide starts at (720 - 64) / 2 =
    // 328 in the layer, 368 on screen; a line wider than the layer starts at its left edge, 40 on
    // screen.
    const Case cases[] = {
        {{two}, 188, 368},
        {{two, two}, 230, 368},
        {{two, two, two}, 272, 368},
        // The rest of the line wraps onto the rows below.
        {{fifty}, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines.size()) + " at " + std::to_string(c.left));
        std::u8string script;
        for (const std::u8string& line : c.lines) script += u8".SEL L0 " + line + u8"\n";
        Load(script + u8"\n.LAB L0\n");
        bool seen = false;
        Follow([this] { return PanelUp(); }, {ClickAt(400, 160)},
               [&](size_t k) {
                   // Only the first frame of the panel is examined, before the click can take it
                   // away.
                   if (k != 0) return;
                   seen = true;
                   if (c.bottom) {
                       EXPECT_NE(Screen(108, c.bottom - 1), kBlack);
                       EXPECT_EQ(Screen(108, c.bottom), kBlack);
                   }
                   // These columns pin the panel's sides: it covers x 108 to 691 and nothing on
                   // either side.
                   EXPECT_EQ(Screen(107, 150), kBlack);
                   EXPECT_NE(Screen(691, 150), kBlack);
                   EXPECT_EQ(Screen(692, 150), kBlack);
                   // Each line's first character is whole.
                   for (size_t i = 0; i < c.lines.size(); ++i) {
                       const int32_t y = 160 + 42 * static_cast<int32_t>(i);
                       EXPECT_TRUE(IsWhite(Screen(c.left, y))) << "line " << i;
                       EXPECT_FALSE(IsWhite(Screen(c.left - 1, y))) << "line " << i;
                   }
               });
        EXPECT_EQ(Run(), 0);
        EXPECT_TRUE(seen);
        EXPECT_EQ(reached, "L0");
    }
}

TEST_F(SelectionTest, TheLineUnderThePointerIsRed) {
    // Two lines of 64 pixels at x 368 on screen.
    Load(u8".SEL L0 ああ\n.SEL L1 いい\n\n.LAB L0\n\n.LAB L1\n");
    struct Shown {
        bool red0, red1;  // after the step
    };
    // The points try the edges as well as the middles: y 226 is still inside the second line's
    // rows, and x 191 is one pixel left of where the hit rectangle begins. The last step clicks,
    // which ends the run at L1.
    const std::vector<std::pair<Step, Shown>> steps = {
        {MoveTo(400, 160), {true, false}}, {MoveTo(400, 200), {false, true}},  {MoveTo(400, 300), {false, false}},
        {MoveTo(370, 226), {false, true}}, {MoveTo(191, 226), {false, false}}, {ClickAt(400, 200), {false, true}},
    };
    std::vector<Step> plan;
    for (const auto& s : steps) plan.push_back(s.first);
    Follow([this] { return PanelUp(); }, plan,
           [&](size_t k) {
               // An effect is seen two looks after its step, so looks 0 and 1 still show both
               // lines white, and look 2 is compared with the first entry.
               const Shown shown = k < 2 ? Shown{false, false} : steps[k - 2].second;
               for (int32_t x : {370, 400, 429}) {
                   const uint32_t line0 = Screen(x, 168), line1 = Screen(x, 210);
                   EXPECT_TRUE(shown.red0 ? IsRed(line0) : IsWhite(line0)) << "after step " << k << " at " << x;
                   EXPECT_TRUE(shown.red1 ? IsRed(line1) : IsWhite(line1)) << "after step " << k << " at " << x;
               }
               EXPECT_FALSE(IsWhite(Screen(366, 168)) || IsRed(Screen(366, 168))) << "after step " << k;
           });
    // The panel and its lines must be gone from the top level before the script goes on to the
    // label.
    atLabel = [] { EXPECT_EQ(Children(*DisplayLevels[kTopLevel]), 1) << "only the window is left"; };
    EXPECT_EQ(Play(), 0);
    EXPECT_EQ(reached, "L1");
    // The click is step 5 of 0 to 5, and its input belongs to frame start + 6, which equals the
    // number of steps.
    EXPECT_EQ(reachedFrame - start, static_cast<int>(steps.size()));
}

TEST_F(SelectionTest, ScriptErrorsNameTheFirstLineOfTheRun) {
    struct Case {
        std::u8string script;
        bool click;  // on line 1
        std::string error;
        int line;
    };
    const std::string tooMany = "SEL: 選択肢は３つまでにしてください。";
    const Case cases[] = {
        {u8"\n.SEL NOPE あ\n.SEL L1 い\n\n.LAB L1\n", false, "ラベルが見つかりません。[NOPE]", 3},
        {u8".SEL L0 あ\n.SEL NOPE い\n\n.LAB L0\n", true, "ラベルが見つかりません。[NOPE]", 2},
        {u8".SEL L0 あ\n.SEL L1 い\n.SEL L2 う\n.SEL L3 え\n", false, tooMany, 2},
        {u8".SEL L0 あ\n.SEL L1 い\n.SEL L2 う\n.SEL L3 え\n.SEL L4 お\n", false, tooMany, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        Load(c.script);
        Follow([this] { return PanelUp(); }, {ClickAt(400, c.click ? 200 : 160)});
        // Emptied so that the report found below must come from this run.
        debug.lines.clear();
        EXPECT_EQ(RunFailure(), c.error);
        const std::string report = "test.txt(" + std::to_string(c.line) + "): Runtime Error: " + c.error + "\n";
        EXPECT_NE(debug.All().find(report), std::string::npos) << debug.All();
        EXPECT_TRUE(RootList().empty());
    }
}

TEST_F(SelectionTest, AChoiceEndsSkipModeOrElseAutoMode) {
    struct Case {
        uint8_t textSkip2;
        int32_t skip, autoMode;            // before the choice
        int32_t skipAfter, autoAfter;      // at the choice and after it
        int32_t skipOpacity, autoOpacity;  // of the side buttons
    };
    // With TextSkip2 set, the choice turns skipping off and leaves auto mode as it was. With it
    // clear, skipping stays and auto mode is turned off. The side buttons have to follow: 255 when
    // the mode is on, 128 when it is off.
    const Case cases[] = {
        {1, SkipByButton, 1, SkipOff, 1, 128, 255},
        {0, SkipByButton, 1, SkipByButton, 0, 255, 128},
        {1, SkipOff, 1, SkipOff, 1, 128, 255},
        {0, SkipByShift, 0, SkipByShift, 0, 255, 128},
    };
    const Case* now = nullptr;
    probes[ScriptCommand::RSP] = [&now](GuiScriptState& node) {
        // The modes are set by a command inside the script, because the start of a run puts both
        // back to 0. The buttons are set along with them, so that a later change of opacity is the
        // choice's doing.
        SkipState = now->skip;
        AutoMode = now->autoMode;
        SetButtonOpacity(SideButtonSkip, SkipState ? kButtonLitOpacity : kButtonRestOpacity);
        SetButtonOpacity(SideButtonAuto, AutoMode ? kButtonLitOpacity : kButtonRestOpacity);
        return node.Next();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.textSkip2) + " " + std::to_string(c.skip) + " " + std::to_string(c.autoMode));
        now = &c;
        Settings.TextSkip2 = c.textSkip2;
        Load(u8".RSP X\n.SEL L0 あ\n\n.LAB L0\n");
        Follow([this] { return PanelUp(); }, {ClickAt(400, 160)},
               [&](size_t k) {
                   if (k != 0) return;
                   EXPECT_EQ(SkipState, c.skipAfter);
                   EXPECT_EQ(AutoMode, c.autoAfter);
                   EXPECT_EQ(GameWindow->buttons[SideButtonSkip]->Sprite().Params().opacity, c.skipOpacity);
                   EXPECT_EQ(GameWindow->buttons[SideButtonAuto]->Sprite().Params().opacity, c.autoOpacity);
               });
        atLabel = [&] {
            EXPECT_EQ(SkipState, c.skipAfter);
            EXPECT_EQ(AutoMode, c.autoAfter);
        };
        EXPECT_EQ(Play(), 0);
        EXPECT_EQ(reached, "L0");
    }
}

TEST_F(SelectionTest, TheDebugJumpWinsOverTheChoice) {
    struct Case {
        std::u8string script;
        bool route;
    };
    const Case cases[] = {
        {u8".RSP X\n.SEL L0 あ\n\n.LAB L0\n\n.LAB JUMP\n", false},
        {u8".RSP X\n.SSL 0\n" + RouteLabels() + u8"\n.LAB JUMP\n", true},
    };
    // The debug window asks for the jump while the run is under way.
    probes[ScriptCommand::RSP] = [this](GuiScriptState& node) {
        // Set from within the run, since its start clears the request. The click still picks a
        // valid line or option, so reaching JUMP shows that the jump takes precedence.
        node.Host()->jumpRequested = 1;
        std::strcpy(node.Host()->debugJumpLabel, "JUMP");
        return node.Next();
    };
    DebugLevel = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route ? "SSL" : "SEL");
        Load(c.script);
        if (c.route)
            Follow([this] { return RouteUp(kA); }, {ClickAt(kA.x + 1, 300)});
        else
            Follow([this] { return PanelUp(); }, {ClickAt(400, 160)});
        atLabel = [this] { EXPECT_EQ(Screen(400, 100), kBlack); };
        EXPECT_EQ(Play(), 0);
        EXPECT_EQ(reached, "JUMP");
        // The jump is used up by the choice it overrides.
        EXPECT_EQ(host->jumpRequested, 0);
    }
}

// While a choice is offered the save and variables items are too (save not
// in a scene replay); once it is made both are grayed again.
TEST_F(SelectionTest, TheSaveAndVariablesItemsAreOfferedWhileAChoiceWaits) {
    host::HeadlessDisplay display;
    host::ScopedDisplay displayGuard(&display);
    host::MenuDescription menu;
    std::string error;
    ASSERT_TRUE(host::ParseMenuDescription(
        "menu 110\n  popup \"G\"\n    item 40010 \"S\"\n  popup \"D\"\n    item 40013 \"V\"\n", menu, error))
        << error;
    host::WindowParams params;
    params.menu = &menu;
    // The menu commands act on the window in this global. It is set back to 0 at the end, because
    // the display behind it lives only as long as this test.
    MainHwnd = display.CreateWindow(params);
    ASSERT_NE(MainHwnd, 0u);
    struct Case {
        bool route;
        int32_t replay;
    };
    for (const Case c : {Case{false, 0}, Case{false, 1}, Case{true, 0}, Case{true, 1}}) {
        SCOPED_TRACE(std::string(c.route ? "SSL" : "SEL") + (c.replay ? " in a replay" : ""));
        // Both items start grayed, so finding one enabled later shows that the choice enabled it.
        for (int id : {CommandSave, CommandShowVariables}) EnableMenuCommand(id, false);
        ReplayMode = c.replay;
        Load(c.route ? u8".SSL 0\n" + RouteLabels() : std::u8string(u8".SEL L0 あ\n\n.LAB L0\n"));
        int looked = 0;
        auto look = [&](size_t k) {
            if (k != 0) return;
            ++looked;
            EXPECT_EQ(display.IsMenuItemEnabled(MainHwnd, CommandSave), c.replay == 0);
            EXPECT_TRUE(display.IsMenuItemEnabled(MainHwnd, CommandShowVariables));
        };
        if (c.route)
            Follow([this] { return RouteUp(kA); }, {ClickAt(kA.x + 1, 300)}, look);
        else
            Follow([this] { return PanelUp(); }, {ClickAt(400, 160)}, look);
        // Starts as true, so the test also fails if the label is never reached.
        bool offeredAfter = true;
        atLabel = [&] {
            offeredAfter = display.IsMenuItemEnabled(MainHwnd, CommandSave) ||
                           display.IsMenuItemEnabled(MainHwnd, CommandShowVariables);
        };
        EXPECT_EQ(Play(), 0);
        EXPECT_EQ(looked, 1);
        EXPECT_FALSE(offeredAfter) << "grayed once the choice is made";
    }
    ReplayMode = 0;
    MainHwnd = 0;
}

TEST_F(SelectionTest, TheRouteLayoutFollowsTheFourVariables) {
    struct Case {
        std::u8string variables;
        std::vector<RouteOption> options;
    };
    // A010 set to 1 joins A and B, and D010 set to 2 joins C and D. Setting B010 and C010 joins
    // both pairs, so either variable of a pair can do it.
    const Case cases[] = {
        {u8"", {kA, kB, kC, kD}},
        {u8".PST A010 = 1\n", {kAB, kC, kD}},
        {u8".PST D010 = 2\n", {kA, kB, kCD}},
        {u8".PST B010 = 1\n.PST C010 = 1\n", {kAB, kCD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(c.variables.c_str())));
        // Each option: its top left corner, its bottom right corner, then just
        // outside it to the right, above and below; the last one is clicked.
        std::vector<Step> plan;
        std::vector<int> pointed;  // after each step, -1 none
        for (size_t i = 0; i < c.options.size(); ++i) {
            const RouteOption& o = c.options[i];
            const int index = static_cast<int>(i);
            // The right and bottom edges still count as hits, and one pixel further does not. Four
            // options with five points each and the final click make 21 steps.
            for (auto [x, y, lit] : {std::tuple{o.x, kRouteTop, index},
                                     {o.right, kRouteBottom, index},
                                     {o.right + 1, 300, -1},
                                     {o.x, kRouteTop - 1, -1},
                                     {o.x, kRouteBottom + 1, -1}}) {
                plan.push_back(MoveTo(x, y));
                pointed.push_back(lit);
            }
        }
        const RouteOption& chosen = c.options.back();
        plan.push_back(ClickAt(chosen.x + 1, 300));
        pointed.push_back(static_cast<int>(c.options.size()) - 1);

        Load(c.variables + u8".SSL 0\n" + RouteLabels());
        Follow([&] { return RouteUp(c.options.front()); }, plan,
               [&](size_t k) {
                   for (size_t i = 0; i < c.options.size(); ++i) {
                       const RouteOption& o = c.options[i];
                       // As the effect of a step shows two looks later, nothing is lit before look
                       // 2.
                       const bool lit = k >= 2 && pointed[k - 2] == static_cast<int>(i);
                       EXPECT_EQ(Screen(o.x, 300), RouteColor(o, lit)) << o.name << " after step " << k;
                       // The picture's last pixel is one short of the hit rectangle's right and
                       // bottom edges, so the colour is read there.
                       EXPECT_EQ(Screen(o.right - 1, kRouteBottom - 1), RouteColor(o, lit))
                           << o.name << " after step " << k;
                   }
                   EXPECT_EQ(Screen(20, 300), DemoColor("select/selbg", "background"));
               });
        atLabel = [this] {
            // At the label the route screen is gone from the root, and the base sprite is shown
            // again over a black surface.
            EXPECT_EQ(RootList().size(), 2u) << "the levels and the overlay";
            EXPECT_TRUE(BaseSprite->IsShown());
            EXPECT_EQ(ScreenSurface->Buffer().Pixel32(400, 300), kBlack);
        };
        EXPECT_EQ(Play(), 0);
        EXPECT_EQ(reached, "K" + std::to_string(chosen.key)) << chosen.name;
    }
}

TEST_F(SelectionTest, EveryRouteKeyReachesTheBranchTable) {
    struct Case {
        std::u8string variables;
        RouteOption first, clicked;
    };
    // The first option is what RouteUp waits for, and it is AB instead of A when those two are
    // joined. Key 4 is not in this table; the layout test reaches it by clicking D.
    const Case cases[] = {
        {u8"", kA, kA}, {u8"", kA, kB}, {u8"", kA, kC}, {u8".PST A010 = 1\n", kAB, kAB}, {u8".PST C010 = 1\n", kA, kCD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicked.name);
        Load(c.variables + u8".SSL 0\n" + RouteLabels());
        Follow([&] { return RouteUp(c.first); }, {ClickAt(c.clicked.x + 1, 400)});
        EXPECT_EQ(Play(), 0);
        EXPECT_EQ(reached, "K" + std::to_string(c.clicked.key));
    }
}

// The caption shows the variable plus one, padded with a space to two places: 8 gives " 9" and 9
// gives "10". The largest 32-bit value must give 2147483648, so the addition may not wrap around.
TEST_F(SelectionTest, TheTurnCaptionIsTheTurnAfterTURN) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "ターン 1"},   {2, "ターン 3"},  {8, "ターン 9"},    {9, "ターン10"},
        {99, "ターン100"}, {-2, "ターン-1"}, {-11, "ターン-10"}, {2147483647, "ターン2147483648"},
    };
    for (const auto& [turn, caption] : cases) EXPECT_EQ(TurnCaption(turn), caption) << turn;
}

// The caption of six double-byte and two single-byte columns is 8 * 16 = 128 wide, and (800 - 128)
// / 2 = 336. It covers x 336 to 463, so 335 and 464 must show the background.
TEST_F(SelectionTest, TheCaptionOfTurnTwoIs128WideAtX336) {
    Load(u8".PST TURN = 2\n.SSL 0\n" + RouteLabels());
    bool seen = false;
    Once([this] { return TurnUp(); },
         [&] {
             seen = true;
             for (int32_t x : {337, 400, 462})
                 for (int32_t y : {285, 300, 314}) EXPECT_TRUE(IsWhite(Screen(x, y))) << x << ", " << y;
             for (auto [x, y] : {std::pair{335, 300}, {464, 300}, {400, 283}, {400, 316}})
                 EXPECT_EQ(Screen(x, y), kTurnColor) << x << ", " << y;
         });
    Once([this] { return RouteUp(kA); }, [this] { Click(kA.x + 1, 300); });
    EXPECT_EQ(Play(), 0);
    EXPECT_TRUE(seen);
    EXPECT_EQ(reached, "K1");
}

TEST_F(SelectionTest, TheTurnFadesInHoldsFadesOutAndRests) {
    Load(u8".SSL 0\n" + RouteLabels());
    std::vector<uint32_t> red;  // of the screen's corner, one a frame
    bool routes = false;
    // Records the red of one corner pixel in each frame until the routes appear, then clicks and
    // stops recording. It is set after Load, which would clear it.
    watch = [&](int) {
        if (routes) return;
        if (RouteUp(kA)) {
            routes = true;
            Click(kA.x + 1, 300);
            return;
        }
        red.push_back((Screen(5, 5) >> 16) & 0xFF);
    };
    EXPECT_EQ(Play(), 0);
    ASSERT_TRUE(routes);
    const uint32_t full = (kTurnColor >> 16) & 0xFF;
    // From the first frame of the turn screen (opacity 0: still black) on.
    size_t at = 0;
    while (at < red.size() && red[at] == 0) ++at;
    ASSERT_GT(at, 0u);
    // Back to the last black frame, which is the turn screen at opacity 0 and the first value of
    // the fade.
    --at;
    // Allows a rounding difference of one either way. The one is added and not subtracted, because
    // the values are unsigned and 0 - 1 would wrap around.
    const auto near = [](uint32_t value, uint32_t expected) { return value + 1 >= expected && value <= expected + 1; };
    // Opacity rises by 15 a frame, 18 frames from 0 to 255. The full red is 240, so at opacity 15
    // the expected value is 240 * 15 / 255 = 14.
    for (uint32_t opacity = 0; opacity <= 255; opacity += 15, ++at) {
        ASSERT_LT(at, red.size());
        EXPECT_TRUE(near(red[at], full * opacity / 255)) << "fading in at " << opacity << ": " << red[at];
    }
    size_t held = 0;
    while (at < red.size() && red[at] == full) ++at, ++held;
    // The hold and the first frame of the fade out.
    EXPECT_GE(held * 16, 2000u);
    EXPECT_LE(held * 16, 2000u + 2 * 16);
    // A signed counter, so that it can fall below 0 and end the loop.
    for (int32_t opacity = 240; opacity >= 0; opacity -= 15, ++at) {
        ASSERT_LT(at, red.size());
        EXPECT_TRUE(near(red[at], full * static_cast<uint32_t>(opacity) / 255))
            << "fading out at " << opacity << ": " << red[at];
    }
    const size_t rest = red.size() - at;
    // What is left is the black pause before the routes: 500 / 16 is 31.25, so 32 or 33 frames
    // pass.
    EXPECT_GE(rest * 16, 500u);
    EXPECT_LE(rest * 16, 500u + 2 * 16);
    EXPECT_EQ(reached, "K1");
}

TEST_F(SelectionTest, ARequestOrAnErrorLeavesNothingBehind) {
    struct Case {
        const char* what;
        std::u8string script;
        std::function<bool()> ready;
        std::string_view missing;
    };
    // The cases with a condition are ended by a request once that screen is up; those with a null
    // one must fail on the picture they leave out. C010 is set in the fourth so that the joined CD
    // picture is needed at all.
    const Case cases[] = {
        {"a request during the selection", u8".SEL L0 あ\n\n.LAB L0\n", [this] { return PanelUp(); }, ""},
        {"a request during the turn", u8".SSL 0\n" + RouteLabels(), [this] { return TurnUp(); }, ""},
        {"a request at the routes", u8".SSL 0\n" + RouteLabels(), [this] { return RouteUp(kA); }, ""},
        {"a missing route picture", u8".PST C010 = 1\n.SSL 0\n" + RouteLabels(), nullptr, "select/SEL_CD_1"},
        {"a missing turn picture", u8".SSL 0\n" + RouteLabels(), nullptr, "turnbg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseScriptArchive(ScriptPictures(c.missing));
        Load(c.script);
        // The request is placed in the frame after the one in which the screen was first seen, so
        // it arrives while the screen is waiting or fading.
        if (c.ready) Follow(c.ready, {[this] { requests[frames + 1] = ReturnToTitle; }});
        const std::vector<SceneNode*> before = RootList();
        if (c.ready) {
            EXPECT_EQ(Run(), 1);
        } else {
            EXPECT_NE(RunFailure().find(std::string(c.missing)), std::string::npos);
        }
        // The root's children must be the same nodes in the same order as before the run, and no
        // label may have been reached.
        EXPECT_EQ(RootList(), before);
        EXPECT_TRUE(reached.empty());
    }
}

}  // namespace
