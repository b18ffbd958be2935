// The GTK main window on the test display: the pointer's place in the client
// area as the frame step reads it, the frames' pace, and what a repaint
// queues for the screen. The pointer is moved through XTEST (xdotool).
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "GtkTestInstall.h"
#include "host/Display.h"
#include "host/FrameSurface.h"
#include "host/MenuDescription.h"
#include "host/gtk/GtkBackend.h"
#include "support/ShellCommand.h"

namespace {

using testing_support::Shell;

double Seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The client area's top-left corner on the screen.
constexpr int kClientLeft = 200, kClientTop = 150;

class GtkDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InstallGtkForTest());
        installed = true;
        std::string error;
        // The menu bar above the client area, as the program has it.
        ASSERT_TRUE(host::LoadMenuDescription(ORVELLA_MENU, menu, error)) << error;
        host::WindowParams wp;
        wp.title = "frametest-main";
        wp.rect = {kClientLeft, kClientTop, kClientLeft + 800, kClientTop + 600};
        wp.menu = &menu;
        window = display().CreateWindow(wp);
        ASSERT_NE(window, 0u);
        display().ShowWindow(window);
        const std::string id = FindWindow("frametest-main");
        ASSERT_FALSE(id.empty());
        Shell("xdotool windowfocus --sync " + id);
        Drain();
    }
    void TearDown() override {
        if (installed) host::gtk::Uninstall();
    }

    static host::Display& display() { return host::GetDisplay(); }

    static std::string FindWindow(const std::string& title) {
        for (int i = 0; i < 50; ++i) {
            std::string id = Shell("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | head -1");
            if (!id.empty()) return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "";
    }

    // Takes every message there is, as the frame step's pump does.
    void Drain() {
        host::Message m;
        while (display().PeekMessage(m)) {
        }
    }

    // Puts the pointer at a client position and lets its events arrive.
    void MovePointer(int x, int y) {
        Shell("xdotool mousemove --sync " + std::to_string(kClientLeft + x) + " " + std::to_string(kClientTop + y));
        Settle();
    }

    // Lets the window's own events arrive after a change.
    void Settle() {
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            Drain();
        }
    }

    bool installed = false;
    host::MenuDescription menu;
    host::WindowId window = 0;
};

}  // namespace

TEST_F(GtkDisplayTest, ThePointerIsReadInClientCoordinates) {
    struct Case {
        int x, y;
    };
    const Case cases[] = {{400, 300}, {0, 0}, {799, 599}, {12, 580}, {770, 500}};
    for (const Case& c : cases) {
        MovePointer(c.x, c.y);
        int x = -1, y = -1;
        ASSERT_TRUE(display().CursorPos(window, x, y));
        EXPECT_EQ(x, c.x) << c.x << "," << c.y;
        EXPECT_EQ(y, c.y) << c.x << "," << c.y;
    }
    // Over the menu bar and beside the window the pointer lies outside the client area.
    for (const Case& c : {Case{400, -10}, Case{-30, 300}, Case{850, 300}}) {
        MovePointer(c.x, c.y);
        int x = 0, y = 0;
        if (!display().CursorPos(window, x, y)) continue;
        EXPECT_TRUE(x < 0 || x > 799 || y < 0 || y > 599) << c.x << "," << c.y << " read as " << x << "," << y;
    }
}

// Setting the pointer puts it on that point of the client area, below the menu bar.
TEST_F(GtkDisplayTest, ThePointerSetInClientCoordinatesLandsThere) {
    host::FrameSurface* frame = display().Frame(window);
    ASSERT_NE(frame, nullptr);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{596, 372}, std::pair{799, 599}}) {
        ASSERT_TRUE(frame->SetCursorPos(x, y));
        Settle();
        const std::string at = Shell("xdotool getmouselocation --shell");
        EXPECT_NE(at.find("X=" + std::to_string(kClientLeft + x) + "\n"), std::string::npos) << x << "," << y << at;
        EXPECT_NE(at.find("Y=" + std::to_string(kClientTop + y) + "\n"), std::string::npos) << x << "," << y << at;
    }
}

// The pointer stays where it is while the client area moves under it.
TEST_F(GtkDisplayTest, TheClientAreaMovedUnderAStillPointerMovesThePointerInIt) {
    MovePointer(400, 300);
    int x = -1, y = -1;
    ASSERT_TRUE(display().CursorPos(window, x, y));
    const host::HostRect r = display().WindowRect(window);
    display().MoveWindow(window, {r.left + 100, r.top + 50, r.right + 100, r.bottom + 50});
    Settle();
    ASSERT_TRUE(display().CursorPos(window, x, y));
    EXPECT_EQ(x, 300) << "the window moved";
    EXPECT_EQ(y, 250) << "the window moved";
    // Without the menu bar the client area begins where the bar was.
    int barY = -1;
    display().SetMenuBarVisible(window, false);
    Settle();
    ASSERT_TRUE(display().CursorPos(window, x, barY));
    EXPECT_EQ(x, 300) << "the bar hidden";
    EXPECT_GT(barY, 250) << "the bar hidden";
    EXPECT_LT(barY, 300) << "the bar hidden";
}

// Every frame takes its turn of the display's refresh, whether it drew or
// not; the pace holds however fast the frames themselves are.
TEST_F(GtkDisplayTest, FramesKeepToTheRefreshWhetherTheyDrewOrNot) {
    // The primary monitor's refresh, as its modes give it.
    double refresh = 60;
    for (const host::MonitorInfo& m : display().Monitors())
        if (m.primary && !m.modes.empty()) refresh = m.modes.front().refresh;
    for (bool repainted : {true, false}) {
        constexpr int kFrames = 30;
        display().EndFrame(repainted);  // the schedule starts here
        const double start = Seconds();
        for (int i = 0; i < kFrames; ++i) {
            Drain();
            display().EndFrame(repainted);
        }
        EXPECT_GE(Seconds() - start, (kFrames - 1) / refresh) << (repainted ? "drawn" : "skipped") << " frames";
    }
}
