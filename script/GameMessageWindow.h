#pragma once
#include <cstdint>

#include "draw/text/MessageWindow.h"
#include "foundation/Rect.h"

class PictureObject;

// The side buttons of the message window, by index.
enum SideButton : int {
    SideButtonHistory = 0,
    SideButtonSkip = 1,
    SideButtonAuto = 2,
    SideButtonQuickSave = 3,
    SideButtonQuickLoad = 4,
};
constexpr int kSideButtonCount = 5;

// The message window of the game: a MessageWindow with a column of five
// buttons cut from SystemPicture on its right edge, drawn at half opacity.
// buttonRects are fixed screen rectangles for hit tests that assume the
// window stands at y 400.
class GameMessageWindow : public MessageWindow {
public:
    GameMessageWindow(int32_t w, int32_t h, int32_t left, int32_t right, int32_t top, int32_t bottom);
    ~GameMessageWindow() override;

    PictureObject* buttons[kSideButtonCount] = {};
    Rect buttonRects[kSideButtonCount] = {};
};

// The window of the running scenario, in DisplayLevels[23]; null outside a run.
extern GameMessageWindow* GameWindow;

// Opacity of a side button at rest, and under the pointer or while its mode is on.
constexpr int32_t kButtonRestOpacity = 128;
constexpr int32_t kButtonLitOpacity = 255;
