/*
 * Runs the compiled scenario on a screen that lives for one run. Run resets the reader state,
 * builds layers, surfaces and window, restores the recorded picture and sounds, and then hands
 * over to ScriptStateGroup::Run. A guard object undoes the screen both at the normal end and when
 * an exception passes through. The way the run ended is turned into one number for the caller.
 * Beside this, the host answers notifications, loads script text, keeps the scene flags and
 * colours the window frame.
 */
#include "script/GuiScriptStateGroup.h"

#include "draw/display/DisplaySprite.h"
#include "draw/display/LayerObject.h"
#include "draw/display/PictureObject.h"
#include "draw/display/RootWindowObject.h"
#include "draw/surface/DibSurface.h"
#include "foundation/Cp932.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/FrameStep.h"
#include "foundation/ScriptException.h"
#include "main/state/DataSources.h"
#include "main/state/GameSettings.h"
#include "main/state/ShellState.h"
#include "script/GameMessageWindow.h"
#include "script/GameScreen.h"
#include "script/GuiScriptState.h"
#include "script/PicturesByName.h"
#include "script/SceneEntry.h"
#include "script/SoundsByName.h"
#include "script/Transitions.h"
#include "textscript/LocateResource.h"

GuiScriptStateGroup* CurrentScriptHost = nullptr;
int32_t ResumePage = -1;
int32_t PendingLoadSlot = 0;
std::vector<std::string>* SeenCgPrefixes = nullptr;

void SetPendingLoadSlot(int32_t slot) {
    PendingLoadSlot = slot;
}

int32_t GetPendingLoadSlot() {
    return PendingLoadSlot;
}

// Load results start at 2 to stay clear of 0 (ended) and 1 (title): slot index 0 gives 2, index 4
// gives 6, and the caller subtracts 2 to get the slot back.
std::optional<int> ResultOfRunRequest(int kind) {
    switch (kind) {
        case ReturnToTitle:
            return 1;
        case LoadPendingSlot:
            return PendingLoadSlot + 2;
        default:
            return std::nullopt;
    }
}

namespace {

// The message window: 800 x 200 at y 400 with a 736 x 140 text area.
constexpr int32_t kWindowWidth = 800;
constexpr int32_t kWindowHeight = 200;
// Must equal kWindowScreenY in GameMessageWindow.cpp, or the side buttons' hit rectangles would
// miss the drawn buttons.
constexpr int32_t kWindowY = 400;
// Margins around the text: 800 - 24 - 40 leaves 736 across, and 200 - 44 - 16 leaves 140 down.
constexpr int32_t kTextLeft = 24;
constexpr int32_t kTextRight = 40;
constexpr int32_t kTextTop = 44;
constexpr int32_t kTextBottom = 16;
constexpr int32_t kFontSize = 32;
constexpr int32_t kLineSpacing = 3;
constexpr int32_t kTextSpeed = 10;  // ms per character

// The part of SystemPicture that the frame's tint is taken from.
constexpr RECT kFrameSource{0, 40, 800, 240};

// What a run's result is for the run loop's code r.
int ResultOf(int r) {
    // The optionals can be dereferenced unchecked because ResultOfRunRequest has a value for both
    // kinds passed here.
    switch (r) {
        case RunReturnToTitle:
            return *ResultOfRunRequest(ReturnToTitle);
        case RunLoadSlot:
            return *ResultOfRunRequest(LoadPendingSlot);
        default:
            return 0;
    }
}

// The pointer is cleared before Destroy, so code that runs during the destruction finds null and
// not a dying node.
template <class T>
void DestroyNodeAndClear(T*& node) {
    if (T* n = node) {
        node = nullptr;
        n->Destroy();
    }
}

// Deleting null does nothing, so this also suits a screen that was only partly built.
template <class T>
void DeleteAndClear(T*& object) {
    delete object;
    object = nullptr;
}

// Needs OverlayLayer to exist already, since the sprite hangs on its node. The caller owns the
// sprite and must delete it before that layer is destroyed.
SurfaceSprite* MakeScreenSprite(uint32_t argb) {
    auto* sprite = new SurfaceSprite(&OverlayLayer->Node(), 32);
    sprite->Create(kScreenWidth, kScreenHeight);
    sprite->FillRect(0, 0, kScreenWidth, kScreenHeight, argb);
    sprite->SetVisible(0);
    return sprite;
}

// Steps 2 to 7 of a run: the levels, the surfaces, the screens and the window.
void BuildScreen() {
    if (!RootObject) ORVELLA_THROW("シナリオを表示する画面がありません。");
    LevelGroup = new LayerObject;
    RootObject->AddChild(LevelGroup);
    for (LayerObject*& level : DisplayLevels) {
        level = new LayerObject;
        LevelGroup->AddChild(level);
    }
    OverlayLayer = new LayerObject;
    RootObject->AddChild(OverlayLayer);

    BaseSprite = new PictureObject(nullptr, nullptr);
    DisplayLevels[0]->AddChild(BaseSprite);
    // From here the global owns the surface. If making BackSurface throws, the guard in Run still
    // frees this one.
    ScreenSurface = NewScreenSurface().release();
    BaseSprite->Sprite().SetSurface(ScreenSurface, nullptr);
    BackSurface = NewScreenSurface().release();
    // Both surfaces are plain black at this point, which counts as a fill.
    TransitionBits = FillPending;

    BlackScreen = MakeScreenSprite(kOpaqueBlack);
    WhiteScreen = MakeScreenSprite(kOpaqueWhite);

    GameWindow = new GameMessageWindow(kWindowWidth, kWindowHeight, kTextLeft, kTextRight, kTextTop, kTextBottom);
    GameWindow->SetPosition(0, static_cast<float>(kWindowY));
    GameWindow->text->SetFont(kFontSize, kLineSpacing, Settings.FontName);
    GameWindow->Hide();
    GameWindow->textSpeed = kTextSpeed;
    DisplayLevels[kTopLevel]->AddChild(GameWindow);
}

// Step 14: everything BuildScreen made, in an order in which nothing is left
// pointing at what went before it; whatever was made so far, on any way out.
void TearDownScreen() {
    DestroyNodeAndClear(GameWindow);
    DeleteAndClear(BlackScreen);
    DeleteAndClear(WhiteScreen);
    DeleteAndClear(BackSurface);
    // BaseSprite still refers to ScreenSurface, so it is detached before the surface is deleted.
    if (BaseSprite) BaseSprite->Sprite().SetSurface(nullptr, nullptr);
    DeleteAndClear(ScreenSurface);
    DestroyNodeAndClear(BaseSprite);
    DestroyNodeAndClear(OverlayLayer);
    // The levels go with their group, and whatever the commands left on them.
    DestroyNodeAndClear(LevelGroup);
    // Only the pointers are left to clear; destroying the levels here would free them a second
    // time.
    for (LayerObject*& level : DisplayLevels) level = nullptr;
}

void StopAllChannels() {
    for (int channel = 0; channel < kChannelCount; ++channel) StopChannel(channel);
}

// Tears the screen down when the run leaves early; Now() does it at the
// normal end.
class ScreenTeardown {
public:
    ScreenTeardown() = default;
    ~ScreenTeardown() {
        if (!armed_) return;
        TearDownScreen();
        // An error is on its way out already; stopping the sounds must not
        // raise a second one.
        try {
            StopAllChannels();
        } catch (...) {
        }
    }
    ScreenTeardown(const ScreenTeardown&) = delete;
    ScreenTeardown& operator=(const ScreenTeardown&) = delete;

    void Now() {
        // Disarmed first, so that if stopping a channel throws, the destructor does not repeat the
        // teardown.
        armed_ = false;
        TearDownScreen();
        StopAllChannels();
    }

private:
    bool armed_ = true;
};

// A plain fill of the scene, shown at once.
void RestoreFill(uint32_t argb) {
    TransitionBits |= FillPending;
    BackSurface->Fill(nullptr, argb);
    ShowBackSurface();
}

// Steps 9 to 12: the sounds and the picture the scene entries record.
void RestoreScene() {
    if (SceneBgm.kind != SceneOff) PlayBgmOrVoice(kMusicChannel, std::string(SceneBgm.Name()).c_str(), 1);
    // A one-shot effect is recorded as EffectOnce and stays silent here; otherwise it would sound
    // again at each restore.
    if (SceneSe1.kind == EffectLooping) PlaySe(kEffectChannel1, std::string(SceneSe1.Name()).c_str(), 1);
    if (SceneSe2.kind == EffectLooping) PlaySe(kEffectChannel2, std::string(SceneSe2.Name()).c_str(), 1);
    const std::string display(SceneDisplay.Name());
    switch (SceneDisplay.kind) {
        case SceneBlack:
            RestoreFill(kOpaqueBlack);
            break;
        case SceneWhite:
            RestoreFill(kOpaqueWhite);
            break;
        case SceneBackground:
            // The picture is only composed here; the bit leaves showing it to the next transition.
            TransitionBits |= BackgroundChanged;
            ComposeBackground(display.c_str());
            break;
        case SceneCharacter:
            TransitionBits |= BackgroundChanged;
            ComposeCharacter(display.c_str(), ScriptCommand::CHR);
            break;
        default:
            break;
    }
    // Follows the display entry because GRP and CHR switch this one off: a CHL that is still on
    // was performed after them.
    if (SceneChl.kind != SceneOff) {
        TransitionBits |= BackgroundChanged;
        ComposeCharacter(std::string(SceneChl.Name()).c_str(), ScriptCommand::CHL);
    }
}

}  // namespace

GuiScriptStateGroup::GuiScriptStateGroup() = default;

GuiScriptStateGroup::~GuiScriptStateGroup() = default;

ScriptState* GuiScriptStateGroup::NewState() {
    return MakeState<GuiScriptState>();
}

int GuiScriptStateGroup::Run(int page) {
    // Reset before anything is built, so that skipping, auto mode or a jump asked for in an
    // earlier run does not carry over.
    SkipState = SkipOff;
    AutoMode = 0;
    MessageShown = 0;
    jumpRequested = 0;

    // Stands before BuildScreen, so a throw halfway through building is cleaned up too.
    ScreenTeardown teardown;
    BuildScreen();
    // Has to follow BuildScreen: without a GameWindow it returns and the frame stays untinted.
    ApplyTextWindowColor(Settings);
    RestoreScene();

    int result = ResultOf(ScriptStateGroup::Run(page));

    teardown.Now();
    // The emptied screen is presented; a request made meanwhile is the result.
    try {
        FrameStep();
    } catch (const ScriptException& e) {
        // A step back has no result, so value_or keeps the one the run ended with. A load request
        // for slot index 3 turns it into 5.
        result = ResultOfRunRequest(e.kind).value_or(result);
    }
    return result;
}

intptr_t GuiScriptStateGroup::Notify(int code, void* data) {
    switch (code) {
        case kNotifyCloseWindow:
            if (GameWindow) {
                // The effect is switched off for this one CloseWait, so the window closes at once,
                // and is then put back for later use.
                const int32_t effect = GameWindow->effect;
                GameWindow->effect = WindowEffectNone;
                GameWindow->CloseWait();
                GameWindow->effect = effect;
            }
            for (int channel = 0; channel < kChannelCount; ++channel) {
                StopChannel(channel);
                // Cleared with the channel, so the table does not name a sound that has stopped.
                PlayingSoundNames[channel].clear();
            }
            return 1;
        case kNotifyLoadScriptText:
            // Ownership passes to the caller through the integer. A missing script throws and does
            // not come back as 0.
            return reinterpret_cast<intptr_t>(LoadScriptText(static_cast<const char*>(data)).release());
        default:
            return 0;
    }
}

void GuiScriptStateGroup::ClearSceneFlags() {
    sceneFlags.clear();
}

int GuiScriptStateGroup::HasSceneFlag(const char* name) const {
    const std::string_view wanted = name ? name : "";
    for (const std::string& flag : sceneFlags)
        if (cp932::EqualsNoCase(flag, wanted)) return 1;
    return 0;
}

ArchiveBuffer LoadScriptText(const char* name, uint32_t* outSize) {
    // A null name fails like an unknown one, with an empty name in the message.
    if (name && LocateResource(ScriptSource, name)) return LoadArchiveText(ScriptSource, name, outSize);
    ORVELLA_THROW("Script: file not found '%s'", name ? name : "");
}

void ApplyTextWindowColor(const GameSettings& settings) {
    if (!GameWindow) return;
    const uint8_t* color = settings.BaseColor;
    SurfaceSprite& frame = GameWindow->frame->Canvas();
    // Repainted black every time: the tint writes only the mask's set bits, so bits of the former
    // colour would otherwise remain.
    frame.Fill(nullptr, kOpaqueBlack);
    if (SystemPicture) {
        // Only the chosen colour's bits of the white source are written.
        DrawParams tint;
        tint.flags = DrawChannels;
        // Red 0x20, green 0x40 and blue 0x80 give the mask 0xFF204080; a white source pixel drawn
        // through it onto black becomes exactly that colour.
        tint.channelMask = 0xFF000000u | uint32_t{color[0]} << 16 | uint32_t{color[1]} << 8 | color[2];
        static_cast<DibSurface&>(frame).Draw(nullptr, SystemPicture, &kFrameSource, &tint);
    }
    DrawParams look;
    look.flags = DrawOpacity | DrawSourceAlpha;
    look.opacity = color[3];
    GameWindow->frame->Sprite().SetDrawParams(&look, 1);
}
