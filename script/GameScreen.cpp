#include "script/GameScreen.h"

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
