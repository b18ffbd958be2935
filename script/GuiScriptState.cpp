#include "script/GuiScriptState.h"

#include <cstring>
#include <string>
#include <unordered_set>

#include "draw/display/CanvasObject.h"
#include "draw/display/LayerObject.h"
#include "draw/display/PictureObject.h"
#include "draw/display/RootWindowObject.h"
#include "draw/surface/DibSurface.h"
#include "foundation/Cp932.h"
#include "foundation/DebugOutput.h"
#include "foundation/FrameStep.h"
#include "foundation/ScriptException.h"
#include "foundation/Waits.h"
#include "main/state/GameSettings.h"
#include "main/state/ShellState.h"
#include "script/GameCommandSeams.h"
#include "script/GameMessageWindow.h"
#include "script/GameScreen.h"
#include "script/GuiScriptStateGroup.h"
#include "script/PicturesByName.h"
#include "script/SceneEntry.h"
#include "script/SoundsByName.h"
#include "script/Transitions.h"
#include "textscript/ScriptError.h"
#include "textscript/ScriptVariable.h"

namespace {

constexpr uint32_t kFlashPhaseMs = 100;
constexpr uint32_t kEndingWaitMs = 3000;
constexpr int32_t kEndingFadeStep = 5;

const char* Arg(const ScriptState& node, int index) {
    const char* text = node.ArgText(index);
    return text ? text : "";
}

bool IsMessage(const ScriptState* node) {
    return node && node->type == ScriptCommand::MESSAGE;
}

// A command this build has no code for yet: said once, then passed over.
ScriptState* RunSeam(const GameCommandSeams::Command& command, const char* name, GuiScriptState& node) {
    if (command) return command(node);
    static std::unordered_set<std::string> told;
    if (told.insert(name).second) DebugPrintf("%s: not built yet\n", name);
    return node.Next();
}

void RequireCode(const char* code, int line) {
    if (std::strlen(code) != kPictureCodeLength)
        throw TextScript::ScriptError2(line, "画像名は７文字で指定してください。[%s]", code);
}

void RecordPrefix(const char* code) {
    if (!SeenCgPrefixes) return;
    const std::string prefix(code, kPicturePrefixLength);
    for (const std::string& seen : *SeenCgPrefixes)
        if (cp932::EqualsNoCase(seen, prefix)) return;
    SeenCgPrefixes->push_back(prefix);
}

ScriptState* Grp(GuiScriptState& node) {
    const char* code = Arg(node, 0);
    const bool black = cp932::EqualsNoCase(code, "BLACK");
    if (black || cp932::EqualsNoCase(code, "WHITE")) {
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

ScriptState* Character(GuiScriptState& node) {
    const char* code = Arg(node, 0);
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

// "00" stops the channel instead of naming a sound.
bool IsStop(const char* name) {
    return std::strcmp(name, "00") == 0;
}

ScriptState* MusicOrVoice(GuiScriptState& node) {
    const bool music = node.type == ScriptCommand::WAV;
    // A message beside a voice plays the voice itself, before its text.
    if (!music && (IsMessage(node.Next()) || IsMessage(node.Prev()))) return node.Next();
    const int channel = music ? kMusicChannel : kVoiceChannel;
    const char* name = Arg(node, 0);
    if (IsStop(name)) {
        StopChannel(channel);
        if (music) SceneBgm.kind = SceneOff;
        return node.Next();
    }
    if (music) RequireSceneName(name, node.line);
    PlayBgmOrVoice(channel, name, 0);
    if (music) SetSceneEntry(SceneBgm, SceneOn, name);
    return node.Next();
}

enum class EffectAction { Once, Loop, Stop };
struct EffectCommand {
    uint8_t type;
    int channel;
    EffectAction action;
    SceneEntry* entry;
};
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
        const char* name = Arg(node, 0);
        RequireSceneName(name, node.line);
        const bool loop = c.action == EffectAction::Loop;
        PlaySe(c.channel, name, loop ? 1 : 0);
        SetSceneEntry(*c.entry, loop ? EffectLooping : EffectOnce, name);
        break;
    }
    return node.Next();
}

ScriptState* Flash(GuiScriptState& node) {
    const int32_t count = GetVariableValue(Arg(node, 0), 0);
    NodeOwner<CanvasObject> flash(new CanvasObject(kScreenWidth, kScreenHeight));
    flash->Hide();
    flash->Canvas().Fill(nullptr, kOpaqueWhite);
    RootObject->AddChild(flash.get());
    for (int32_t i = 0; i < count; ++i) {
        flash->Show();
        WaitTime(kFlashPhaseMs, 0);
        if (i + 1 < count) {
            flash->Hide();
            WaitTime(kFlashPhaseMs, 0);
        }
    }
    TransitionBits |= FillPending;
    BackSurface->Fill(nullptr, kOpaqueWhite);
    BaseSprite->Sprite().SetDrawParams(nullptr, 0);
    ShowBackSurface();
    flash.reset();
    FrameStep();
    return node.Next();
}

ScriptState* SceneFlag(GuiScriptState& node) {
    const char* flag = Arg(node, 0);
    GuiScriptStateGroup* host = node.Host();
    if (host && !host->HasSceneFlag(flag)) host->sceneFlags.push_back(cp932::ToUpper(flag));
    return node.Next();
}

// END, END1, END2: a black curtain over everything, the window gone, three
// seconds that no input shortens, then (with the show) the ending pictures,
// and back to the title.
[[noreturn]] void Ending(bool slideshow) {
    auto* curtain = new CanvasObject(kScreenWidth, kScreenHeight);
    curtain->Canvas().Fill(nullptr, kOpaqueBlack);
    DrawParams params;
    params.flags = DrawOpacity;
    params.opacity = 0;
    curtain->Sprite().SetDrawParams(&params, 1);
    // The level owns it from here; it goes with the levels.
    DisplayLevels[kTopLevel]->AddChild(curtain);
    for (int32_t opacity = 0; opacity <= kFullOpacity; opacity += kEndingFadeStep) {
        params.opacity = opacity;
        curtain->Sprite().SetDrawParams(&params, 1);
        FrameStep();
    }
    if (GameWindow) GameWindow->Hide();
    MessageShown = 0;
    FrameStep();
    WaitTime(kEndingWaitMs, 0);
    if (slideshow) RunEndingSlideshow();
    throw ScriptException{ReturnToTitle};
}

}  // namespace

GuiScriptStateGroup* GuiScriptState::Host() const {
    return static_cast<GuiScriptStateGroup*>(Group());
}

ScriptState* GuiScriptState::Execute() {
    GameCommandSeams& seams = GetGameCommandSeams();
    switch (type) {
        case ScriptCommand::MESSAGE:
            return RunSeam(seams.MESSAGE, "MESSAGE", *this);
        case ScriptCommand::GRP:
            return Grp(*this);
        case ScriptCommand::CHR:
        case ScriptCommand::CHL:
            return Character(*this);
        case ScriptCommand::WAV:
        case ScriptCommand::VOI:
            return MusicOrVoice(*this);
        case ScriptCommand::SEL:
            return RunSeam(seams.SEL, "SEL", *this);
        case ScriptCommand::SFS:
            return SceneFlag(*this);
        case ScriptCommand::TOF:
            return RunSeam(seams.TOF, "TOF", *this);
        case ScriptCommand::SSL:
            return RunSeam(seams.SSL, "SSL", *this);
        case ScriptCommand::END:
        case ScriptCommand::END2:
            Ending(true);
        case ScriptCommand::END1:
            Ending(false);
        case ScriptCommand::SED:
            return RunSeam(seams.SED, "SED", *this);
        case ScriptCommand::PAGE:
            return RunSeam(seams.PAGE, "PAGE", *this);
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
