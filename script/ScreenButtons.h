#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "draw/display/PictureObject.h"
#include "foundation/HoverTracker.h"
#include "foundation/Rect.h"
#include "scene/SceneNode.h"

class DibSurface;
class DisplaySprite;

// One button of a sprite-drawn screen: a rectangle of the screen's picture
// shown with its top-left corner at the hit rectangle's, and another of the
// same size while the pointer is over it.
struct ScreenButton {
    RECT hit;  // on screen; the pointer on any of its four edges counts
    RECT normal;
    RECT pointed;
};

// How a button shows the pointer over it: its pointed-at image, or (a
// highlight) being shown at all.
enum class HoverLook { Swap, Reveal };

// The buttons of a modal screen, one picture object each on RootObject in
// the order given, and the loop step that follows the pointer over them.
// The title screen, its submenus, the manual and the galleries all run on
// it. No keys: the pointer chooses, a left click activates.
class ScreenButtons {
public:
    ScreenButtons(DibSurface* picture, std::span<const ScreenButton> buttons, const DrawParams* look = nullptr,
                  HoverLook hover = HoverLook::Swap);
    // Each button from its own picture (pictures[i] for buttons[i]).
    ScreenButtons(std::span<DibSurface* const> pictures, std::span<const ScreenButton> buttons,
                  const DrawParams* look = nullptr, HoverLook hover = HoverLook::Swap);

    // Every button answers the pointer and shows its normal image (a
    // highlight is hidden); the tracker starts again.
    void Reset();
    // One frame step, then the pointer: the button it left shows its normal
    // image again, the one it entered its pointed-at image. Returns the
    // button a left click fell on, or -1.
    int32_t Step();
    // The button shows `image` and neither answers the pointer nor takes a
    // click until the next Reset (a gallery's picture not seen yet).
    void SetInert(size_t index, const RECT& image);

    void Show();
    void Hide();
    // The button's normal image (after a click, before a dialog opens).
    void ShowNormal(size_t index);

    // The sprites of every button, for a fade.
    std::vector<DisplaySprite*> Sprites();

private:
    void ShowLook(int32_t index, bool pointed);

    std::vector<ScreenButton> buttons_;
    std::vector<Rect> hits_;
    std::vector<bool> inert_;
    std::vector<NodeOwner<PictureObject>> objects_;
    HoverTracker tracker_;
    HoverLook hover_;
};

// A rectangle given by its top-left corner and its size.
constexpr RECT RectAt(int32_t x, int32_t y, int32_t w, int32_t h) {
    return RECT{x, y, x + w, y + h};
}
