/*
 * Draws the buttons of a modal screen and turns pointer and click into a button index. The
 * buttons, hit rectangles, inert flags and picture objects are parallel lists, so the index Step
 * returns fits them all. The screen calls Step in a loop; each call runs a frame, lets the tracker
 * find the button under the pointer and passes changes to ShowLook, which leaves inert buttons
 * alone until Reset.
 */
#include "script/ScreenButtons.h"

#include "draw/display/RootWindowObject.h"
#include "foundation/FrameStep.h"
#include "foundation/InputState.h"
#include "main/state/ShellState.h"
#include "script/ScreenObjects.h"

ScreenButtons::ScreenButtons(DibSurface* picture, std::span<const ScreenButton> buttons, const DrawParams* look,
                             HoverLook hover)
    : ScreenButtons(std::vector<DibSurface*>(buttons.size(), picture), buttons, look, hover) {}

ScreenButtons::ScreenButtons(std::span<DibSurface* const> pictures, std::span<const ScreenButton> buttons,
                             const DrawParams* look, HoverLook hover)
    : buttons_(buttons.begin(), buttons.end()), inert_(buttons.size(), false), hover_(hover) {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const ScreenButton& b = buttons_[i];
        hits_.push_back(Rect{b.hit.left, b.hit.top, b.hit.right, b.hit.bottom});
        objects_.push_back(AddPicture(*RootObject, pictures[i], &b.normal, b.hit.left, b.hit.top, look));
        if (hover_ == HoverLook::Reveal) objects_.back()->Hide();
    }
}

void ScreenButtons::ShowLook(int32_t index, bool pointed) {
    // A negative index means no button, so Step can pass both ends of a pointer move without
    // checking them.
    if (index < 0 || static_cast<size_t>(index) >= objects_.size() || inert_[index]) return;
    PictureObject& object = *objects_[index];
    if (hover_ == HoverLook::Reveal) {
        if (pointed)
            object.Show();
        else
            object.Hide();
        return;
    }
    const ScreenButton& b = buttons_[index];
    object.Sprite().SetBounds(pointed ? &b.pointed : &b.normal);
}

void ScreenButtons::Reset() {
    // The flags are cleared first: ShowLook skips an inert button, which would then keep its
    // SetInert image.
    inert_.assign(buttons_.size(), false);
    for (size_t i = 0; i < objects_.size(); ++i) ShowLook(static_cast<int32_t>(i), false);
    tracker_.Reset();
}

int32_t ScreenButtons::Step() {
    FrameStep();
    tracker_.Update(hits_.data(), static_cast<int32_t>(hits_.size()), InputState.CursorX, InputState.CursorY);
    if (tracker_.changed) {
        ShowLook(tracker_.previous, false);
        ShowLook(tracker_.current, true);
    }
    const int32_t at = tracker_.current;
    // A click on an inert button gives -1, the same as one beside the buttons.
    if (!(InputState.Pressed & InputBit::MouseLeft) || at < 0 || inert_[at]) return -1;
    return at;
}

void ScreenButtons::SetInert(size_t index, const RECT& image) {
    inert_[index] = true;
    objects_[index]->Sprite().SetBounds(&image);
}

void ScreenButtons::Show() {
    // Highlights appear only under the pointer; showing them here would light every button at
    // once.
    if (hover_ == HoverLook::Reveal) return;
    for (auto& object : objects_) object->Show();
}

void ScreenButtons::Hide() {
    for (auto& object : objects_) object->Hide();
}

void ScreenButtons::ShowNormal(size_t index) {
    ShowLook(static_cast<int32_t>(index), false);
}

std::vector<DisplaySprite*> ScreenButtons::Sprites() {
    std::vector<DisplaySprite*> sprites;
    for (auto& object : objects_) sprites.push_back(&object->Sprite());
    return sprites;
}
