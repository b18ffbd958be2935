/*
 * Holds the screen objects and reader state that the run, the script commands and the transitions
 * share, and makes the surfaces they compose on.
 */
#include "script/GameScreen.h"

#include "draw/surface/DibSurface.h"
#include "foundation/ExceptionHandle.h"

LayerObject* LevelGroup = nullptr;
LayerObject* DisplayLevels[kDisplayLevelCount] = {};
LayerObject* OverlayLayer = nullptr;
PictureObject* BaseSprite = nullptr;
DibSurface* ScreenSurface = nullptr;
DibSurface* BackSurface = nullptr;
SurfaceSprite* BlackScreen = nullptr;
SurfaceSprite* WhiteScreen = nullptr;
int32_t TransitionBits = 0;
int32_t SkipState = SkipOff;
int32_t AutoMode = 0;
int32_t MessageShown = 0;

std::unique_ptr<DibSurface> NewScreenSurface() {
    auto surface = std::make_unique<DibSurface>(32);
    // The caller owns the result; if Create fails, the unique_ptr frees the surface as the
    // exception leaves.
    if (!surface->Create(kScreenWidth, kScreenHeight))
        ORVELLA_THROW("%d x %d の画面を作れません。", kScreenWidth, kScreenHeight);
    surface->Fill(nullptr, kOpaqueBlack);
    return surface;
}
