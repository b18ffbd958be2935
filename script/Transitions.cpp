#include "script/Transitions.h"

#include <optional>

#include "draw/display/LayerObject.h"
#include "draw/display/PictureObject.h"
#include "foundation/FrameStep.h"
#include "foundation/ScriptException.h"
#include "main/state/GameSettings.h"
#include "script/GameScreen.h"
#include "script/ScreenObjects.h"

namespace {

// One frame per opacity 0, step, 2 step, ... and at last 255. A
// ScriptException ends the run of frames; its kind is given back.
std::optional<int> FadeIn(DisplaySprite& sprite, int32_t step) {
    try {
        for (int32_t opacity = 0;; opacity += step) {
            if (opacity > kFullOpacity) opacity = kFullOpacity;
            SetOpacity(sprite, opacity);
            FrameStep();
            if (opacity == kFullOpacity) break;
        }
    } catch (const ScriptException& e) {
        return e.kind;
    }
    return std::nullopt;
}

// A picture of the whole BackSurface above the BaseSprite, for a dissolve.
NodeOwner<PictureObject> MakeDissolve() {
    NodeOwner<PictureObject> picture(new PictureObject(BackSurface, nullptr));
    SetOpacity(picture->Sprite(), 0);
    DisplayLevels[0]->AddChild(picture.get());
    return picture;
}

}  // namespace

void ShowBackSurface() {
    ScreenSurface->DrawAt(0, 0, BackSurface, nullptr, nullptr);
    BaseSprite->Sprite().Invalidate(nullptr);
}

void RefreshScreenNow() {
    BaseSprite->Sprite().SetDrawParams(nullptr, 0);
    ShowBackSurface();
    FrameStep();
}

void ApplyTransition() {
    if (!(TransitionBits & BackgroundChanged)) return;
    if (Settings.DisplaySpeed == kDisplaySpeedFast || SkipState != SkipOff) {
        ShowBackSurface();
        FrameStep();
        TransitionBits = 0;
        return;
    }
    NodeOwner<PictureObject> dissolve = MakeDissolve();
    const int32_t step = (TransitionBits & FillPending) ? kDissolveStepAfterFill : kDissolveStep;
    const std::optional<int> request = FadeIn(dissolve->Sprite(), step);
    // The screen shows the new picture even when a request cut the dissolve short.
    ShowBackSurface();
    dissolve.reset();
    if (request) throw ScriptException{*request};
    FrameStep();
    TransitionBits = 0;
}

void FadeToBlack() {
    TransitionBits |= FillPending;
    try {
        for (int32_t opacity = kFullOpacity; opacity > 0; opacity -= kFadeStep) {
            SetOpacity(BaseSprite->Sprite(), opacity);
            FrameStep();
        }
        SetOpacity(BaseSprite->Sprite(), 0);
        FrameStep();
    } catch (const ScriptException&) {
        // A step back plays the page again on this same screen, which must
        // not stay dimmed.
        BaseSprite->Sprite().SetDrawParams(nullptr, 1);
        throw;
    }
    BackSurface->Fill(nullptr, kOpaqueBlack);
    BaseSprite->Sprite().SetDrawParams(nullptr, 1);
    ShowBackSurface();
    FrameStep();
}

void FadeToWhite() {
    TransitionBits |= FillPending;
    BackSurface->Fill(nullptr, kOpaqueWhite);
    NodeOwner<PictureObject> dissolve = MakeDissolve();
    const std::optional<int> request = FadeIn(dissolve->Sprite(), kFadeStep);
    dissolve.reset();
    if (request) throw ScriptException{*request};
    ShowBackSurface();
    BaseSprite->Sprite().SetDrawParams(nullptr, 1);
    FrameStep();
}
