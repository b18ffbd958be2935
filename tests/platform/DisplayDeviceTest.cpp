/*
 * Checks the choice of a display mode, the start and mode switching of DirectDrawManager, the
 * driver list and the building of a free chain, without real display hardware. The fixture puts a
 * HeadlessDisplay and a ScriptedMessageBox in place through scoped objects. Init and SetFullScreen
 * then act on that fake display, and the tests read the outcome from the manager's fields, the
 * display's fields and the messages kept in boxes.shown. The display must have its window and mode
 * list before Init runs, since the list decides which mode is taken or which fallback follows.
 */
#include <gtest/gtest.h>

#include "host/MessageBoxHost.h"
#include "host/headless/HeadlessDisplay.h"
#include "host/headless/ScriptedMessageBox.h"
#include "platform/DirectDrawManager.h"
#include "platform/Window.h"

namespace {

// Gives a braced list a concrete vector type, so a test can keep it with auto and pass it on.
std::vector<host::DisplayMode> Modes(std::initializer_list<host::DisplayMode> l) {
    return l;
}

}  // namespace

TEST(MatchDisplayMode, OverModeLists) {
    // Results grade the match: 0 is a full match, 1 lacks just the refresh rate, 2 has the size
    // but not the depth, 3 lacks the size. A refresh of 0 accepts what the list offers. For
    // example 800x600x32 at 85 gives 1, because the list has that size and depth at 60 and 75,
    // while 1024x768x32 gives 2, because that size is listed at 24 bits alone.
    auto modes = Modes({{800, 600, 16, 60}, {800, 600, 32, 60}, {800, 600, 32, 75}, {1024, 768, 24, 60}});
    struct Case {
        int w, h, bpp, refresh, result;
    } cases[] = {
        {800, 600, 32, 75, 0}, {800, 600, 32, 0, 0},  {800, 600, 32, 85, 1},
        {800, 600, 24, 60, 2}, {800, 600, 24, 0, 2},  {640, 480, 32, 0, 3},
        {640, 480, 32, 60, 3}, {1024, 768, 24, 0, 0}, {1024, 768, 32, 60, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchDisplayMode(modes, c.w, c.h, c.bpp, c.refresh), c.result)
            << c.w << "x" << c.bpp << "@" << c.refresh;
    // An empty list counts as a missing size.
    EXPECT_EQ(MatchDisplayMode({}, 800, 600, 32, 0), 3);
}

class DisplayDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = display.CreateWindow({});
        // What the list lacks matters as much as what it holds: there is no 24-bit mode and no
        // rate but 60, and the fallback tests rest on that.
        display.monitors[0].modes = {{800, 600, 16, 60}, {800, 600, 32, 60}};
    }
    host::HeadlessDisplay display;
    // Holds the address of display, so display must be declared first. Members are destroyed in
    // reverse order, which ends this scope while display still exists.
    host::ScopedDisplay scoped{&display};
    host::ScriptedMessageBox boxes;
    host::ScopedMessageBoxHost sb{&boxes};
    host::WindowId window = 0;
};

TEST_F(DisplayDeviceTest, TwentyFourBitsFallsToThirtyTwoWithoutAMessage) {
    DirectDrawManager dd(16);
    // 800x600 is listed at 16 and 32 bits, so a request for 24 settles on 32 and still returns 0,
    // the success value.
    EXPECT_EQ(dd.Init(window, 800, 600, 24, true, false, 0), 0u);
    EXPECT_EQ(dd.bpp, 32);
    EXPECT_EQ(dd.windowed, 0);
    EXPECT_TRUE(display.fullScreen);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DisplayDeviceTest, AMissingRefreshRateFallsToTheDefaultOnce) {
    DirectDrawManager dd(16);
    EXPECT_EQ(dd.Init(window, 800, 600, 32, true, false, 85), 0u);
    EXPECT_EQ(dd.refresh, 0);
    // ASSERT rather than EXPECT, because the next lines index shown[0] and must not run on an
    // empty vector.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "リフレッシュレートをデフォルトに変更します。");
    EXPECT_EQ(boxes.shown[0].caption, "DirectDraw 初期化");
}

TEST_F(DisplayDeviceTest, WithoutTheSizeFullScreenBecomesAWindow) {
    display.monitors[0].modes = {{1024, 768, 32, 60}};
    DirectDrawManager dd(16);
    EXPECT_EQ(dd.Init(window, 800, 600, 24, true, false, 0), 0u);
    EXPECT_EQ(dd.windowed, 1);
    EXPECT_FALSE(display.fullScreen);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "ウィンドウモードに変更します。");

    boxes.shown.clear();
    DirectDrawManager dd2(16);
    // The same missing size as above, but with the full-screen argument false, so the window is no
    // fallback and needs no message.
    EXPECT_EQ(dd2.Init(window, 800, 600, 24, false, false, 0), 0u);
    EXPECT_EQ(dd2.windowed, 1);
    EXPECT_TRUE(boxes.shown.empty()) << "a window was asked: no message";
}

TEST_F(DisplayDeviceTest, NoMonitorFailsWithTheBox) {
    display.monitors.clear();
    DirectDrawManager dd(16);
    EXPECT_NE(dd.Init(window, 800, 600, 24, false, false, 0), 0u);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "DirectDraw Initialize");
    EXPECT_EQ(boxes.shown[0].text, "DirectX 7 がインストールされていません。");
}

TEST_F(DisplayDeviceTest, SwitchingRestoresTheOldWindowRectangle) {
    DirectDrawManager dd(16);
    ASSERT_EQ(dd.Init(window, 800, 600, 32, false, false, 0), 0u);
    host::HostRect before = display.windowRect;
    dd.SetFullScreen(1);
    EXPECT_EQ(dd.windowed, 0);
    EXPECT_TRUE(display.fullScreen);
    // Moves the window while full screen is on. If the repeated SetFullScreen(1) saved the
    // rectangle again, the way back would yield 1280x1024 instead of the rectangle in before.
    display.windowRect = {0, 0, 1280, 1024};
    dd.SetFullScreen(1);  // already full screen: nothing
    EXPECT_EQ(dd.windowed, 0);
    dd.SetFullScreen(0);
    EXPECT_EQ(dd.windowed, 1);
    EXPECT_FALSE(display.fullScreen);
    EXPECT_EQ(display.windowRect.left, before.left);
    EXPECT_EQ(display.windowRect.bottom, before.bottom);
    EXPECT_EQ(ProbeDirectXVersion(), 0x800u);
}

TEST(DisplayDrivers, OnePerMonitorAndTheDialogChooses) {
    host::HeadlessDisplay display;
    host::ScopedDisplay scoped(&display);
    host::MonitorInfo second = display.monitors[0];
    second.primary = false;
    second.description = "Second";
    display.monitors.push_back(second);
    // The handler returns the index of the chosen record, or -1 for a cancelled dialog. It picks 1
    // just when two records arrive and the second has a GUID pointer, so a wrong list shows up as
    // driver 0.
    SetDriverDialogHandler([](const DisplayDriverRecord* r, int n) { return n == 2 && r[1].guidPointer ? 1 : -1; });
    EXPECT_EQ(ChooseDisplayDriver(), 1);
    int count = 0;
    const DisplayDriverRecord* r = DisplayDrivers(count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(r[0].guidPointer, nullptr);
    EXPECT_STREQ(r[1].description, "Second");
    SetDriverDialogHandler([](const DisplayDriverRecord*, int) { return -1; });
    EXPECT_EQ(ChooseDisplayDriver(), 0) << "a cancelled choice takes the first driver";
    // The handler is kept outside the test, so it is taken out again before other tests run.
    SetDriverDialogHandler(nullptr);
}

TEST(FreeChain, LinksEachNodeToTheOneBefore) {
    // Three nodes of two pointers each. The first pointer of a node takes the link and the second
    // is left alone, so nodes 0, 1 and 2 start at indexes 0, 2 and 4, and index 5 must stay null.
    void* nodes[6] = {};
    InitFreeChain(nodes, 3);
    EXPECT_EQ(nodes[0], nullptr);
    EXPECT_EQ(nodes[2], &nodes[0]);
    EXPECT_EQ(nodes[4], &nodes[2]);
    EXPECT_EQ(nodes[5], nullptr);
}
