// The real program in its window on the demo game: the maker's logo, the
// title screen, and out again with F12 and with the close box answered Yes;
// each way out writes the settings and the system file back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <string>

#include "DemoRun.h"
#include "XClose.h"
#include "support/TestText.h"
#include "tools/demogen/DemoData.h"

using testing_support::ReadFile;

namespace {

constexpr uint32_t Rgb(uint32_t argb) {
    return argb & 0xFFFFFF;
}
constexpr uint32_t kLogo = Rgb(demo::ColorOf("brand", "logo"));
constexpr uint32_t kTitleBackground = Rgb(demo::ColorOf("title/title", "background"));
// The title's first button (the manual) and a point on it.
constexpr demo::Region kManual = demo::RegionOf("title/title", "title", 0, demo::Look::Normal);
constexpr int kManualX = 520, kManualY = 320;

class DemoWindowTest : public DemoRunTest {};

TEST_F(DemoWindowTest, TheDemoGoesFromTheLogoToTheTitleAndEndsWithCodeZero) {
    struct Case {
        const char* what;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"F12",
         [this] {
             Focus(main_);
             Keys("F12");
         }},
        {"the close box answered Yes",
         [this] {
             ASSERT_TRUE(SendWindowClose(std::stoul(main_)));
             Answer(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(dir.File("bin/orvella.ini").c_str());
        std::remove(dir.File("bin/save00.dat").c_str());
        Start();
        ASSERT_TRUE(FindClient()) << RunLog();
        // The pointer away from the window, so that no button is pointed at.
        Shell("xdotool mousemove 1270 1010");
        ASSERT_TRUE(WaitFor(10, [&] { return ClientPixel(400, 300) == kLogo; })) << "no logo\n" << RunLog();
        ASSERT_TRUE(WaitFor(20, [&] { return ClientPixel(100, 100) == kTitleBackground; })) << "no title\n" << RunLog();
        // The buttons have faded in with the background.
        EXPECT_TRUE(WaitFor(2, [&] { return ClientPixel(kManualX, kManualY) == Rgb(kManual.color); }));
        EXPECT_TRUE(Running());
        c.leave();
        const int code = WaitExit();
        EXPECT_EQ(code, 0) << RunLog();
        if (code < 0) {
            // Still running: the next case needs the display to itself.
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
            continue;
        }
        const std::string ini = ReadFile(dir.File("bin/orvella.ini"));
        EXPECT_NE(ini.find("[ORVELLA]"), std::string::npos) << ini;
        EXPECT_NE(ini.find("FullScreen=0"), std::string::npos) << ini;
        // The system file, written as the pass ends: the default hero names.
        const std::string system = ReadFile(dir.File("bin/save00.dat"));
        ASSERT_GT(system.size(), 132u);
        EXPECT_EQ(std::string(system.c_str() + 4), "Quendal");
        EXPECT_EQ(std::string(system.c_str() + 68), "Ferrin");
    }
}

}  // namespace
