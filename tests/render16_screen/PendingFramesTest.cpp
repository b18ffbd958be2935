// What a frame that does not present leaves pending for the next one that does.
#include <gtest/gtest.h>

#include <functional>

#include "ScreenWorld.h"
#include "foundation/ACT.h"

namespace {

class PendingFrames : public ScreenWorld {
protected:
    // A cursor picture, blue sprite B at (100, 100) and red sprite A above it.
    void Build(bool withCursor) {
        cursorPicture = Picture(128, 16, 0x7FE0);
        screen = MakeScreen(withCursor ? cursorPicture.get() : nullptr);
        if (withCursor) screen->cursor->SetFrame(&CursorFrames[0]);
        blue = Picture(32, 32, 0x001F);
        red = Picture(16, 16, 0x7C00);
        b = new ScreenSprite(blue.get(), nullptr, 0);
        b->SetPosition(100, 100);
        screen->AddChild(b);
        a = new ScreenSprite(red.get(), nullptr, 0);
        a->SetPosition(108, 108);
        screen->AddChild(a);
        RedrawAll(*screen);
        Frame(*screen);
        ASSERT_EQ(Back(*screen, 110, 110), 0x7C00);
        ASSERT_EQ(WindowMismatch(*screen), "");
    }

public:
    std::unique_ptr<Surface16> cursorPicture, blue, red;
    NodeOwner<MainScreen> screen;
    ScreenSprite *a = nullptr, *b = nullptr;
};

// Slot 4 draws into the back buffer of the frame that runs it.
MainScreen* SlotTarget = nullptr;
int DrawInSlot(ACT*, unsigned message, uintptr_t, uintptr_t) {
    if (message == static_cast<unsigned>(ActMessage::Tick) && SlotTarget) {
        const RECT r{400, 300, 410, 310};
        SlotTarget->Fill(&r, 0x03E0, 1);
    }
    return 1;
}

}  // namespace

// A sprite closed in a skipped frame reports its rectangle, which is cleared
// at once; a cursor pass in the same frame must not drop it, or what lies
// under the sprite is never drawn again.
TEST_F(PendingFrames, AClosedSpritesAreaSurvivesTheCursorPassOfASkippedFrame) {
    Build(true);
    screen->skipReload = screen->skipCountdown = 1;
    a->Destroy();
    InputState.CursorX = 40;  // the cursor pass redraws (0, 0, 56, 16), away from the sprites
    Frame(*screen);           // skipped
    ASSERT_EQ(Back(*screen, 110, 110), kCleared);
    Frame(*screen);  // drawn
    EXPECT_EQ(Back(*screen, 110, 110), 0x001F) << "the blue sprite under the closed one";
    EXPECT_EQ(WindowMismatch(*screen), "");
}

// Each way a frame can fail to present keeps the back buffer's changes and
// the cursor's for the next frame that presents.
TEST_F(PendingFrames, WhatWasNotPresentedIsPresentedLater) {
    struct Case {
        const char* name;
        std::function<void(PendingFrames&)> hold, release;
    };
    const Case cases[] = {
        {"a skipped frame's cursor pass", [](PendingFrames& t) { t.screen->skipReload = t.screen->skipCountdown = 1; },
         [](PendingFrames& t) { t.screen->skipReload = 0; }},
        {"present switched off", [](PendingFrames& t) { t.device.presentEnabled = 0; },
         [](PendingFrames& t) { t.device.presentEnabled = 1; }},
        {"a window that cannot be painted", [](PendingFrames& t) { t.display.frameSurface.paintAllowed = false; },
         [](PendingFrames& t) { t.display.frameSurface.paintAllowed = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(true);
        c.hold(*this);
        InputState.CursorX = InputState.CursorY = 300;
        b->SetPosition(200, 100);
        Frame(*screen);
        EXPECT_EQ(Back(*screen, 300, 300), 0x7FE0) << "the cursor is in the back buffer";
        EXPECT_NE(WindowMismatch(*screen), "") << "but not in the window";
        c.release(*this);
        screen->skipCountdown = 0;
        Frame(*screen);  // nothing changed, the cursor stayed
        EXPECT_EQ(WindowMismatch(*screen), "");
    }
}

TEST_F(PendingFrames, WhatSlotFourDrewInASkippedFrameIsPresented) {
    Build(false);
    InitActSlots();
    SlotTarget = screen.get();
    AttachToActSlot(4, MakeACT(DrawInSlot, nullptr));
    screen->skipReload = screen->skipCountdown = 1;
    Frame(*screen);  // skipped: the task draws
    SlotTarget = nullptr;
    Frame(*screen);  // drawn: nothing else changed
    ShutdownActSlots();
    EXPECT_EQ(Back(*screen, 405, 305), 0x03E0);
    EXPECT_EQ(Shown(405, 305), WindowColour(0x03E0));
    EXPECT_EQ(WindowMismatch(*screen), "");
}

// Without a display device there is nothing to present to: nothing is lost.
TEST_F(PendingFrames, AFrameWithoutADeviceKeepsEverythingPending) {
    Build(false);
    b->SetPosition(300, 100);
    screen->Draw(nullptr);
    EXPECT_EQ(Back(*screen, 300, 100), 0x001F);
    EXPECT_EQ(screen->dirty, (RECT{100, 100, 332, 132}));
    Frame(*screen);
    EXPECT_EQ(WindowMismatch(*screen), "");
}
