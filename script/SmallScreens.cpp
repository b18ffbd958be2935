#include "script/SmallScreens.h"

#include <array>
#include <memory>

#include "draw/display/PictureObject.h"
#include "draw/display/RootWindowObject.h"
#include "draw/surface/DibSurface.h"
#include "foundation/Cp932.h"
#include "foundation/FrameStep.h"
#include "foundation/InputState.h"
#include "foundation/Waits.h"
#include "main/state/ShellState.h"
#include "script/GameCommandSeams.h"
#include "script/GameScreen.h"
#include "script/ScreenButtons.h"
#include "script/ScreenObjects.h"
#include "script/TextPanel.h"

namespace {

// The question box: the two-line backdrop at y 148, the question on the
// first line, the answers on the second.
constexpr int32_t kQuestionY = 148;
constexpr int32_t kQuestionTextHeight = 126;
constexpr int32_t kAnswerLineY = 42;
const PanelLine kAnswers[] = {
    {264, kAnswerLineY, 64, "はい"},
    {360, kAnswerLineY, 96, "いいえ"},
};
// Screen coordinates, while kAnswers is relative to the panel: the left edges are 264 + 40 and 360
// + 40, the widths 64 and 96, and the top is 148 + 42 = 190. Moving the panel or an answer means
// changing these too.
constexpr Rect kAnswerHits[] = {{304, 190, 368, 230}, {400, 190, 496, 230}};
// The index of "はい" in both kAnswers and kAnswerHits, which must keep the same order.
constexpr int32_t kYes = 0;

// The notice: a backdrop of one line at y 340.
constexpr RECT kNoticeSource{72, 240, 656, 282};
constexpr int32_t kNoticeY = 340;
// The height of kNoticeSource, 282 - 240.
constexpr int32_t kNoticeTextHeight = 42;

constexpr uint32_t kHoldMs = 5000;

// The logo fades by 4 a frame, the ending pictures by 16.
constexpr int32_t kLogoFadeStep = 4;
constexpr int32_t kEndingFadeStep = 16;
constexpr int32_t kEndingPictures = 8;

// The manual: four pages and three buttons of "title/rm_parts".
constexpr int kManualPages = 4;
// The values are indices into kManualButtons, so the rows there must keep this order.
enum ManualButton : int32_t { ManualPrevious = 0, ManualNext = 1, ManualClose = 2 };
constexpr ScreenButton kManualButtons[] = {
    {{561, 533, 609, 581}, {0, 56, 50, 106}, {56, 56, 106, 106}},
    {{635, 533, 683, 581}, {0, 0, 50, 50}, {56, 0, 106, 50}},
    {{709, 533, 757, 581}, {0, 112, 50, 162}, {56, 112, 106, 162}},
};

bool RightClicked() {
    return (InputState.Pressed & InputBit::MouseRight) != 0;
}

}  // namespace

int AskYesNo(const char* question) {
    if (const auto& standIn = GetGameCommandSeams().AskYesNo) return standIn(question);
    TextPanel panel(*RootObject, PanelSource(2), kQuestionY, kQuestionTextHeight);
    panel.DrawLine(CenteredLine(question, 0), kPanelTextColor);
    for (const PanelLine& answer : kAnswers) panel.DrawLine(answer, kPanelTextColor);
    HoverTracker tracker;
    while (true) {
        FrameStep();
        tracker.Update(kAnswerHits, static_cast<int32_t>(std::size(kAnswerHits)), InputState.CursorX,
                       InputState.CursorY);
        const int32_t pointed = panel.FollowPointer(tracker, kAnswers);
        // A click beside the answers does nothing; the question can't be dismissed without
        // choosing.
        if (pointed >= 0 && (InputState.Pressed & InputBit::MouseLeft)) return pointed == kYes ? 1 : 0;
    }
}

void ShowNotice(const char* text, uint32_t milliseconds) {
    if (const auto& standIn = GetGameCommandSeams().ShowNotice) return standIn(text, milliseconds);
    TextPanel panel(*RootObject, kNoticeSource, kNoticeY, kNoticeTextHeight);
    panel.DrawLine(CenteredLine(text, 0), kPanelTextColor);
    // At least one frame runs before Held is tested. The time starts to count only after the
    // release, so a key held down from before uses up none of it.
    do {
        FrameStep();
    } while (InputState.Held != 0);
    WaitTime(milliseconds, WaitOnClick);
}

void ShowBrandLogo() {
    std::unique_ptr<DibSurface> logo = LoadScreenPicture("brand");
    NodeOwner<PictureObject> object = AddPicture(*RootObject, logo.get(), nullptr, 0, 0);
    DisplaySprite* sprite[] = {&object->Sprite()};
    // Set before the first frame step, so that the logo does not flash up in full ahead of its
    // fade.
    SetOpacity(*sprite[0], 0);
    FadeSprites(sprite, 0, kLogoFadeStep, kFullOpacity, FadeClick::Cuts);
    WaitTime(kHoldMs, WaitOnClick);
    FadeSprites(sprite, kFullOpacity, -kLogoFadeStep, 0, FadeClick::Cuts);
}

void RunManualViewer() {
    std::unique_ptr<DibSurface> parts = LoadScreenPicture("title/rm_parts");
    std::unique_ptr<DibSurface> page;
    NodeOwner<PictureObject> pageObject = AddPicture(*RootObject, nullptr, nullptr, 0, 0);
    DrawParams look;
    look.flags = DrawSourceAlpha;
    ScreenButtons buttons(parts.get(), kManualButtons, &look);

    int p = 0;
    auto showPage = [&] {
        std::unique_ptr<DibSurface> next = LoadScreenPicture(cp932::Format("title/rm_base%d", p + 1).c_str());
        pageObject->Sprite().SetSurface(next.get(), nullptr);
        // The old page is freed only now that the sprite has the new surface; the other way round
        // it would point to a freed picture. If loading throws, the old page is still in place.
        page = std::move(next);
        buttons.Reset();
    };
    showPage();
    while (true) {
        const int32_t clicked = buttons.Step();
        if (RightClicked() || clicked == ManualClose) return;
        if (clicked == ManualPrevious) {
            // The page index runs from 0 to 3 and wraps: previous on 0 gives 3, which showPage
            // loads as "title/rm_base4".
            p = p == 0 ? kManualPages - 1 : p - 1;
            showPage();
        } else if (clicked == ManualNext) {
            p = p == kManualPages - 1 ? 0 : p + 1;
            showPage();
        }
    }
}

void RunEndingSlideshow() {
    if (const auto& standIn = GetGameCommandSeams().RunEndingSlideshow) return standIn();
    std::unique_ptr<DibSurface> picture;
    NodeOwner<PictureObject> object = AddPicture(*RootObject, nullptr, nullptr, 0, 0);
    DisplaySprite* sprite[] = {&object->Sprite()};
    for (int k = 1; k <= kEndingPictures; ++k) {
        std::unique_ptr<DibSurface> next = LoadScreenPicture(cp932::Format("ed%02d", k).c_str());
        // The picture is made invisible before it is attached; the first one has had no fade-out
        // before it.
        SetOpacity(*sprite[0], 0);
        object->Sprite().SetSurface(next.get(), nullptr);
        // As in the manual, the previous picture is released only after the sprite has let go of
        // it.
        picture = std::move(next);
        FadeSprites(sprite, 0, kEndingFadeStep, kFullOpacity);
        WaitTime(kHoldMs, WaitOnClick);
        FadeSprites(sprite, kFullOpacity, -kEndingFadeStep, 0);
    }
}
