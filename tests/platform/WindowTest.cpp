/*
 * Checks the list of window objects, the way messages reach them, and the main window's screen
 * mode, menu bar and activation. A Window enters the list when it is constructed, gets its handle
 * in Create, and from then on messages sent to that handle are passed to its HandleMessage. The
 * fixture starts the window system after the HeadlessDisplay is in place and shuts it down before
 * that display goes. Tests that link a DirectDrawManager to a MainWindow must unlink it before the
 * manager is destroyed.
 */
#include <gtest/gtest.h>

#include "host/headless/HeadlessDisplay.h"
#include "main/state/MenuCommand.h"
#include "platform/DirectDrawManager.h"
#include "platform/Window.h"

namespace {

// Notes each message together with the handle the object had at that moment, then lets Window
// handle it, so the behaviour under test stays the same.
class Recorder : public Window {
public:
    intptr_t HandleMessage(uint32_t message, uint64_t wParam, int64_t lParam) override {
        seen.push_back({message, hwnd, lParam});
        return Window::HandleMessage(message, wParam, lParam);
    }
    struct Seen {
        uint32_t message;
        host::WindowId handle;
        int64_t lParam;
    };
    std::vector<Seen> seen;
};

class WindowTest : public ::testing::Test {
protected:
    // Runs once the members exist, and TearDown runs before they are destroyed, so the window
    // system has the display for its whole life.
    void SetUp() override { InitWindowSystem(nullptr); }
    void TearDown() override { ShutdownWindowSystem(); }
    host::HeadlessDisplay display;
    host::ScopedDisplay scoped{&display};
};

}  // namespace

TEST_F(WindowTest, CreateDeliversTheCallersParameterWithTheHandleSet) {
    auto* w = new Recorder;
    EXPECT_EQ(WindowObjectCount(), 1);
    // The constructor has already listed the object, so registering it again must not add a second
    // entry.
    RegisterWindowObject(w);
    EXPECT_EQ(WindowObjectCount(), 1) << "listed once";
    // A null class name is accepted, while the unknown name at the end of the test makes Create
    // return 0. The create message arrives during this call, which is why the log already holds
    // one entry afterwards.
    host::WindowId id = w->Create(nullptr, "t", {0, 0, 800, 600}, nullptr, 1234);
    ASSERT_NE(id, 0u);
    ASSERT_EQ(w->seen.size(), 1u);
    EXPECT_EQ(w->seen[0].message, host::MsgCreate);
    EXPECT_EQ(w->seen[0].handle, id);
    EXPECT_EQ(w->seen[0].lParam, 1234);
    EXPECT_EQ(FindWindowObject(id), w);
    EXPECT_EQ(FindWindowObject(id + 1), nullptr);
    EXPECT_EQ(WindowClassProc(id + 1, host::MsgPaint, 0, 0), 0) << "an unknown handle reaches the default handler";
    EXPECT_EQ(w->Create("NoSuchClass", "t", {}, nullptr, 0), 0u);
}

TEST_F(WindowTest, CloseOfAPlainWindowPostsTheQuit) {
    auto* w = new Recorder;
    host::WindowId id = w->Create(nullptr, "t", {}, nullptr, 0);
    // Closing ends in a quit message in the display's queue, not in a direct exit.
    DispatchMessage({id, host::MsgClose, 0, 0});
    ASSERT_EQ(display.queue.size(), 1u);
    EXPECT_EQ(display.queue[0].code, host::MsgQuit);
}

TEST_F(WindowTest, DeletingAfterTheWindowWentOnlyUnlists) {
    auto* w = new Recorder;
    host::WindowId id = w->Create(nullptr, "t", {}, nullptr, 0);
    // The window goes before its object, so the destructor finds no window left to destroy and
    // just takes the object off the list.
    display.DestroyWindow(id);
    delete w;
    EXPECT_EQ(WindowObjectCount(), 0);
    // Neither object has a window; being listed is enough for DestroyAllWindowObjects to remove
    // them.
    new Recorder;
    new Recorder;
    DestroyAllWindowObjects();
    EXPECT_EQ(WindowObjectCount(), 0);
}

TEST_F(WindowTest, ToggleWithoutADisplayDeviceDoesNothing) {
    auto* w = new MainWindow;
    w->Create(nullptr, "t", {}, nullptr, 0);
    // The display pointer was not set, so the toggle returns 0 and leaves the mode alone.
    EXPECT_EQ(w->ToggleScreenMode(), 0);
    EXPECT_FALSE(display.fullScreen);
}

TEST_F(WindowTest, FullScreenMenuBarFollowsThePointerAtTheTop) {
    host::MenuDescription menu;
    menu.menuId = MainMenuId;
    auto* w = new MainWindow;
    host::WindowId id = w->Create(nullptr, "t", {}, &menu, 0);
    w->menu = true;
    DirectDrawManager dd(16);
    ASSERT_EQ(dd.Init(id, 800, 600, 32, false, false, 0), 0u);
    w->display = &dd;
    EXPECT_EQ(w->ToggleScreenMode(), 1);
    EXPECT_EQ(dd.windowed, 0);
    EXPECT_FALSE(display.IsMenuBarVisible(id));
    // At y 1 the pointer is at the top edge and the bar appears; at y 40 it has left and the bar
    // goes. The repeated move to 40 checks that a bar already hidden stays hidden.
    DispatchMessage({id, host::MsgMouseMove, 0, host::PackPoint(300, 1)});
    EXPECT_TRUE(display.IsMenuBarVisible(id));
    DispatchMessage({id, host::MsgMouseMove, 0, host::PackPoint(300, 40)});
    EXPECT_FALSE(display.IsMenuBarVisible(id));
    DispatchMessage({id, host::MsgMouseMove, 0, host::PackPoint(300, 40)});
    EXPECT_FALSE(display.IsMenuBarVisible(id));
    // Back in a window the bar shows again, although the pointer was last seen at y 40.
    EXPECT_EQ(w->ToggleScreenMode(), 1);
    EXPECT_EQ(dd.windowed, 1);
    EXPECT_TRUE(display.IsMenuBarVisible(id));
    // The manager is local and dies at the end of this body, while the window object lives on into
    // TearDown, so the pointer must not stay behind.
    w->display = nullptr;
}

TEST_F(WindowTest, ActivationTracksTheFlagAndRestoresALostPrimary) {
    auto* w = new MainWindow;
    host::WindowId id = w->Create(nullptr, "t", {}, nullptr, 0);
    DirectDrawManager dd(16);
    ASSERT_EQ(dd.Init(id, 800, 600, 32, false, false, 0), 0u);
    w->display = &dd;
    // Lost before the program is deactivated, so that the window notes the loss in lostPrimary on
    // the way out and restores the surface once on the way back.
    dd.primary->MarkLost();
    DispatchMessage({id, host::MsgActivateApp, 0, 0});
    EXPECT_EQ(w->active, 0);
    EXPECT_EQ(dd.inactive, 1);
    EXPECT_TRUE(w->lostPrimary);
    DispatchMessage({id, host::MsgActivateApp, 1, 0});
    EXPECT_EQ(w->active, 1);
    EXPECT_EQ(dd.inactive, 0);
    EXPECT_FALSE(dd.PrimaryLost());
    EXPECT_EQ(dd.primary->restores, 1);
    w->display = nullptr;
}
