/*
 * Runs small compiled scripts through a script host and checks the globals, pictures, sounds and
 * result of the run. A test arranges state, compiles a script and often registers a look with
 * AtMessage, which is called from inside Run while the run's screen stands; after Run the screen
 * globals must be null again. State that outlives a run, such as the recorded scene entries and
 * the requests, is reset in the loops that depend on it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "GameWorld.h"
#include "draw/display/LayerObject.h"
#include "draw/display/PictureObject.h"
#include "draw/display/RootWindowObject.h"
#include "draw/surface/DibSurface.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/ScriptException.h"
#include "main/state/DataSources.h"
#include "main/state/GameSettings.h"
#include "main/state/ShellState.h"
#include "script/GameCommandSeams.h"
#include "script/GameMessageWindow.h"
#include "script/GameScreen.h"
#include "script/GuiScriptState.h"
#include "script/SceneEntry.h"
#include "script/SoundsByName.h"
#include "tools/soundgen/SoundGen.h"

using namespace game_test;

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;

FlatPicture Solid(uint32_t argb, int32_t w, int32_t h) {
    FlatPicture p;
    p.width = w;
    p.height = h;
    p.color = argb;
    return p;
}

uint32_t Pixel(const DibSurface* s, int32_t x, int32_t y) {
    return s->Buffer().Pixel32(x, y);
}

int Children(SceneParent* parent) {
    int n = 0;
    for (SceneNode* c = parent->FirstChild(); c; c = c->NextSibling()) ++n;
    return n;
}

// Every global a run makes is gone again.
void ExpectNoScreen() {
    EXPECT_EQ(LevelGroup, nullptr);
    EXPECT_EQ(OverlayLayer, nullptr);
    EXPECT_EQ(BaseSprite, nullptr);
    EXPECT_EQ(ScreenSurface, nullptr);
    EXPECT_EQ(BackSurface, nullptr);
    EXPECT_EQ(BlackScreen, nullptr);
    EXPECT_EQ(WhiteScreen, nullptr);
    EXPECT_EQ(GameWindow, nullptr);
    for (LayerObject* level : DisplayLevels) EXPECT_EQ(level, nullptr);
}

void SetEntry(SceneEntry& e, uint8_t kind, const char* name) {
    SetSceneEntry(e, kind, name);
}

class ScriptHostTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The pictures differ in colour and size, so a pixel tells which one was drawn and where
        // it ends.
        UseScriptArchive({
            {"ABC0000.png", PngOf(Solid(kRed, 4, 4))},
            {"A000100.png", PngOf(Solid(kGreen, 2, 2))},
            {"main.txt", ".DOF\r\n"},
        });
        const std::string ogg = soundgen::MakeOggVorbis(2, 22050, 2205);
        UseSoundArchive({{"bgm/THEME.ogg", ogg}, {"se/DOOR.ogg", ogg}, {"se/BELL.ogg", ogg}});
    }
    // The MESSAGE of a script runs `look` while the run's screen stands.
    void AtMessage(std::function<void()> look) {
        // Returning the next node lets the script go on after the look. A second call replaces the
        // first look.
        probes[ScriptCommand::MESSAGE] = [look](GuiScriptState& node) {
            look();
            return node.Next();
        };
    }
};

TEST_F(ScriptHostTest, RunBuildsTheScreenAndLeavesTheRootAsItWas) {
    Compile(u8"あ\n");
    // These stand for the leftovers of an earlier run; the new run has to clear them before its
    // first message.
    SkipState = SkipByShift;
    AutoMode = MessageShown = 1;
    host->jumpRequested = 1;
    bool looked = false;
    AtMessage([&] {
        // Set before the assertions, since a failed ASSERT returns from this lambda at once. If
        // the message is never reached, the flag stays false and the test fails instead of passing
        // with nothing checked.
        looked = true;
        EXPECT_EQ(SkipState, 0);
        EXPECT_EQ(AutoMode, 0);
        EXPECT_EQ(MessageShown, 0);
        EXPECT_EQ(host->jumpRequested, 0);
        ASSERT_EQ(RootChildren(), 2);
        EXPECT_EQ(RootObject->FirstChild(), LevelGroup);
        EXPECT_EQ(LevelGroup->NextSibling(), OverlayLayer) << "the overlay above every level";
        ASSERT_EQ(Children(LevelGroup), kDisplayLevelCount);
        // Children and levels are walked side by side, which fixes their order too. The count
        // asserted above keeps child from running off the end.
        SceneNode* child = LevelGroup->FirstChild();
        for (LayerObject* level : DisplayLevels) {
            EXPECT_EQ(child, level);
            child = child->NextSibling();
        }
        EXPECT_EQ(BaseSprite->GetParent(), DisplayLevels[0]);
        EXPECT_EQ(BaseSprite->Sprite().Surface(), ScreenSurface);
        EXPECT_EQ(ScreenSurface->Width(), 800);
        EXPECT_EQ(ScreenSurface->Height(), 600);
        // The last pixel of 800 by 600, where a fill that stops short would show.
        EXPECT_EQ(Pixel(ScreenSurface, 799, 599), 0xFF000000u);
        EXPECT_EQ(Pixel(BackSurface, 0, 0), 0xFF000000u);
        EXPECT_EQ(TransitionBits, FillPending);
        for (auto [screen, color] : {std::pair{BlackScreen, 0xFF000000u}, std::pair{WhiteScreen, 0xFFFFFFFFu}}) {
            EXPECT_EQ(screen->Parent(), &OverlayLayer->Node());
            EXPECT_EQ(screen->Visible(), 0);
            EXPECT_EQ(screen->Buffer().Pixel32(400, 300), color);
        }
        EXPECT_EQ(GameWindow->GetParent(), DisplayLevels[kTopLevel]);
        EXPECT_FALSE(GameWindow->IsShown());
        EXPECT_EQ(GameWindow->Position.y, 400.0f);
        EXPECT_EQ(GameWindow->textSpeed, 10);
        EXPECT_EQ(GameWindow->effect, WindowEffectNone);
        // The frame takes the settings' colour through the white of the system picture.
        EXPECT_EQ(GameWindow->frame->Canvas().Buffer().Pixel32(10, 10), 0xFF204060u);
        EXPECT_EQ(GameWindow->frame->Sprite().Params().opacity, 0xC0);
        EXPECT_EQ(GameWindow->frame->Sprite().Params().flags, static_cast<uint32_t>(DrawOpacity | DrawSourceAlpha));
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(looked);
    ExpectNoScreen();
    EXPECT_EQ(RootChildren(), 0);
    EXPECT_TRUE(RootObject->View().Children().empty());
    EXPECT_EQ(Screen(400, 300), 0xFF000000u) << "the emptied screen is presented";
}

// The recorded entries become pictures and sounds again before the script's first message, so a
// look placed there sees the restored state. A background goes to BackSurface and adds
// BackgroundChanged, while ScreenSurface stays black.
TEST_F(ScriptHostTest, TheRecordedSceneComesBack) {
    struct Case {
        const char* what;
        std::function<void()> scene;
        int32_t bits;
        uint32_t screen;  // at (0, 0) of the ScreenSurface
        std::vector<std::pair<POINT, uint32_t>> back;
        std::vector<std::string> sounds;
    };
    const uint32_t black = 0xFF000000, white = 0xFFFFFFFF;
    // ABC0000 is 4 wide, so (4, 0) is the first pixel to its right and stays black. The character
    // covers x 414 when it is recorded as the display itself, but x 17 when it is recorded over a
    // background.
    const Case cases[] = {
        {"nothing recorded", [] {}, FillPending, black, {{{0, 0}, black}}, {}},
        {"a white screen", [] { SetEntry(SceneDisplay, SceneWhite, ""); }, FillPending, white, {{{0, 0}, white}}, {}},
        {"a background",
         [] { SetEntry(SceneDisplay, SceneBackground, "ABC0000"); },
         FillPending | BackgroundChanged,
         black,
         {{{0, 0}, kRed}, {{4, 0}, black}},
         {}},
        {"a character as background",
         [] { SetEntry(SceneDisplay, SceneCharacter, "A000100"); },
         FillPending | BackgroundChanged,
         black,
         {{{414, 0}, kGreen}, {{17, 0}, black}},
         {}},
        {"a character over a background",
         [] {
             SetEntry(SceneDisplay, SceneBackground, "ABC0000");
             SetEntry(SceneChl, SceneOn, "A000100");
         },
         FillPending | BackgroundChanged,
         black,
         {{{0, 0}, kRed}, {{17, 0}, kGreen}},
         {}},
        {"a kind that names nothing", [] { SetEntry(SceneDisplay, 9, "ABC0000"); }, FillPending, black, {}, {}},
        {"music and looping effects play, a single effect does not",
         [] {
             SetEntry(SceneBgm, SceneOn, "THEME");
             SetEntry(SceneSe1, EffectOnce, "DOOR");
             SetEntry(SceneSe2, EffectLooping, "BELL");
         },
         FillPending,
         black,
         {},
         {"start 0 bgm/THEME.ogg loop -1008", "start 2 se/BELL.ogg loop -1008"}},
        {"an effect looping on channel 1",
         [] { SetEntry(SceneSe1, EffectLooping, "DOOR"); },
         FillPending,
         black,
         {},
         {"start 1 se/DOOR.ogg loop -1008"}},
    };
    Compile(u8"あ\n");
    for (const Case& c : cases) {
        // Without this reset a case would also restore what the cases before it recorded.
        for (SceneEntry* e : {&SceneDisplay, &SceneChl, &SceneBgm, &SceneSe1, &SceneSe2}) *e = SceneEntry{};
        c.scene();
        heard.clear();
        // The look refers to c, so it may only be called during this pass; the next pass puts its
        // own in its place.
        AtMessage([&] {
            EXPECT_EQ(TransitionBits, c.bits) << c.what;
            EXPECT_EQ(Pixel(ScreenSurface, 0, 0), c.screen) << c.what;
            for (const auto& [at, color] : c.back) EXPECT_EQ(Pixel(BackSurface, at.x, at.y), color) << c.what;
            EXPECT_EQ(SoundLines(), c.sounds) << c.what;
        });
        EXPECT_EQ(Run(), 0) << c.what;
        ExpectNoScreen();
        for (int channel = 0; channel < kChannelCount; ++channel)
            EXPECT_EQ(IsChannelPlaying(channel), 0) << c.what << ": the run stops every channel";
    }
}

// Whatever ends the run, the end state is the same: no child under the root, null screen globals
// and a silent music channel. The first two cases fail on the recorded scene, the others on a
// command after .WAV has named the music.
TEST_F(ScriptHostTest, EveryWayOutTearsTheScreenDownAndStopsTheSound) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char8_t* script;
        std::string error;  // a part of the message
    };
    const Case cases[] = {
        {"a missing picture of the recorded scene", [] { SetEntry(SceneDisplay, SceneBackground, "XYZ0000"); },
         u8"あ\n", "file not found 'XYZ0000'"},
        {"a damaged code in the recorded scene", [] { SetEntry(SceneChl, SceneOn, "A01"); }, u8"あ\n", "A01"},
        {"a missing picture of a command", [] {}, u8".WAV THEME\n.GRP ABC0100\n", "file not found 'ABC0100'"},
        {"a script error", [] {}, u8".WAV THEME\n.JMP NOWHERE\n", "[NOWHERE]"},
        {"the orderly quit during a flash", [this] { onFrame = [](int) { ORVELLA_THROW_QUIT(); }; },
         u8".WAV THEME\n.FLS 2\n", "Quit"},
    };
    for (const Case& c : cases) {
        for (SceneEntry* e : {&SceneDisplay, &SceneChl, &SceneBgm, &SceneSe1, &SceneSe2}) *e = SceneEntry{};
        // The hook of the quit case throws in whichever frame comes, so it must not reach another
        // case. It is cleared after the loop too, before teardown.
        onFrame = nullptr;
        heard.clear();
        c.arrange();
        host = MakeHost();
        Compile(c.script);
        const std::string message = RunFailure();
        EXPECT_NE(message.find(c.error), std::string::npos) << c.what << ": " << message;
        EXPECT_EQ(RootChildren(), 0) << c.what;
        EXPECT_TRUE(RootObject->View().Children().empty()) << c.what;
        ExpectNoScreen();
        EXPECT_EQ(IsChannelPlaying(kMusicChannel), 0) << c.what;
    }
    onFrame = nullptr;
}

// A request is placed in one numbered frame and Run turns it into its result: a return to the
// title gives 1, a load with slot 4 pending gives 6. A step back during the script still ends in
// 0, and once the screen is down neither it nor a relayout changes the result.
TEST_F(ScriptHostTest, RequestsBecomeTheResultAlsoInTheFrameAfterTheTeardown) {
    struct Case {
        const char* what;
        const char* script;
        int frame;  // of the request
        int kind;
        int expected;
    };
    // An empty script has one frame: the one after the teardown. A flash of
    // one waits 100 ms, seven frames, before it.
    const Case cases[] = {
        {"the end", "\n", 0, 0, 0},
        {"back to the title while running", ".FLS 1\n", 2, ReturnToTitle, 1},
        {"a load while running", ".FLS 1\n", 2, LoadPendingSlot, 6},
        {"a step back while running starts again", ".FLS 1\n", 2, StepBack, 0},
        {"back to the title after the teardown", "\n", 1, ReturnToTitle, 1},
        {"a load after the teardown", "\n", 1, LoadPendingSlot, 6},
        {"a step back after the teardown is dropped", "\n", 1, StepBack, 0},
        {"a relayout after the teardown is dropped", "\n", 1, Relayout, 0},
    };
    for (const Case& c : cases) {
        host = MakeHost();
        Compile(reinterpret_cast<const char8_t*>(c.script));
        SetPendingLoadSlot(4);
        // The request's frame number counts from the start of this case, so the counter goes back
        // to 0 first.
        frames = 0;
        requests.clear();
        // Frames count from 1, which leaves 0 free to mean no request.
        if (c.frame) requests[c.frame] = c.kind;
        EXPECT_EQ(Run(), c.expected) << c.what;
        ExpectNoScreen();
    }
    EXPECT_EQ(GetPendingLoadSlot(), 4);
}

TEST_F(ScriptHostTest, NotifyClosesTheWindowAtOnceOrLoadsAText) {
    Compile(u8"あ\n");
    // Neither of the answers 0 and 1, so a look that never ran is noticed after Run.
    intptr_t closed = -1;
    AtMessage([&] {
        PlayBgmOrVoice(kMusicChannel, "THEME", 0);
        GameWindow->Show();
        // The fade is set so that the unchanged frame count proves that closing did not play it;
        // the setting itself has to survive.
        GameWindow->effect = WindowEffectFade;
        const int before = frames;
        closed = host->Notify(kNotifyCloseWindow, nullptr);
        EXPECT_EQ(frames, before) << "no effect runs";
        EXPECT_FALSE(GameWindow->IsShown());
        EXPECT_EQ(GameWindow->effect, WindowEffectFade);
        EXPECT_EQ(IsChannelPlaying(kMusicChannel), 0);
        EXPECT_EQ(PlayingSoundNames[kMusicChannel], "");
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(host->Notify(0x5002, nullptr), 0);
    // The lookup ignores case, MAIN.TXT finding main.txt. The text's address comes back as an
    // integer, and the caller owns the memory and releases it with free.
    char* text = reinterpret_cast<char*>(host->Notify(kNotifyLoadScriptText, const_cast<char*>("MAIN.TXT")));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, ".DOF\r\n");
    std::free(text);
    EXPECT_EQ(host->Notify(kNotifyCloseWindow, nullptr), 1) << "without a window only the sound stops";
}

TEST_F(ScriptHostTest, ScriptTextsComeFromTheScriptSource) {
    ArchiveBuffer text = LoadScriptText("main.txt");
    EXPECT_STREQ(reinterpret_cast<const char*>(text.get()), ".DOF\r\n");
    try {
        LoadScriptText("missing.txt");
        ADD_FAILURE() << "no error";
    } catch (const ExceptionHandle& e) {
        EXPECT_STREQ(e.Message, "Script: file not found 'missing.txt'");
    }
}

// A flag matches only as a whole, so ROUTE does not find ROUTE_A. A null name counts as not found.
TEST_F(ScriptHostTest, SceneFlagsAreFoundWithoutCase) {
    host->sceneFlags = {"OPENING", "ROUTE_A"};
    EXPECT_EQ(host->HasSceneFlag("opening"), 1);
    EXPECT_EQ(host->HasSceneFlag("Route_A"), 1);
    EXPECT_EQ(host->HasSceneFlag("ROUTE"), 0);
    EXPECT_EQ(host->HasSceneFlag(nullptr), 0);
    host->ClearSceneFlags();
    EXPECT_EQ(host->HasSceneFlag("OPENING"), 0);
}

TEST_F(ScriptHostTest, TheTintFollowsTheSettingsAndNeedsAWindow) {
    ApplyTextWindowColor(Settings);  // no window: nothing happens
    Compile(u8"あ\n");
    AtMessage([&] {
        // A copy, so that the fixture's own Settings keep their colour.
        GameSettings s = Settings;
        // The bytes are red, green, blue and opacity: FF 00 80 becomes the pixel 0xFFFF0080, while
        // 40 becomes the sprite's opacity and leaves the pixel opaque.
        const uint8_t color[4] = {0xFF, 0x00, 0x80, 0x40};
        std::memcpy(s.BaseColor, color, sizeof color);
        ApplyTextWindowColor(s);
        EXPECT_EQ(GameWindow->frame->Canvas().Buffer().Pixel32(799, 199), 0xFFFF0080u);
        EXPECT_EQ(GameWindow->frame->Sprite().Params().opacity, 0x40);
    });
    EXPECT_EQ(Run(), 0);
}

}  // namespace
