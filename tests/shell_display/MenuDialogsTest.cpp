// The game's dialogs in the real program: the demo game runs to its first
// page wait, and each dialog opens from its menu command, shows its controls
// over the frozen picture, and closes with Esc and with OK; what OK chose
// reaches the settings file, the system file and the save folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DemoRun.h"
#include "support/TestText.h"

using testing_support::ReadFile;

namespace {

std::string Utf8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

// Where the menu bar's three menus are, from the window's left, and the
// height of the bar's row to click in.
constexpr int kSystemMenuX = 30, kScenarioMenuX = 102, kDebugMenuX = 170;
constexpr int kMenuY = 12;
// The title's background, and its start button on the client area.
constexpr uint32_t kTitleBackground = 0x283C78;
constexpr int kStartX = 596, kStartY = 372;
// The page mark blinks at the bottom right until a dialog stops the frames.
constexpr int kMarkLeft = 720, kMarkTop = 530;

class MenuDialogsTest : public DemoRunTest {
protected:
    // Pixels of the client area that differ, leaving out the dialog's
    // rectangle and the blinking page mark.
    int Differences(const ScreenPixels& a, const ScreenPixels& b, const Rect& dialog) {
        int n = 0;
        for (int y = client_.y; y < client_.y + client_.height; ++y)
            for (int x = client_.x; x < client_.x + client_.width; ++x) {
                if (dialog.Contains(x, y) || (x - client_.x >= kMarkLeft && y - client_.y >= kMarkTop)) continue;
                if (a.At(x, y) != b.At(x, y)) ++n;
            }
        return n;
    }
    // Opens a dialog from the menu: a click on the menu, Down to its item
    // and Enter. The dialog's window, or "".
    std::string Open(int menuX, int downs, const std::string& caption) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            Shell("xdotool mousemove --window " + main_ + " " + std::to_string(menuX) + " " + std::to_string(kMenuY) +
                  " click 1");
            Sleep(400);
            std::string keys;
            for (int i = 0; i < downs; ++i) keys += "Down ";
            Keys(keys + "Return");
            const std::string found = FindWindow("^" + caption + "$");
            if (!found.empty()) return found;
            Keys("Escape Escape");
        }
        return "";
    }
};

TEST_F(MenuDialogsTest, EachDialogOpensFromTheMenuWhileTheDemoRuns) {
    Start({"-D"});
    ASSERT_TRUE(FindClient()) << RunLog();
    ASSERT_TRUE(WaitFor(20, [&] { return ClientPixel(100, 100) == kTitleBackground; })) << "no title screen";
    Sleep(500);
    // One jump onto the start button, then the click.
    Shell("xdotool mousemove --window " + main_ + " " + std::to_string(kStartX) + " " +
          std::to_string(kStartY + (client_.y - windowRect_.y)));
    Sleep(300);
    Shell("xdotool click 1");
    ASSERT_TRUE(WaitFor(10, [&] { return ClientPixel(100, 100) != kTitleBackground; })) << "the game did not start";
    // The first page wait: the picture stands still but for its mark.
    ScreenPixels last = Client();
    ASSERT_TRUE(WaitFor(20, [&] {
        Sleep(600);
        ScreenPixels now = Client();
        const bool still = Differences(last, now, {}) == 0;
        last = std::move(now);
        return still;
    }));

    struct Case {
        const char* what;
        int menuX, downs;
        const char8_t* caption;
        std::string okKeys;  // what chooses something and ends with OK
        std::string typed;   // typed before the last key of okKeys
        int settle;          // ms to let what OK started finish
    };
    const Case cases[] = {
        {"sound settings: the master volume to its minimum", kSystemMenuX, 3, u8"サウンド設定",
         "Tab Tab Tab Tab Home Return", "", 300},
        {"system settings: red to its minimum", kSystemMenuX, 4, u8"システム設定", "Tab Tab Tab End Return", "", 300},
        {"hero name: a new family name", kSystemMenuX, 5, u8"主人公名変更", "Tab Tab ctrl+a Return", "Abc", 300},
        {"debug window: its close button", kDebugMenuX, 1, u8"デバッグウィンドウ", "shift+Tab Return", "", 300},
        {"save: the line below the cursor", kScenarioMenuX, 2, u8"セーブ", "Down Return", "", 3000},
        {"load: the slot saved last", kScenarioMenuX, 3, u8"ロード", "Return", "", 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string caption = Utf8(c.caption);
        for (bool ok : {false, true}) {
            const ScreenPixels before = Client();
            const std::string dialog = Open(c.menuX, c.downs, caption);
            ASSERT_FALSE(dialog.empty()) << "the dialog did not open\n" << RunLog();
            Sleep(300);
            Rect d;
            ASSERT_TRUE(WindowPlace(std::stoul(dialog), d.x, d.y, d.width, d.height));
            // Centred over the main window, and not empty.
            EXPECT_NEAR(d.x + d.width / 2, windowRect_.x + windowRect_.width / 2, 2);
            EXPECT_NEAR(d.y + d.height / 2, windowRect_.y + windowRect_.height / 2, 2);
            const ScreenPixels face = CaptureScreen(d.x, d.y, d.width, d.height);
            std::vector<uint32_t> colours;
            for (uint32_t p : face.pixels) {
                if (colours.size() > 16) break;
                if (std::find(colours.begin(), colours.end(), p) == colours.end()) colours.push_back(p);
            }
            EXPECT_GT(colours.size(), 16u) << "the controls are drawn";
            // No frame runs while it is open; the window keeps its picture.
            const ScreenPixels during = Client();
            Sleep(500);
            EXPECT_EQ(Differences(during, Client(), d), 0);
            EXPECT_EQ(Differences(before, during, d), 0);

            Focus(dialog);
            if (!ok) {
                Keys("Escape");
            } else {
                const std::string& keys = c.okKeys;
                const size_t lastKey = keys.rfind(' ');
                if (!c.typed.empty()) {
                    Keys(keys.substr(0, lastKey));
                    Shell("xdotool type --delay 60 '" + c.typed + "'");
                    Keys(keys.substr(lastKey + 1));
                } else {
                    Keys(keys);
                }
            }
            WaitGone("^" + caption + "$");
            EXPECT_TRUE(Shell("xdotool search --onlyvisible --name '^" + caption + "$'").empty())
                << (ok ? "OK" : "Esc") << " closes it";
            Sleep(c.settle);
            if (!ok) {
                EXPECT_EQ(Differences(before, Client(), {}), 0) << "the window is whole again after Esc";
            }
            Focus(main_);
        }
    }

    Keys("F12");
    ASSERT_EQ(WaitExit(), 0) << RunLog();
    const std::string log = RunLog();
    EXPECT_NE(log.find("Load Start (number="), std::string::npos) << log;
    const std::string ini = ReadFile(dir.File("bin/orvella.ini"));
    EXPECT_NE(ini.find("MainVolume=0\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("BaseColor=0,64,240,160\r\n"), std::string::npos) << ini;
    const std::string system = ReadFile(dir.File("bin/save00.dat"));
    ASSERT_GT(system.size(), 132u);
    EXPECT_EQ(std::string(system.c_str() + 4), "Abc");
    EXPECT_EQ(std::string(system.c_str() + 68), "Ferrin");
    struct stat st;
    EXPECT_TRUE(stat(dir.File("bin/save/save01.dat").c_str(), &st) == 0 ||
                stat(dir.File("bin/save/save02.dat").c_str(), &st) == 0);
}

}  // namespace
