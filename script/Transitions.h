#pragma once
#include <cstdint>

// How a new background reaches the screen. GRP, CHR and CHL only compose on
// the BackSurface; ApplyTransition dissolves it in over the ScreenSurface that
// the BaseSprite shows. Every loop here is one FrameStep per value and lets a
// ScriptException through once its temporary picture is gone.

// Opacity steps of the dissolves: after a plain fill the picture comes in
// slowly (129 frames), otherwise in 17.
constexpr int32_t kDissolveStepAfterFill = 2;
constexpr int32_t kDissolveStep = 16;
constexpr int32_t kFadeStep = 2;

// Shows a background composed since the last transition; nothing when none
// is pending. At once in fast graphics or skip mode.
void ApplyTransition();
// The screen fades to black (129 frames); the BackSurface becomes black. A
// request that cuts the fade short leaves the screen undimmed.
void FadeToBlack();
// A white picture fades in over the screen (129 frames); the BackSurface
// becomes white.
void FadeToWhite();

// The BackSurface copied onto the ScreenSurface, the BaseSprite repainted.
void ShowBackSurface();
// The same with the BaseSprite back to a plain copy, then one FrameStep.
void RefreshScreenNow();
