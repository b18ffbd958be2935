#pragma once
#include <cstdint>
#include <memory>

class DibSurface;
class LayerObject;
class PictureObject;
class SurfaceSprite;

// The screen of one scenario run. GuiScriptStateGroup::Run makes these and
// tears them down again; outside a run every pointer is null.
//
// BaseSprite shows ScreenSurface in DisplayLevels[0]. GRP, CHR and CHL compose
// on BackSurface, which a transition brings to the screen later.

constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;
constexpr int kDisplayLevelCount = 24;
// The level of the message window and of what stands above it.
constexpr int kTopLevel = kDisplayLevelCount - 1;

constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr int32_t kFullOpacity = 255;
// Settings.DisplaySpeed of fast graphics: pictures are shown at once.
constexpr uint8_t kDisplaySpeedFast = 1;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

extern LayerObject* LevelGroup;                         // a child of RootObject; parent of the levels
extern LayerObject* DisplayLevels[kDisplayLevelCount];  // drawn in index order
extern LayerObject* OverlayLayer;                       // a child of RootObject above LevelGroup
extern PictureObject* BaseSprite;
extern DibSurface* ScreenSurface;   // 800 x 600, the picture behind the message window
extern DibSurface* BackSurface;     // 800 x 600, where the next screen is composed
extern SurfaceSprite* BlackScreen;  // opaque, hidden, in OverlayLayer
extern SurfaceSprite* WhiteScreen;

// A new 800 x 600 32-bit surface filled opaque black, for the screen and for
// pictures composed over the whole of it. Throws ExceptionHandle when it
// cannot be made.
std::unique_ptr<DibSurface> NewScreenSurface();

// What ApplyTransition has to show.
enum TransitionBit : int32_t {
    FillPending = 1,        // the last change was a plain fill (black, white, a flash)
    BackgroundChanged = 2,  // BackSurface holds a picture not yet shown
};
extern int32_t TransitionBits;

// The page-wait state of the reader.
enum SkipMode : int32_t {
    SkipOff = 0,
    SkipByButton = 1,  // the skip button
    SkipByShift = 2,   // Shift held at a page wait
};
extern int32_t SkipState;
extern int32_t AutoMode;
extern int32_t MessageShown;  // a typed message stands in the window
