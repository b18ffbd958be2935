/*
 * Executes script nodes: Execute picks a handler by command type, and the handler returns the node
 * to run next. Picture commands record a scene entry, compose on BackSurface and set a bit in
 * TransitionBits for a later transition, while plain fills and flashes are shown at once. Music
 * and effect commands start or stop a channel and keep its scene entry in step, so that a new run
 * can rebuild picture and sound from the entries. The ending commands leave by exception instead
 * of returning a node.
 */
#include "script/GuiScriptState.h"

#include <cstring>
#include <string>

#include "draw/display/CanvasObject.h"
#include "draw/display/LayerObject.h"
#include "draw/display/PictureObject.h"
#include "draw/display/RootWindowObject.h"
#include "draw/surface/DibSurface.h"
#include "foundation/Cp932.h"
#include "foundation/FrameStep.h"
#include "foundation/ScriptException.h"
#include "foundation/Waits.h"
#include "main/state/GameSettings.h"
#include "main/state/ShellState.h"
#include "script/GameCommandSeams.h"
#include "script/GameMessageWindow.h"
#include "script/GameScreen.h"
#include "script/GuiScriptStateGroup.h"
#include "script/MessageCommands.h"
#include "script/PicturesByName.h"
#include "script/SceneEntry.h"
#include "script/Selections.h"
#include "script/SmallScreens.h"
#include "script/SoundsByName.h"
#include "script/Transitions.h"
#include "textscript/ScriptError.h"
#include "textscript/ScriptVariable.h"

namespace {

constexpr uint32_t kFlashPhaseMs = 100;
constexpr uint32_t kEndingWaitMs = 3000;
constexpr int32_t kEndingFadeStep = 5;

// Counts bytes, so a two-byte CP932 character counts as two. The handlers call this before they
// change a scene entry, so a bad code leaves the recorded scene as it was.
void RequireCode(const char* code, int line) {
    if (std::strlen(code) != kPictureCodeLength)
        throw TextScript::ScriptError2(line, "画像名は７文字で指定してください。[%s]", code);
}

// Reads kPicturePrefixLength bytes without looking at the length, so the code must have passed
// RequireCode first.
void RecordPrefix(const char* code) {
    if (!SeenCgPrefixes) return;
    const std::string prefix(code, kPicturePrefixLength);
    for (const std::string& seen : *SeenCgPrefixes)
        if (cp932::EqualsNoCase(seen, prefix)) return;
    SeenCgPrefixes->push_back(prefix);
}

// BLACK and WHITE are tested before the length check, which they would fail. Both branches switch
// the CHL entry off, because a new background or fill replaces the whole picture.
ScriptState* Grp(GuiScriptState& node) {
    const char* code = ArgOrEmpty(node, 0);
    const bool black = cp932::EqualsNoCase(code, "BLACK");
    if (black || cp932::EqualsNoCase(code, "WHITE")) {
        // A fade takes time, so it is left out when graphics are set to fast or the reader is
        // skipping.
        if (Settings.DisplaySpeed != kDisplaySpeedFast && SkipState == SkipOff) {
            if (black)
                FadeToBlack();
            else
                FadeToWhite();
        } else {
            BackSurface->Fill(nullptr, black ? kOpaqueBlack : kOpaqueWhite);
            RefreshScreenNow();
            TransitionBits |= FillPending;
        }
        SceneDisplay.kind = black ? SceneBlack : SceneWhite;
        SceneChl.kind = SceneOff;
        return node.Next();
    }
    RequireCode(code, node.line);
    SetSceneEntry(SceneDisplay, SceneBackground, code);
    SceneChl.kind = SceneOff;
    RecordPrefix(code);
    ComposeBackground(code);
    TransitionBits |= BackgroundChanged;
    return node.Next();
}

// CHR takes the place of the display entry and drops CHL; CHL has an entry of its own beside it.
// After GRP A and CHL B both entries are on; a CHR C then leaves SceneDisplay at C and SceneChl
// off.
ScriptState* Character(GuiScriptState& node) {
    const char* code = ArgOrEmpty(node, 0);
    RequireCode(code, node.line);
    if (node.type == ScriptCommand::CHR) {
        SetSceneEntry(SceneDisplay, SceneCharacter, code);
        SceneChl.kind = SceneOff;
    } else {
        SetSceneEntry(SceneChl, SceneOn, code);
    }
    ComposeCharacter(code, node.type);
    TransitionBits |= BackgroundChanged;
    return node.Next();
}

bool IsStop(const char* name) {
    return name == kStopSoundName;
}

ScriptState* Music(GuiScriptState& node) {
    const char* name = ArgOrEmpty(node, 0);
    if (IsStop(name)) {
        StopChannel(kMusicChannel);
        SceneBgm.kind = SceneOff;
        return node.Next();
    }
    RequireSceneName(name, node.line);
    PlayBgmOrVoice(kMusicChannel, name, 0);
    // Recorded last, so that when the name check or the start throws, the entry still holds the
    // earlier music.
    SetSceneEntry(SceneBgm, SceneOn, name);
    return node.Next();
}

ScriptState* Voice(GuiScriptState& node) {
    // A message beside a voice plays the voice itself, before its text.
    if (!IsCommand(node.Next(), ScriptCommand::MESSAGE) && !IsCommand(node.Prev(), ScriptCommand::MESSAGE))
        PlayVoiceNode(node);
    return node.Next();
}

// Once and Loop both start the channel, but they are recorded differently, since RestoreScene
// restarts looping effects only.
enum class EffectAction { Once, Loop, Stop };
struct EffectCommand {
    uint8_t type;
    int channel;
    EffectAction action;
    SceneEntry* entry;
};
// A row's channel and entry must belong together: RestoreScene restarts SceneSe1 on effect channel
// 1 and SceneSe2 on effect channel 2.
const EffectCommand kEffectCommands[] = {
    {ScriptCommand::S1A, kEffectChannel1, EffectAction::Once, &SceneSe1},
    {ScriptCommand::S1B, kEffectChannel1, EffectAction::Loop, &SceneSe1},
    {ScriptCommand::S1M, kEffectChannel1, EffectAction::Stop, &SceneSe1},
    {ScriptCommand::S2A, kEffectChannel2, EffectAction::Once, &SceneSe2},
    {ScriptCommand::S2B, kEffectChannel2, EffectAction::Loop, &SceneSe2},
    {ScriptCommand::S2M, kEffectChannel2, EffectAction::Stop, &SceneSe2},
};

ScriptState* SoundEffect(GuiScriptState& node) {
    for (const EffectCommand& c : kEffectCommands) {
        if (c.type != node.type) continue;
        if (c.action == EffectAction::Stop) {
            StopChannel(c.channel);
            c.entry->kind = EffectOff;
            break;
        }
        const char* name = ArgOrEmpty(node, 0);
        RequireSceneName(name, node.line);
        const bool loop = c.action == EffectAction::Loop;
        PlaySe(c.channel, name, loop ? 1 : 0);
        SetSceneEntry(*c.entry, loop ? EffectLooping : EffectOnce, name);
        break;
    }
    return node.Next();
}

// A count of 3 gives white, gap, white, gap, white at 100 ms each, 500 ms in all. A count of 0 or
// less skips the loop but still leaves the screen white.
ScriptState* Flash(GuiScriptState& node) {
    const int32_t count = GetVariableValue(ArgOrEmpty(node, 0), 0);
    // The owner removes the canvas even when a wait ends by exception, so no white sheet stays
    // behind on RootObject.
    NodeOwner<CanvasObject> flash(new CanvasObject(kScreenWidth, kScreenHeight));
    flash->Hide();
    flash->Canvas().Fill(nullptr, kOpaqueWhite);
    RootObject->AddChild(flash.get());
    for (int32_t i = 0; i < count; ++i) {
        flash->Show();
        WaitTime(kFlashPhaseMs, 0);
        // The last flash is not hidden: its white stays up until the white BackSurface has been
        // shown behind it.
        if (i + 1 < count) {
            flash->Hide();
            WaitTime(kFlashPhaseMs, 0);
        }
    }
    TransitionBits |= FillPending;
    BackSurface->Fill(nullptr, kOpaqueWhite);
    BaseSprite->Sprite().SetDrawParams(nullptr, 0);
    ShowBackSurface();
    // Goes only after ShowBackSurface; removed earlier, it could uncover the old picture for a
    // frame.
    flash.reset();
    FrameStep();
    return node.Next();
}

ScriptState* SceneFlag(GuiScriptState& node) {
    const char* flag = ArgOrEmpty(node, 0);
    GuiScriptStateGroup* host = node.Host();
    // HasSceneFlag ignores ASCII case, so a name spelled in another case is not added twice. A
    // node outside a host records nothing.
    if (host && !host->HasSceneFlag(flag)) host->sceneFlags.push_back(cp932::ToUpper(flag));
    return node.Next();
}

// END, END1, END2: a black curtain over everything, the window gone, three
// seconds that no input shortens, then (with the show) the ending pictures,
// and back to the title. The curtain goes on every way out: a step back
// plays the page again on this screen.
[[noreturn]] void Ending(bool slideshow) {
    NodeOwner<CanvasObject> curtain(new CanvasObject(kScreenWidth, kScreenHeight));
    curtain->Canvas().Fill(nullptr, kOpaqueBlack);
    DrawParams params;
    params.flags = DrawOpacity;
    // Transparent before it joins the level, so that the curtain cannot appear at full black ahead
    // of the fade.
    params.opacity = 0;
    curtain->Sprite().SetDrawParams(&params, 1);
    DisplayLevels[kTopLevel]->AddChild(curtain.get());
    // Runs 0, 5, 10 up to 255, which is 52 frames. The step has to divide 255, or the loop would
    // end short of full black.
    for (int32_t opacity = 0; opacity <= kFullOpacity; opacity += kEndingFadeStep) {
        params.opacity = opacity;
        curtain->Sprite().SetDrawParams(&params, 1);
        FrameStep();
    }
    // Hidden only once the curtain is opaque, so the window is not seen to vanish.
    if (GameWindow) GameWindow->Hide();
    MessageShown = 0;
    FrameStep();
    WaitTime(kEndingWaitMs, 0);
    if (slideshow) RunEndingSlideshow();
    throw ScriptException{ReturnToTitle};
}

}  // namespace

// Writes no scene entry, so a voice is not started again when a run restores its scene.
void PlayVoiceNode(const ScriptState& voi) {
    const char* name = ArgOrEmpty(voi, 0);
    if (IsStop(name))
        StopChannel(kVoiceChannel);
    else
        PlayBgmOrVoice(kVoiceChannel, name, 0);
}

// Spares the handlers a null test: a missing picture code, for example, reaches RequireCode as
// length 0 and is reported as a script error.
const char* ArgOrEmpty(const ScriptState& node, int index) {
    const char* text = node.ArgText(index);
    return text ? text : "";
}

bool IsCommand(const ScriptState* node, uint8_t type) {
    return node && node->type == type;
}

// The unchecked cast relies on these nodes being made by GuiScriptStateGroup::NewState. A null
// group stays null.
GuiScriptStateGroup* GuiScriptState::Host() const {
    return static_cast<GuiScriptStateGroup*>(Group());
}

ScriptState* GuiScriptState::Execute() {
    switch (type) {
        case ScriptCommand::MESSAGE:
            return MessageCommand(*this);
        case ScriptCommand::GRP:
            return Grp(*this);
        case ScriptCommand::CHR:
        case ScriptCommand::CHL:
            return Character(*this);
        case ScriptCommand::WAV:
            return Music(*this);
        case ScriptCommand::VOI:
            return Voice(*this);
        case ScriptCommand::SEL:
            return SelectCommand(*this);
        case ScriptCommand::SFS:
            return SceneFlag(*this);
        case ScriptCommand::TOF:
            return WindowOffCommand(*this);
        case ScriptCommand::SSL:
            return RouteScreenCommand(*this);
        case ScriptCommand::END:
        case ScriptCommand::END2:
            // Ending never returns, so control does not fall through into the END1 case.
            Ending(true);
        case ScriptCommand::END1:
            Ending(false);
        case ScriptCommand::SED:
            return SceneEndCommand(*this);
        case ScriptCommand::PAGE:
            return PageCommand(*this);
        case ScriptCommand::FLS:
            return Flash(*this);
        case ScriptCommand::S1A:
        case ScriptCommand::S1B:
        case ScriptCommand::S1M:
        case ScriptCommand::S2A:
        case ScriptCommand::S2B:
        case ScriptCommand::S2M:
            return SoundEffect(*this);
        default:
            return ScriptState::Execute();
    }
}
