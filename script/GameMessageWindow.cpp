#include "script/GameMessageWindow.h"

#include "draw/display/PictureObject.h"
#include "main/state/ShellState.h"

GameMessageWindow* GameWindow = nullptr;

namespace {

constexpr int32_t kButtonWidth = 48;
constexpr int32_t kButtonHeight = 24;
// Button i is the picture's (752, 288 + 24i) at the window's (752, 40 + 24i).
constexpr int32_t kButtonX = 752;
constexpr int32_t kButtonSourceTop = 288;
constexpr int32_t kButtonWindowTop = 40;
// Where the window stands on the screen when the rectangles are taken.
constexpr int32_t kWindowScreenY = 400;

}  // namespace

GameMessageWindow::GameMessageWindow(int32_t w, int32_t h, int32_t left, int32_t right, int32_t top, int32_t bottom)
    : MessageWindow(w, h, left, right, top, bottom) {
    DrawParams params;
    params.flags = DrawOpacity | DrawSourceAlpha;
    params.opacity = kButtonRestOpacity;
    for (int i = 0; i < kSideButtonCount; ++i) {
        const int32_t sourceTop = kButtonSourceTop + kButtonHeight * i;
        const RECT source{kButtonX, sourceTop, kButtonX + kButtonWidth, sourceTop + kButtonHeight};
        auto* button = new PictureObject(SystemPicture, &source);
        const int32_t y = kButtonWindowTop + kButtonHeight * i;
        button->SetPosition(static_cast<float>(kButtonX), static_cast<float>(y));
        button->Sprite().SetDrawParams(&params, 1);
        AddChild(button);
        buttons[i] = button;
        buttonRects[i] =
            Rect{kButtonX, kWindowScreenY + y, kButtonX + kButtonWidth, kWindowScreenY + y + kButtonHeight};
    }
}

// The buttons are scene children: they end with the window.
GameMessageWindow::~GameMessageWindow() = default;
