// The pointer on the GTK main window with its menu bar: where XTEST puts it
// on the screen and where the backend says it is in the client area agree,
// both ways. The client area is found from the window's place on the screen
// (the bottom 800 x 600 of it), not from the backend.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "host/Display.h"
#include "host/FrameSurface.h"
#include "host/MenuDescription.h"
#include "host/gtk/GtkBackend.h"
#include "support/ShellCommand.h"

namespace {

using testing_support::Shell;

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A number out of the KEY=VALUE lines of xdotool --shell.
int Field(const std::string& text, const std::string& key) {
    const size_t at = text.find(key + "=");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size() + 1);
}

class GtkPointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the display tests run on the test command's virtual display";
        static char name[] = "test_host_display";
        static char* args[] = {name, nullptr};
        int argc = 1;
        char** argv = args;
        std::string error;
        ASSERT_TRUE(host::gtk::Install(&argc, &argv, error)) << error;
        installed = true;
        std::string menuText = "menu 110\n  popup \"System\"\n    item 40000 \"Exit\"\n";
        ASSERT_TRUE(host::ParseMenuDescription(menuText, menu, error)) << error;
        host::WindowParams wp;
        wp.title = "pointertest-main";
        wp.rect = {200, 150, 1000, 750};
        wp.menu = &menu;
        window = host::GetDisplay().CreateWindow(wp);
        ASSERT_NE(window, 0u);
        host::GetDisplay().ShowWindow(window);
        for (int i = 0; i < 50 && xid.empty(); ++i, Sleep(100))
            xid = Shell("xdotool search --onlyvisible --name '^pointertest-main$' 2>/dev/null | head -1");
        ASSERT_FALSE(xid.empty());
        Pump();
        const std::string geometry = Shell("xdotool getwindowgeometry --shell " + xid);
        const int height = Field(geometry, "HEIGHT");
        ASSERT_GT(height, 600) << "a menu bar above the client area: " << geometry;
        clientX = Field(geometry, "X");
        clientY = Field(geometry, "Y") + height - 600;
    }
    void TearDown() override {
        if (installed) host::gtk::Uninstall();
    }
    void Pump() {
        host::Message m;
        for (int i = 0; i < 5; ++i, Sleep(20))
            while (host::GetDisplay().PeekMessage(m)) {
            }
    }

    bool installed = false;
    host::MenuDescription menu;
    host::WindowId window = 0;
    std::string xid;
    int clientX = 0, clientY = 0;  // the client area's top-left corner on the screen
};

}  // namespace

TEST_F(GtkPointerTest, TheClientPointIsWhereThePointerIs) {
    struct Point {
        int x, y;
    };
    // Corners of the client area, and a point just below the height of the
    // menu bar (a sprite button's edge there belongs to the button above).
    const Point points[] = {{0, 0}, {596, 372}, {799, 599}, {10, 24}, {400, 300}};
    host::Display& d = host::GetDisplay();
    for (const Point& p : points) {
        Shell("xdotool mousemove " + std::to_string(clientX + p.x) + " " + std::to_string(clientY + p.y));
        Pump();
        int x = -1, y = -1;
        ASSERT_TRUE(d.CursorPos(window, x, y));
        EXPECT_EQ(x, p.x) << p.x << "," << p.y;
        EXPECT_EQ(y, p.y) << p.x << "," << p.y;
    }
    // Above the client area, over the menu bar, the point lies above row 0.
    Shell("xdotool mousemove " + std::to_string(clientX + 5) + " " + std::to_string(clientY - 5));
    Pump();
    int x = 0, y = 0;
    ASSERT_TRUE(d.CursorPos(window, x, y));
    EXPECT_LT(y, 0);
}

TEST_F(GtkPointerTest, SettingThePointerPutsItOnTheClientPoint) {
    host::FrameSurface* frame = host::GetDisplay().Frame(window);
    ASSERT_NE(frame, nullptr);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{596, 372}, std::pair{799, 599}}) {
        ASSERT_TRUE(frame->SetCursorPos(x, y));
        Pump();
        const std::string at = Shell("xdotool getmouselocation --shell");
        EXPECT_EQ(Field(at, "X"), clientX + x) << at;
        EXPECT_EQ(Field(at, "Y"), clientY + y) << at;
    }
}
