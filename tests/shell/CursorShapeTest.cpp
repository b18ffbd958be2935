#include <gtest/gtest.h>

#include "main/ShellFrameStep.h"
#include "main/state/ShellState.h"
#include "platform/Window.h"
#include "render16/MainScreen.h"

namespace {

bool SameFrame(const SpriteFrame& a, const SpriteFrame& b) {
    return a.width == b.width && a.height == b.height && a.hotspotX == b.hotspotX && a.hotspotY == b.hotspotY &&
           a.source.left == b.source.left && a.source.top == b.source.top && a.source.right == b.source.right &&
           a.source.bottom == b.source.bottom;
}

}  // namespace

// The shape goes to the main screen's software cursor; an index outside the
// three shapes changes nothing.
TEST(SelectCursorShape, GivesTheCursorItsFrame) {
    const int savedNoCursor = NoSoftwareCursor;
    Surface16 picture;
    ASSERT_EQ(picture.Init(128, 16, 16), 1);
    NodeOwner<MainScreen> screen(new MainScreen(&picture, nullptr));
    TheMainScreen = screen.get();
    struct Case {
        int index;
        int shape;  // CursorShape and the frame afterwards
    };
    const Case cases[] = {{2, 2}, {1, 1}, {-1, 1}, {3, 1}, {0, 0}, {99, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        SelectCursorShape(c.index);
        EXPECT_EQ(CursorShape, c.shape);
        EXPECT_TRUE(SameFrame(screen->cursor->frame, CursorFrames[c.shape]));
    }

    // Without a cursor only the shape is kept.
    NodeOwner<MainScreen> plain(new MainScreen(nullptr, nullptr));
    TheMainScreen = plain.get();
    SelectCursorShape(2);
    EXPECT_EQ(CursorShape, 2);
    TheMainScreen = nullptr;
    SelectCursorShape(1);
    EXPECT_EQ(CursorShape, 1);
    SelectCursorShape(0);
    NoSoftwareCursor = savedNoCursor;
}
