#include "script/Selections.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "draw/display/CanvasObject.h"
#include "draw/display/LayerObject.h"
#include "draw/display/PictureObject.h"
#include "draw/display/RootWindowObject.h"
#include "draw/fonts/TextFont.h"
#include "draw/surface/DibSurface.h"
#include "foundation/FrameStep.h"
#include "foundation/HoverTracker.h"
#include "foundation/InputState.h"
#include "foundation/Rect.h"
#include "foundation/Waits.h"
#include "main/state/GameSettings.h"
#include "main/state/ShellState.h"
#include "scene/SceneNode.h"
#include "script/GameMessageWindow.h"
#include "script/GameScreen.h"
#include "script/GuiScriptState.h"
#include "script/MessageCommands.h"
#include "script/ScreenObjects.h"
#include "script/TextPanel.h"
#include "script/Transitions.h"
#include "textscript/ScriptError.h"
#include "textscript/ScriptStateGroup.h"
#include "textscript/ScriptVariable.h"

namespace {

// The selection: the panel's top on screen, its lines 42 pixels apart, each
// hit over 40 of them. A line narrower than 416 pixels is hit from x 192 to
// 608, a wider one over its own width.
constexpr int32_t kSelectionTop = 148;
constexpr int32_t kSelectionLinePitch = 42;
constexpr int32_t kSelectionHitHeight = 40;
constexpr int32_t kSelectionTextHeight = 126;
constexpr int32_t kNarrowHitLeft = 192;
constexpr int32_t kNarrowHitRight = 608;

// The route screen.
constexpr const char* kRouteBackground = "select/selbg";
constexpr const char* kTurnBackground = "turnbg";
constexpr const char* kRoutePicturePrefix = "select/SEL_";
constexpr const char* kRouteNormalSuffix = "_0";
constexpr const char* kRoutePointedSuffix = "_1";
constexpr int32_t kRouteOptionTop = 197;
constexpr int32_t kRouteOptionBottom = 497;

constexpr const char* kTurnVariable = "TURN";
constexpr const char* kTurnPrefix = "ターン";
constexpr size_t kTurnMinDigits = 2;
constexpr const char* kTurnFontFace = "ＭＳ 明朝";
constexpr int32_t kTurnFontHeight = -32;
constexpr int32_t kTurnCaptionHeight = 32;
constexpr int32_t kTurnCaptionY = 284;
constexpr int32_t kTurnByteWidth = 16;
constexpr int32_t kTurnFadeStep = 15;
constexpr uint32_t kTurnHoldMs = 2000;
constexpr uint32_t kTurnAfterMs = 500;

// A choice ends skip mode when the settings ask for it, and auto mode
// otherwise: one of the two, never both.
void EndModesAtChoice() {
    if (Settings.TextSkip2) {
        if (SkipState == SkipOff) return;
        SkipState = SkipOff;
        SetButtonOpacity(SideButtonSkip, kButtonRestOpacity);
    } else {
        if (!AutoMode) return;
        AutoMode = 0;
        SetButtonOpacity(SideButtonAuto, kButtonRestOpacity);
    }
}

// The run of SEL nodes that begins at node. More lines than the panel holds
// are an error of the run's first node.
std::vector<const ScriptState*> SelectionRun(const GuiScriptState& node) {
    std::vector<const ScriptState*> run;
    for (const ScriptState* s = &node; s && s->type == ScriptCommand::SEL; s = s->Next()) {
        if (run.size() == kMaxSelectionLines)
            throw TextScript::ScriptError2(node.line, "SEL: 選択肢は３つまでにしてください。");
        run.push_back(s);
    }
    return run;
}

Rect SelectionHit(const PanelLine& line, int index) {
    const int32_t top = kSelectionTop + kSelectionLinePitch * index;
    if (line.width < kNarrowHitRight - kNarrowHitLeft)
        return Rect{kNarrowHitLeft, top, kNarrowHitRight, top + kSelectionHitHeight};
    const int32_t left = kPanelTextX + line.x;
    return Rect{left, top, left + line.width, top + kSelectionHitHeight};
}

// The line the reader clicks, 0-based.
int ChooseLine(std::span<const ScriptState* const> run) {
    const auto count = static_cast<int32_t>(run.size());
    std::array<PanelLine, kMaxSelectionLines> lines{};
    std::array<Rect, kMaxSelectionLines> hits{};
    for (int32_t i = 0; i < count; ++i) {
        lines[i] = CenteredLine(ArgOrEmpty(*run[i], 1), kSelectionLinePitch * i);
        hits[i] = SelectionHit(lines[i], i);
    }
    TextPanel panel(*DisplayLevels[kTopLevel], PanelSource(count), kSelectionTop, kSelectionTextHeight);
    const std::span<const PanelLine> shown(lines.data(), static_cast<size_t>(count));
    for (const PanelLine& line : shown) panel.DrawLine(line, kPanelTextColor);
    HoverTracker tracker;
    for (;;) {
        FrameStep();
        tracker.Update(hits.data(), count, InputState.CursorX, InputState.CursorY);
        const int32_t pointed = panel.FollowPointer(tracker, shown);
        if (pointed >= 0 && (InputState.Pressed & InputBit::MouseLeft)) return pointed;
    }
}

// One option of the route screen: its pictures' name part, where it stands
// (its hit rectangle runs from x to hitRight) and the key it gives the
// branch table.
struct RouteOption {
    const char* name;
    int32_t x;
    int32_t hitRight;
    int key;
};
constexpr RouteOption kRouteA{"A", 36, 206, 1};
constexpr RouteOption kRouteB{"B", 222, 392, 2};
constexpr RouteOption kRouteC{"C", 408, 578, 3};
constexpr RouteOption kRouteD{"D", 594, 764, 4};
constexpr RouteOption kRouteAB{"AB", 36, 392, 5};
constexpr RouteOption kRouteCD{"CD", 408, 764, 6};

bool IsSet(const char* variable) {
    return GetVariableValue(variable, 0) != 0;
}

// Each pair of routes is two options while both of its variables are 0, and
// one joined option once either is set.
std::vector<RouteOption> RouteLayout() {
    std::vector<RouteOption> options;
    if (IsSet("A010") || IsSet("B010")) {
        options.push_back(kRouteAB);
    } else {
        options.push_back(kRouteA);
        options.push_back(kRouteB);
    }
    if (IsSet("C010") || IsSet("D010")) {
        options.push_back(kRouteCD);
    } else {
        options.push_back(kRouteC);
        options.push_back(kRouteD);
    }
    return options;
}

std::unique_ptr<DibSurface> LoadRoutePicture(const RouteOption& option, const char* suffix) {
    const std::string name = std::string(kRoutePicturePrefix) + option.name + suffix;
    return LoadScreenPicture(name.c_str());
}

void SetLook(std::span<DisplaySprite* const> sprites, int32_t opacity) {
    for (DisplaySprite* sprite : sprites) SetOpacity(*sprite, opacity, DrawSourceAlpha);
}

// The turn caption and its background fade in together, stay two seconds (a
// click, a key or the skip keys cut that short), fade out and leave half a
// second of black.
void ShowTurn() {
    std::unique_ptr<DibSurface> background = LoadScreenPicture(kTurnBackground);
    const std::string caption = TurnCaption(GetVariableValue(kTurnVariable, 0));
    const auto width = static_cast<int32_t>(caption.size()) * kTurnByteWidth;
    TextFont font(kTurnFontFace, kTurnFontHeight);

    DrawParams hidden;
    hidden.flags = DrawOpacity | DrawSourceAlpha;
    hidden.opacity = 0;
    NodeOwner<PictureObject> picture = AddPicture(*RootObject, background.get(), nullptr, 0, 0, &hidden);
    NodeOwner<CanvasObject> text(new CanvasObject(width, kTurnCaptionHeight));
    SurfaceSprite& canvas = text->Canvas();
    canvas.SetFont(&font);
    canvas.SetAntialias(1);
    canvas.DrawTextColor(0, 0, nullptr, caption.c_str(), kOpaqueWhite);
    canvas.SetFont(nullptr);
    text->SetPosition(static_cast<float>((kScreenWidth - width) / 2), static_cast<float>(kTurnCaptionY));
    text->Sprite().SetDrawParams(&hidden, 1);
    RootObject->AddChild(text.get());

    const std::array<DisplaySprite*, 2> sprites{&picture->Sprite(), &text->Sprite()};
    for (int32_t opacity = 0; opacity <= kFullOpacity; opacity += kTurnFadeStep) {
        SetLook(sprites, opacity);
        FrameStep();
    }
    WaitTime(kTurnHoldMs, WaitOnClick | WaitOnHold);
    for (int32_t opacity = kFullOpacity; opacity >= 0; opacity -= kTurnFadeStep) {
        SetLook(sprites, opacity);
        FrameStep();
    }
    WaitTime(kTurnAfterMs, WaitOnClick | WaitOnHold);
}

// From the moment the route screen's background stands on the ScreenSurface:
// the screen goes black and the BaseSprite is shown again on every way out.
class RouteScreenRestore {
public:
    RouteScreenRestore() { BaseSprite->Hide(); }
    ~RouteScreenRestore() {
        ScreenSurface->Fill(nullptr, kOpaqueBlack);
        BaseSprite->Show();
        BaseSprite->Sprite().Invalidate(nullptr);
    }
    RouteScreenRestore(const RouteScreenRestore&) = delete;
    RouteScreenRestore& operator=(const RouteScreenRestore&) = delete;
};

// The options of the layout over the route background until one is clicked;
// its key.
int ChooseRoute() {
    const std::vector<RouteOption> options = RouteLayout();
    std::vector<std::unique_ptr<DibSurface>> normal;
    std::vector<std::unique_ptr<DibSurface>> pointed;
    std::vector<Rect> hits;
    for (const RouteOption& option : options) {
        normal.push_back(LoadRoutePicture(option, kRouteNormalSuffix));
        pointed.push_back(LoadRoutePicture(option, kRoutePointedSuffix));
        hits.push_back(Rect{option.x, kRouteOptionTop, option.hitRight, kRouteOptionBottom});
    }
    // Made after the surfaces they show, so that they go first.
    std::vector<NodeOwner<PictureObject>> pictures;
    for (size_t i = 0; i < options.size(); ++i)
        pictures.push_back(AddPicture(*RootObject, normal[i].get(), nullptr, options[i].x, kRouteOptionTop));

    HoverTracker tracker;
    for (;;) {
        FrameStep();
        tracker.Update(hits.data(), static_cast<int32_t>(hits.size()), InputState.CursorX, InputState.CursorY);
        if (tracker.changed) {
            if (tracker.previous >= 0)
                pictures[tracker.previous]->Sprite().SetSurface(normal[tracker.previous].get(), nullptr);
            if (tracker.current >= 0)
                pictures[tracker.current]->Sprite().SetSurface(pointed[tracker.current].get(), nullptr);
        }
        if (tracker.current >= 0 && (InputState.Pressed & InputBit::MouseLeft)) return options[tracker.current].key;
    }
}

}  // namespace

std::string TurnCaption(int32_t turn) {
    std::string number = std::to_string(static_cast<int64_t>(turn) + 1);
    if (number.size() < kTurnMinDigits) number.insert(0, kTurnMinDigits - number.size(), ' ');
    return kTurnPrefix + number;
}

ScriptState* SelectCommand(GuiScriptState& node) {
    EndModesAtChoice();
    GameWindow->Show();
    ApplyTransition();
    PageMenuItems menuItems;
    const std::vector<const ScriptState*> run = SelectionRun(node);
    const int chosen = ChooseLine(run);
    menuItems.Gray();
    if (ScriptState* target = TakeDebugJump(node)) return target;
    const char* label = ArgOrEmpty(*run[chosen], 0);
    ScriptState* target = node.Group()->FindLabel(label);
    if (!target) throw TextScript::ScriptError2(node.line, "ラベルが見つかりません。[%s]", label);
    return target;
}

ScriptState* RouteScreenCommand(GuiScriptState& node) {
    PageMenuItems menuItems;
    EndModesAtChoice();
    GameWindow->Hide();
    MessageShown = 0;
    FadeToBlack();
    int key = 0;
    {
        std::unique_ptr<DibSurface> background = LoadScreenPicture(kRouteBackground);
        ScreenSurface->DrawAt(0, 0, background.get(), nullptr, nullptr);
        RouteScreenRestore restore;
        ShowTurn();
        NodeOwner<PictureObject> picture = AddPicture(*RootObject, background.get(), nullptr, 0, 0);
        key = ChooseRoute();
    }
    menuItems.Gray();
    if (ScriptState* target = TakeDebugJump(node)) return target;
    return node.Group()->SelectBranch(key);
}
