/*
 * Sets up the demo game's files in the test directory and drives the running program from outside,
 * with xdotool for input and screen captures for output.
 */
#include "DemoRun.h"

#include <thread>

#include "support/TestText.h"

using testing_support::ReadFile;
using testing_support::WriteFile;

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void DemoRunTest::SetUp() {
    ProgramRunTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* f : {"resources/menu.txt", "resources/dialogs.txt", "resources/fonts.conf"}) CopyFromBin(f);
    for (const char* f : {"system.saf", "script.saf", "sound.saf"})
        WriteFile(dir.File(std::string("data/") + f), ReadFile(std::string(DEMO_DATA_DIR) + "/" + f));
}

bool DemoRunTest::FindClient() {
    main_ = FindWindow("^Orvella$");
    Rect w;
    if (main_.empty() || !WindowPlace(std::stoul(main_), w.x, w.y, w.width, w.height)) return false;
    windowRect_ = w;
    // The client area is the bottom 600 rows: a window at y 10 and 626 high puts it at 10 + 626 -
    // 600 = 36.
    client_ = {w.x, w.y + w.height - 600, 800, 600};
    return true;
}

ScreenPixels DemoRunTest::Client() {
    return CaptureScreen(client_.x, client_.y, client_.width, client_.height);
}

uint32_t DemoRunTest::ClientPixel(int x, int y) {
    ScreenPixels p = CaptureScreen(client_.x + x, client_.y + y, 1, 1);
    return p.Empty() ? 0 : p.pixels[0];
}

bool DemoRunTest::WaitFor(int seconds, const std::function<bool()>& ready) {
    // The time ready() takes comes on top: 2 seconds means up to 20 calls and 20 pauses, and 0
    // returns false without a call.
    for (int i = 0; i < seconds * 10; ++i) {
        if (ready()) return true;
        Sleep(100);
    }
    return false;
}

void DemoRunTest::Keys(const std::string& keys) {
    Shell("xdotool key --delay 60 " + keys);
}

void DemoRunTest::Focus(const std::string& window) {
    Shell("xdotool windowfocus --sync " + window + " 2>/dev/null");
    Sleep(200);
}
