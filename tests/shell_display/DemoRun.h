#pragma once
// The real program on the demo game's data, as an installation holds it, and
// what a test reads of its window: the client area on the screen and its
// pixels.
#include <functional>
#include <string>

#include "ProgramRun.h"
#include "XCapture.h"

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

class DemoRunTest : public ProgramRunTest {
protected:
    // The program's resources and the demo's three archives under data/.
    void SetUp() override;

    // Finds the main window and its client area (800 x 600, below the menu
    // bar) on the screen.
    bool FindClient();
    ScreenPixels Client();
    // 0xRRGGBB at client coordinates.
    uint32_t ClientPixel(int x, int y);
    // Asks every tenth of a second, for up to `seconds`.
    bool WaitFor(int seconds, const std::function<bool()>& ready);
    void Keys(const std::string& keys);
    void Focus(const std::string& window);

    std::string main_;
    Rect windowRect_, client_;
};

void Sleep(int ms);
