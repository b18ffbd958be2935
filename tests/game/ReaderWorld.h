#pragma once
// The game world with a reader: square test glyphs, voices to hear, a page
// mark to see, and a reader who acts at each page wait.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PlayerFiles.h"
#include "foundation/InputState.h"
#include "host/FontRasterizer.h"
#include "support/FakeFonts.h"

namespace game_test {

// The page mark's colour in the world's system picture.
constexpr uint32_t kPageMarkColor = 0xFFF0F000;
// Where the page mark shows on the screen, and where the text layer begins.
constexpr int32_t kPageMarkScreenX = 752;
constexpr int32_t kPageMarkScreenY = 560;
constexpr int32_t kTextScreenX = 24;
constexpr int32_t kTextScreenY = 444;
// A run still going at this frame is ended by a return to the title.
constexpr int kGuardFrame = 20000;

// The input of one frame: the bits pressed (and held) with the pointer at (x, y).
InputStateWords Press(int32_t x, int32_t y, uint32_t bits = InputBit::MouseLeft);
// A left click on the picture, away from every button.
InputStateWords Click();
// A left click on a side button of the message window.
InputStateWords ClickButton(int button);
// Bits held without a new press.
InputStateWords Hold(uint32_t bits);

class ReaderTest : public PlayerFilesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new host for the next run of a table's case, with an empty history,
    // no waits seen and no reader's actions.
    void NextCase();

    // True while a page wait shows its mark.
    static bool Waiting();
    // The history as "text" or "text/voice".
    static std::vector<std::string> History();

    // What the reader does at each page wait, one action per wait (a click
    // when none is left): the input of the frame after the wait begins. A
    // wait still going `patience` frames later gets a click.
    int patience = 30;
    std::deque<InputStateWords> reader;
    // The newest message at each page wait, in order.
    std::vector<std::string> waitedAt;
    // The frame each wait began in.
    std::vector<int> waitFrames;
    // Called from every frame step after the reader.
    std::function<void(int frame)> alsoOnFrame;

    testing_support::FakeRasterizer fonts;

private:
    std::unique_ptr<host::ScopedFontRasterizer> fontGuard_;
    bool waiting_ = false;
    int waitStart_ = 0;
};

}  // namespace game_test
