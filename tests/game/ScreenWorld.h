#pragma once
// The world of the sprite-drawn screens: the game world with the demo's
// screen pictures in the script archive, the demo's interface picture, fonts
// whose glyphs fill their cells, and a hand that moves the pointer and
// presses buttons between frame steps.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "GameWorld.h"
#include "host/FontRasterizer.h"
#include "support/FakeFonts.h"
#include "tools/demogen/DemoData.h"

class SceneNode;

namespace game_test {

// Text comes out of the antialiased layer within a few steps of its colour.
inline bool Near(uint32_t argb, uint32_t want) {
    for (int shift : {0, 8, 16}) {
        const int a = (argb >> shift) & 0xFF, b = (want >> shift) & 0xFF;
        if (a - b > 12 || b - a > 12) return false;
    }
    return true;
}
inline bool IsWhite(uint32_t argb) {
    return Near(argb, 0xFFFFFFFF);
}
inline bool IsRed(uint32_t argb) {
    return Near(argb, 0xFFFF0000);
}

// A picture of the demo table as a flat picture.
FlatPicture DemoPicture(std::string_view name);
// The colour the demo table gives a region of a picture.
uint32_t DemoColor(std::string_view picture, std::string_view region, int32_t index = 0,
                   demo::Look look = demo::Look::Plain);

class ScreenTest : public GameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The hand, for the frames after the current one: where the pointer is,
    // what is held. A press shows in Pressed (and Repeat) of the first frame
    // that holds it.
    void Move(int32_t x, int32_t y);
    void Hold(uint32_t bits);
    void LetGo(uint32_t bits);
    // Pointer to (x, y) and a press there in the next frame, let go in the one after.
    void Click(int32_t x, int32_t y, uint32_t button = InputBit::MouseLeft);

    // Runs `what` once the frame step `frame` is done (absolute, frames
    // counts from 1), or once `ready` holds after a frame step.
    void After(int frame, std::function<void()> what);
    void Once(std::function<bool()> ready, std::function<void()> what);
    // The same `what` each time, one after another, `gap` frames apart.
    void Then(int gap, std::function<void()> what);

    // RootObject's children, in order.
    std::vector<SceneNode*> RootList() const;

    // Called after each frame step, before the hand's plans.
    std::function<void(int frame)> watch;
    // A screen still running after this many frame steps is ended with an error.
    int frameLimit = 30000;
    testing_support::FakeRasterizer fonts;

private:
    struct Plan {
        std::function<bool()> ready;
        std::function<void()> what;
    };
    void Drive(int frame);

    std::unique_ptr<host::ScopedFontRasterizer> fontGuard_;
    std::vector<Plan> plans_;
    int lastPlanned_ = 0;
    InputStateWords hand_;
    uint32_t releaseNext_ = 0;
};

}  // namespace game_test
