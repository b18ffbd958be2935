/*
 * Checks the side buttons of the message window: where they are cut from the system picture, how
 * they are blended and which one a point hits. The fixture places the window at y 400, so a button
 * at 40 in the window has its hit rectangle at 440 on the screen.
 */
#include <gtest/gtest.h>

#include "GameWorld.h"
#include "draw/display/PictureObject.h"
#include "draw/display/RootWindowObject.h"
#include "foundation/FrameStep.h"
#include "main/state/ShellState.h"
#include "script/GameMessageWindow.h"

using namespace game_test;

namespace {

class GameMessageWindowTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        window = new GameMessageWindow(800, 200, 24, 40, 44, 16);
        window->SetPosition(0, 400);
        RootObject->AddChild(window);
    }
    void TearDown() override {
        // The window is taken down first, while the root it hangs on still exists.
        window->Destroy();
        GameTest::TearDown();
    }
    GameMessageWindow* window = nullptr;
};

TEST_F(GameMessageWindowTest, FiveButtonsCutFromTheSystemPictureStandOnTheRightAtHalfOpacity) {
    for (int i = 0; i < kSideButtonCount; ++i) {
        PictureObject* b = window->buttons[i];
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetParent(), window);
        EXPECT_EQ(b->Sprite().Surface(), SystemPicture);
        const RECT& source = b->Sprite().Bounds();
        EXPECT_EQ(source.left, 752);
        // The buttons lie one below the other, 24 high. The fifth spans 384 to 408, the end of the
        // area GameTest::SetUp paints in the button colour.
        EXPECT_EQ(source.top, 288 + 24 * i);
        EXPECT_EQ(source.right, 800);
        EXPECT_EQ(source.bottom, 312 + 24 * i);
        EXPECT_EQ(b->Position.x, 752.0f);
        EXPECT_EQ(b->Position.y, 40.0f + 24 * i);
        EXPECT_EQ(b->Sprite().Params().flags, static_cast<uint32_t>(DrawOpacity | DrawSourceAlpha));
        EXPECT_EQ(b->Sprite().Params().opacity, kButtonRestOpacity);
    }
    EXPECT_EQ(window->text->Position.x, 24.0f);
    EXPECT_EQ(window->text->Position.y, 44.0f);

    FrameStep();
    // Half of the button's colour over the black of the half-transparent frame.
    for (int i = 0; i < kSideButtonCount; ++i) {
        // Ten pixels below the top edge of button i, well inside it.
        const uint32_t shown = Screen(770, 450 + 24 * i);
        for (int shift : {0, 8, 16}) {
            // Over black, blending leaves each channel scaled by opacity / 255. The tolerance of 2
            // allows for rounding.
            const int expected = static_cast<int>((kButtonColor >> shift) & 0xFF) * kButtonRestOpacity / 255;
            EXPECT_NEAR(static_cast<int>((shown >> shift) & 0xFF), expected, 2) << "button " << i;
        }
    }
    EXPECT_EQ(Screen(740, 450), 0xFF000000u) << "left of the buttons only the frame";
}

TEST_F(GameMessageWindowTest, ButtonRectanglesAreHitWithTheirEdges) {
    struct Case {
        int32_t x, y;
        int expected;
    };
    // All four edges belong to a rectangle, so neighbours share a line. At y 464 buttons 0 and 1
    // both match and the lower index wins; 465 is the first line that gives 1.
    const Case cases[] = {
        {752, 440, 0}, {800, 440, 0}, {751, 440, -1}, {801, 450, -1}, {760, 439, -1}, {760, 464, 0},
        {760, 465, 1}, {760, 488, 1}, {760, 512, 2},  {760, 536, 3},  {760, 560, 4},  {760, 561, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindRectAt(window->buttonRects, kSideButtonCount, c.x, c.y), c.expected) << c.x << ", " << c.y;
    for (int i = 0; i < kSideButtonCount; ++i) {
        const Rect& r = window->buttonRects[i];
        EXPECT_EQ(r.left, 752);
        EXPECT_EQ(r.top, 440 + 24 * i);
        EXPECT_EQ(r.right, 800);
        EXPECT_EQ(r.bottom, 464 + 24 * i);
    }
}

}  // namespace
