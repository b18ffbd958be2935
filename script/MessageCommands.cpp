#include "script/MessageCommands.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "draw/display/PictureObject.h"
#include "draw/text/TextLayer.h"
#include "draw/text/TextRecord.h"
#include "foundation/ACT.h"
#include "foundation/Cp932.h"
#include "foundation/DebugOutput.h"
#include "foundation/FrameStep.h"
#include "foundation/HoverTracker.h"
#include "foundation/InputState.h"
#include "foundation/ScriptException.h"
#include "foundation/Waits.h"
#include "host/MessageBoxHost.h"
#include "main/state/GameSettings.h"
#include "main/state/MenuCommand.h"
#include "main/state/ShellState.h"
#include "scene/SceneNode.h"
#include "script/GameMessageWindow.h"
#include "script/GameScreen.h"
#include "script/GuiScriptState.h"
#include "script/GuiScriptStateGroup.h"
#include "script/HistoryList.h"
#include "script/HistoryViewer.h"
#include "script/MessageSpeed.h"
#include "script/SaveFile.h"
#include "script/ScenarioDriver.h"
#include "script/SmallScreens.h"
#include "script/SoundsByName.h"
#include "script/SystemData.h"
#include "script/Transitions.h"
#include "textscript/ScriptError.h"
#include "textscript/ScriptVariable.h"

namespace {

// The page mark: the system picture's 24 x 24 square at (752, 408), at the
// window's (752, 160), blinking 200 ms on and 200 ms off.
constexpr RECT kPageMarkSource{752, 408, 776, 432};
constexpr float kPageMarkX = 752;
constexpr float kPageMarkY = 160;
constexpr uint32_t kPageMarkBlinkMs = 200;

// How long skip mode and key skip rest at a page break, and auto mode when
// the text layer has no auto-advance delay.
constexpr uint32_t kSkipPageDelayMs = 100;
constexpr uint32_t kDefaultAutoDelayMs = 100;

constexpr uint32_t kShiftHeld = InputBit::LeftShift | InputBit::RightShift;
constexpr uint32_t kHideWindowPress = InputBit::MouseRight | InputBit::Cancel;
constexpr uint32_t kEndWaitPress = InputBit::MouseLeft | InputBit::Ok;

constexpr const char* kSavedNotice = "セーブしました";
constexpr uint32_t kSavedNoticeMs = 2000;
constexpr const char* kQuickLoadQuestion = "ロードしてもよろしいですか？";
constexpr const char* kQuickLoadCaption = "ロード";

// The voices a message plays before its text: the VOI node just before it,
// then the one just after it, unless another message follows that one (a
// voice between two messages is the second's).
const ScriptState* VoiceBefore(const ScriptState& message) {
    return IsCommand(message.Prev(), ScriptCommand::VOI) ? message.Prev() : nullptr;
}
const ScriptState* VoiceAfter(const ScriptState& message) {
    const ScriptState* next = message.Next();
    return IsCommand(next, ScriptCommand::VOI) && !IsCommand(next->Next(), ScriptCommand::MESSAGE) ? next : nullptr;
}

// An opening or closing effect of the window, a frame at a time; the task
// goes back to its pool on every way out.
void RunWindowEffect(ACT* effect) {
    ActPtr task(effect);
    while (task->result != ACT::kFinished) {
        task->Update();
        FrameStep();
    }
}

std::string FontName() {
    return std::string(Settings.FontName, strnlen(Settings.FontName, sizeof Settings.FontName));
}

// The text layer takes the settings' font at its present size and spacing.
void TakeNewFont(TextLayer& layer) {
    TextFontMetrics metrics{};
    layer.GetFontMetrics(&metrics);
    layer.SetFont(metrics.advance, metrics.lineHeight - metrics.advance, FontName().c_str());
    SettingsChanged &= ~SettingsChangedFontName;
}

void ClearText(TextLayer& layer) {
    layer.Clear(0);
    layer.SetCursor(0, 0);
}

void ShowNode(SceneNode& node, bool shown) {
    if (shown)
        node.Show();
    else
        node.Hide();
}

// With TextSkip1 the skip button is not offered before a page never read.
bool SkipOffered(const ScriptState& node) {
    return !(Settings.TextSkip1 && !IsPageRead(node.page));
}

// Step 4 of a page break: whether the reader is waited for, ending skip or
// auto mode where the reader takes over.
bool ReaderIsWaitedFor(const ScriptState& node) {
    if (SkipState != SkipOff) {
        if (!SkipOffered(node)) {
            SkipState = SkipOff;
            return true;
        }
        if (SkipState == SkipByButton) {
            // A new press, or the skip keys held, hand the page back to the reader.
            if (WaitTime(kSkipPageDelayMs, WaitOnClick | WaitOnHold) != 0) {
                SkipState = SkipOff;
                return true;
            }
            return false;
        }
        FrameStep();
        if (!(InputState.Held & kShiftHeld)) {
            SkipState = SkipOff;
            return true;
        }
        WaitTime(kSkipPageDelayMs, 0);
        return false;
    }
    if (AutoMode) {
        while (IsChannelPlaying(kVoiceChannel)) {
            FrameStep();
            if (InputState.Pressed & InputBit::MouseLeft) {
                AutoMode = 0;
                break;
            }
        }
        const int32_t autoDelay = std::max(GameWindow->text->autoDelay, 0);
        const uint32_t delay = autoDelay != 0 ? 2 * static_cast<uint32_t>(autoDelay) : kDefaultAutoDelayMs;
        if (WaitTime(delay, WaitOnClick | WaitOnHold) & InputBit::MouseLeft) {
            AutoMode = 0;
            return true;
        }
        return false;
    }
    return true;
}

// A load is asked for only when the newest quick save would load.
void AskQuickLoad() {
    if (!AskYesNo(kQuickLoadQuestion)) return;
    const int slot = FindNewestQuickSave();
    if (slot < 0) return;
    std::string error;
    if (!CheckSaveFile(slot + 1, &error)) {
        ShowMessageBox(error.c_str(), kQuickLoadCaption, host::mb::Ok);
        return;
    }
    SetPendingLoadSlot(slot);
    PendingScriptRequest = RequestLoad;
}

// A left click on a side button; true when it ends the wait.
bool PressSideButton(int button) {
    switch (button) {
        case SideButtonHistory:
            GameWindow->Hide();
            RunHistoryViewer();
            GameWindow->Show();
            return false;
        case SideButtonSkip:
            if (!GameWindow->buttons[SideButtonSkip]->IsShown()) return false;
            SkipState = SkipByButton;
            return true;
        case SideButtonAuto:
            AutoMode = 1;
            return true;
        case SideButtonQuickSave:
            if (!ReplayMode && QuickSave()) ShowNotice(kSavedNotice, kSavedNoticeMs);
            return false;
        case SideButtonQuickLoad:
            AskQuickLoad();
            return false;
        default:
            return false;
    }
}

// The newest message shown again at once, in the font just chosen.
void RedrawNewestMessage(GuiScriptState& node, TextLayer& layer) {
    TakeNewFont(layer);
    ClearText(layer);
    if (HistoryList && !HistoryList->empty())
        layer.DrawString(&node, layer.GetColor(), 0, HistoryList->back().text.c_str(), nullptr, 0);
}

// Step 7 of a page break: the page mark blinks and the side buttons answer
// until the reader goes on. A ScriptException ends the wait; it leaves once
// the voice is stopped and the mark is gone.
void WaitForReader(GuiScriptState& node) {
    TextLayer& layer = *GameWindow->text;
    NodeOwner<PictureObject> mark(new PictureObject(SystemPicture, &kPageMarkSource));
    mark->SetPosition(kPageMarkX, kPageMarkY);
    DrawParams look;
    look.flags = DrawSourceAlpha;
    mark->Sprite().SetDrawParams(&look, 1);
    GameWindow->AddChild(mark.get());

    ShowNode(*GameWindow->buttons[SideButtonSkip], SkipOffered(node));
    ShowNode(*GameWindow->buttons[SideButtonQuickSave], !ReplayMode);

    HoverTracker tracker;
    Stopwatch blink;
    blink.Start();
    bool markShown = true;
    int request = -1;
    try {
        for (bool waiting = true; waiting;) {
            FrameStep();
            if (blink.HasElapsed(kPageMarkBlinkMs)) {
                blink.Start();
                markShown = !markShown;
                ShowNode(*mark, markShown);
            }
            if (SettingsChanged & SettingsChangedTextSkip1) {
                ShowNode(*GameWindow->buttons[SideButtonSkip], SkipOffered(node));
                SettingsChanged &= ~SettingsChangedTextSkip1;
            }
            const int button =
                tracker.Update(GameWindow->buttonRects, kSideButtonCount, InputState.CursorX, InputState.CursorY);
            if (tracker.changed) {
                if (tracker.previous >= 0) SetButtonOpacity(tracker.previous, kButtonRestOpacity);
                if (button >= 0) SetButtonOpacity(button, kButtonLitOpacity);
            }
            if ((InputState.Pressed & InputBit::MouseLeft) && button >= 0) {
                waiting = !PressSideButton(button);
            } else if (InputState.Pressed & kHideWindowPress) {
                // The picture alone, until the next click.
                GameWindow->Hide();
                FrameStep();
                WaitClick();
                GameWindow->Show();
            } else if (InputState.Held & kShiftHeld) {
                SkipState = SkipByShift;
                waiting = false;
            } else if (InputState.Pressed & kEndWaitPress) {
                waiting = false;
            } else if (SettingsChanged & SettingsChangedFontName) {
                RedrawNewestMessage(node, layer);
            }
        }
    } catch (const ScriptException& e) {
        request = e.kind;
    }
    // The voice ends when the reader goes on.
    StopChannel(kVoiceChannel);
    FrameStep();
    mark.reset();
    if (request >= 0) throw ScriptException{request};
}

// PAGE, and SED in a scene replay (sceneEnd): the page wait, the snapshot,
// the page made current.
ScriptState* PageBreak(GuiScriptState& node, bool sceneEnd) {
    if (!sceneEnd) MarkPageRead(CurrentPage);
    PageMenuItems menuItems;
    if (MessageShown) {
        const bool wait = ReaderIsWaitedFor(node);
        SetButtonOpacity(SideButtonSkip, SkipState != SkipOff ? kButtonLitOpacity : kButtonRestOpacity);
        SetButtonOpacity(SideButtonAuto, AutoMode ? kButtonLitOpacity : kButtonRestOpacity);
        if (wait) WaitForReader(node);
        GameWindow->text->Clear(0);
        FrameStep();
        MessageShown = 0;
    }
    menuItems.Gray();
    SnapshotVariables();
    if (sceneEnd) return nullptr;
    CurrentPage = node.page;
    if (ScriptState* target = TakeDebugJump(node)) return target;
    return node.Next();
}

}  // namespace

PageMenuItems::PageMenuItems() {
    EnableMenuCommand(CommandShowVariables, true);
    if (!ReplayMode) EnableMenuCommand(CommandSave, true);
}

PageMenuItems::~PageMenuItems() {
    Gray();
}

void PageMenuItems::Gray() {
    if (grayed_) return;
    grayed_ = true;
    EnableMenuCommand(CommandSave, false);
    EnableMenuCommand(CommandShowVariables, false);
}

void SetButtonOpacity(int button, int32_t opacity) {
    DrawParams params;
    params.flags = DrawOpacity | DrawSourceAlpha;
    params.opacity = opacity;
    GameWindow->buttons[button]->Sprite().SetDrawParams(&params, 1);
}

ScriptState* TakeDebugJump(GuiScriptState& node) {
    GuiScriptStateGroup* host = node.Host();
    if (DebugLevel == 0 || !host || !host->jumpRequested) return nullptr;
    host->jumpRequested = 0;
    const std::string label(host->debugJumpLabel, strnlen(host->debugJumpLabel, sizeof host->debugJumpLabel));
    BackSurface->Fill(nullptr, kOpaqueBlack);
    RefreshScreenNow();
    TransitionBits |= FillPending;
    ScriptState* target = host->FindLabel(label.c_str());
    if (!target) throw TextScript::ScriptError2(node.line, "ラベルが見つかりません。[%s]", label.c_str());
    return target;
}

std::string ExpandMessageText(const char* text) {
    constexpr size_t kLimit = kMessageBufferSize - 1;
    std::string out;
    const auto fits = [&out](size_t n) { return out.size() + n <= kLimit; };
    for (const char* p = text ? text : ""; *p;) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (cp932::IsLeadByte(c)) {
            // A character that does not fit, or a lead byte without its trail byte, ends the text.
            if (p[1] == '\0' || !fits(2)) break;
            out.append(p, 2);
            p += 2;
        } else if (c == '#' && (p[1] == '1' || p[1] == '2')) {
            const char* field = p[1] == '1' ? SystemData.HeroFamilyName : SystemData.HeroGivenName;
            const std::string_view name(field, strnlen(field, kHeroNameSize));
            const size_t length = cp932::BoundaryAtOrBefore(name, kLimit - out.size());
            out.append(name.substr(0, length));
            if (length < name.size()) break;
            p += 2;
        } else {
            if (!fits(1)) break;
            out.push_back(*p++);
        }
    }
    return out;
}

ScriptState* MessageCommand(GuiScriptState& node) {
    ApplyTransition();
    if (!GameWindow->IsShown()) RunWindowEffect(GameWindow->MakeOpenACT());
    const ScriptState* before = VoiceBefore(node);
    const ScriptState* after = VoiceAfter(node);
    if (before) PlayVoiceNode(*before);
    if (after) PlayVoiceNode(*after);

    TextLayer& layer = *GameWindow->text;
    layer.Clear(0);
    FrameStep();
    layer.SetCursor(0, 0);
    layer.autoDelay = MessageSkipValue;
    const uint32_t color = layer.GetColor();

    const std::string text = ExpandMessageText(ArgOrEmpty(node, 0));
    // The history keeps the voice before the message, else the one after it.
    const ScriptState* voice = before ? before : after;
    const char* voiceName = voice ? ArgOrEmpty(*voice, 0) : "";
    AppendHistory({text, voiceName == kStopSoundName ? std::string() : std::string(voiceName)});

    if (SettingsChanged & SettingsChangedFontName) TakeNewFont(layer);
    int request = -1;
    if (SkipState != SkipOff) {
        layer.DrawString(&node, color, 0, text.c_str(), nullptr, 0);
    } else {
        const int32_t speed = GameWindow->textSpeed * MessageWaitPercent / 100;
        std::vector<TextRecord> records(kTextRecordCapacity);
        for (bool typing = true; typing;) {
            TextWriter::ParseText(&node, records.data(), text.c_str());
            try {
                layer.DrawRecords(&node, color, speed, records.data(), RelayoutCallback, 0);
                typing = false;
            } catch (const ScriptException& e) {
                if (e.kind == Relayout) {
                    // The font changed while typing: the message starts again in it.
                    ClearText(layer);
                    TakeNewFont(layer);
                } else {
                    request = e.kind;
                    typing = false;
                }
            }
        }
    }
    MessageShown = 1;
    if (request >= 0) throw ScriptException{request};
    return node.Next();
}

ScriptState* PageCommand(GuiScriptState& node) {
    return PageBreak(node, false);
}

ScriptState* SceneEndCommand(GuiScriptState& node) {
    if (!ReplayMode) return node.Next();
    return PageBreak(node, true);
}

ScriptState* WindowOffCommand(GuiScriptState& node) {
    if (GameWindow->IsShown()) RunWindowEffect(GameWindow->MakeCloseACT());
    MessageShown = 0;
    return node.Next();
}
