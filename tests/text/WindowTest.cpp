/*
 * Checks text layers, the click wait and the opening and closing of message windows. The work is
 * done by tasks that advance one step per Update and report progress in result until it equals
 * ACT::kFinished. Most tests step a task by hand and inspect the scene in between; RunClickWait
 * and CloseWait drive it themselves and run the frame step handler between updates. Input bits,
 * click hooks and the task pool are global, so the base fixture sets them up and puts them back.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "draw/display/LayerObject.h"
#include "draw/display/PictureObject.h"
#include "draw/fonts/GlyphCache.h"
#include "draw/text/MessageWindow.h"
#include "draw/text/TextLayer.h"
#include "foundation/ACT.h"
#include "foundation/FrameStep.h"
#include "foundation/InputState.h"
#include "host/headless/HeadlessClock.h"
#include "scene/Geometry.h"
#include "support/FakeFonts.h"

namespace {

using testing_support::FakeRasterizer;

int Children(SceneParent& parent) {
    int n = 0;
    for (SceneNode* c = parent.FirstChild(); c; c = c->NextSibling()) ++n;
    return n;
}

// Records the number of free tasks after the pool is set up and expects the same number at the
// end, so a leaked task fails the test that leaked it. Derived fixtures must destroy their objects
// before calling this TearDown, because it shuts the pool down.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitActSlots();
        InputState = InputStateWords{};
        GlyphCache::Instance().Clear();
        freeActs = CountFreeActs();
    }
    void TearDown() override {
        EXPECT_EQ(CountFreeActs(), freeActs) << "every task back in the pool";
        InputState = InputStateWords{};
        SetClickWaitHooks(ClickWaitHooks{});
        ShutdownActSlots();
    }

    FakeRasterizer fake;
    host::ScopedFontRasterizer scoped{&fake};
    host::HeadlessClock clock{5000};
    host::ScopedClock scopedClock{&clock};
    int freeActs = 0;
};

// Updates a task once a frame until it finishes; returns the updates made.
int RunToEnd(ACT* task, int limit = 1000) {
    int updates = 0;
    // The limit turns a task that never finishes into a wrong count instead of a hang. A task that
    // is already finished gives 0.
    while (task->result != ACT::kFinished && updates < limit) {
        task->Update();
        ++updates;
    }
    return updates;
}

TEST_F(WindowTest, TextLayerConstruction) {
    TextLayer* layer = new TextLayer(200, 48);
    EXPECT_EQ(layer->Sprite().Params().flags, static_cast<uint32_t>(DrawSourceAlpha));
    EXPECT_EQ(layer->Canvas().Antialias(), 1);
    EXPECT_EQ(layer->Width(), 200);
    EXPECT_EQ(layer->Height(), 48);
    EXPECT_EQ(layer->Canvas().Buffer().Pixel32(10, 10), 0u);
    EXPECT_EQ(layer->style.effects, static_cast<uint32_t>(EffectBold | EffectShadow));
    layer->DrawString(nullptr, 0xFFFFFFFF, 0, "a", nullptr, 0);
    EXPECT_EQ(layer->Canvas().Font(), layer->Font());
    layer->Clear(0xFF112233);
    EXPECT_EQ(layer->Canvas().Buffer().Pixel32(10, 10), 0xFF112233u);
    // Calling through the writer interface checks that Hide and Show reach both the layer and its
    // sprite.
    TextWriter* writer = layer;
    writer->Hide();
    EXPECT_FALSE(layer->IsShown());
    EXPECT_EQ(layer->Sprite().Visible(), 0);
    writer->Show();
    EXPECT_TRUE(layer->IsShown());
    layer->Destroy();
}

// Puts a text layer at (10, 20) under a parent and installs hooks in which channel 3 alone can be
// playing. The hook lambdas capture nothing, so the state they use is static and must be reset for
// each test. The hooks also point at picture, and the base TearDown clears them before that member
// is destroyed.
class ClickWaitTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        picture.Create(128, 32);
        ClickWaitHooks hooks;
        hooks.picture = &picture;
        hooks.isChannelPlaying = [](int channel) { return channel == 3 && voicePlaying ? 1 : 0; };
        hooks.stopChannel = [](int channel) { stopped.push_back(channel); };
        SetClickWaitHooks(hooks);
        voicePlaying = false;
        stopped.clear();
        parent->AddChild(layer);
        layer->SetPosition(10, 20);
    }
    void TearDown() override {
        parent->Destroy();
        WindowTest::TearDown();
    }

    static bool voicePlaying;
    static std::vector<int> stopped;
    DibSurface picture{32};
    LayerObject* parent = new LayerObject;
    TextLayer* layer = new TextLayer(100, 40);
};
bool ClickWaitTest::voicePlaying = false;
std::vector<int> ClickWaitTest::stopped;

uint32_t ResultBits(ACT* task) {
    // The task writes its answer through this pointer during Send. The odd starting value tells a
    // task that did not answer from one that answered 0.
    uint32_t bits = 0xDEAD;
    task->Send(ActMessage::GetResult, 0, reinterpret_cast<uintptr_t>(&bits));
    return bits;
}

// The cursor sits at the layer's bottom right corner, (10 + 100, 20 + 40), and its source
// rectangle moves 16 pixels for 100 ms. A click takes result from 0 to 2, and one more update
// finishes the task and hides the cursor, which stays in the scene until the task is released.
TEST_F(ClickWaitTest, CursorAnimatesUntilAClick) {
    ActPtr task(layer->CreateClickWaitTask(1, -1));
    ASSERT_EQ(Children(*parent), 2) << "the cursor stands beside the layer";
    auto* cursor = dynamic_cast<PictureObject*>(parent->LastChild());
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(TruncateToInt32(cursor->Position.x), 110);
    EXPECT_EQ(TruncateToInt32(cursor->Position.y), 60);
    EXPECT_EQ(cursor->Sprite().Params().flags, static_cast<uint32_t>(DrawSourceAlpha));
    task->Update();
    EXPECT_EQ(task->result, 0);
    clock.Advance(100);
    task->Update();
    EXPECT_EQ(cursor->Sprite().Bounds().left, 64);
    clock.Advance(100);
    task->Update();
    EXPECT_EQ(cursor->Sprite().Bounds().left, 80);
    InputState.Pressed = InputBit::MouseLeft;
    task->Update();
    EXPECT_EQ(task->result, 2);
    task->Update();
    EXPECT_EQ(task->result, ACT::kFinished);
    EXPECT_FALSE(cursor->IsShown());
    EXPECT_EQ(ResultBits(task.get()), InputBit::MouseLeft);
    task.reset();
    EXPECT_EQ(Children(*parent), 1) << "the cursor goes with the task";
}

// Holding the right button starts the timed wait, result 1, and releasing it does not cancel the
// wait. The delay runs from that update: at 499 ms the task still waits, at 500 it moves on.
TEST_F(ClickWaitTest, AutoAdvanceWhileHeld) {
    layer->autoDelay = 500;
    ActPtr task(layer->CreateClickWaitTask(0, -1));
    InputState.Held = InputBit::MouseRight;
    task->Update();
    EXPECT_EQ(task->result, 1);
    InputState.Held = 0;
    clock.Advance(499);
    task->Update();
    EXPECT_EQ(task->result, 1);
    clock.Advance(1);
    task->Update();
    EXPECT_EQ(task->result, 2);
}

// With autoDelay at 0 the right button has no effect, pressed or held. A negative delay does enter
// the timed state but stays there, even after 100 seconds.
TEST_F(ClickWaitTest, WithoutAutoDelayTheRightButtonDoesNotAdvance) {
    ActPtr task(layer->CreateClickWaitTask(0, -1));
    InputState.Pressed = InputBit::MouseRight;
    InputState.Held = InputBit::MouseRight;
    task->Update();
    EXPECT_EQ(task->result, 0);
    EXPECT_EQ(ResultBits(task.get()), 0u);
    layer->autoDelay = -1;  // a negative delay never advances by itself
    ActPtr never(layer->CreateClickWaitTask(0, -1));
    never->Update();
    EXPECT_EQ(never->result, 1);
    clock.Advance(100000);
    never->Update();
    EXPECT_EQ(never->result, 1);
}

// The voice ends and Ok is pressed before the same update. The end of the voice wins, so the
// reported bits stay 0, and the finishing update stops channel 3.
TEST_F(ClickWaitTest, EndsWhenTheVoiceStops) {
    voicePlaying = true;
    ActPtr task(layer->CreateClickWaitTask(0, 3));
    task->Update();
    EXPECT_EQ(task->result, 0);
    voicePlaying = false;
    InputState.Pressed = InputBit::Ok;
    task->Update();
    EXPECT_EQ(task->result, 2);
    EXPECT_EQ(ResultBits(task.get()), 0u);
    task->Update();
    EXPECT_EQ(stopped, std::vector<int>{3});
}

TEST_F(ClickWaitTest, RunClickWaitRunsFramesAndGivesTheTaskBack) {
    int frames = 0;
    {
        ScopedFrameStepHandler step([&] {
            if (++frames == 3) InputState.Pressed = InputBit::Ok;
        });
        EXPECT_EQ(layer->RunClickWait(0, -1), InputBit::Ok);
    }
    EXPECT_EQ(frames, 4) << "the click's frame, then one to finish";
    EXPECT_EQ(Children(*parent), 1);
    // The click is cleared so that the second wait does not start with one pending. The throwing
    // handler then checks that unwinding releases the task and its cursor.
    InputState.Pressed = 0;
    ScopedFrameStepHandler thrower([] { throw std::runtime_error("quit"); });
    EXPECT_THROW(layer->RunClickWait(0, -1), std::runtime_error);
    EXPECT_EQ(Children(*parent), 1) << "the cursor is gone with the task";
}

// Make hides the window because opening one that is already shown finishes at once. A test that
// destroys the window itself must set the pointer to null, or TearDown would destroy it twice.
class MessageWindowTest : public WindowTest {
protected:
    void TearDown() override {
        if (window) window->Destroy();
        WindowTest::TearDown();
    }
    MessageWindow* Make(int32_t w, int32_t h, int32_t effect) {
        window = new MessageWindow(w, h, 10, 20, 5, 15);
        window->effect = effect;
        window->Hide();
        return window;
    }
    MessageWindow* window = nullptr;
};

TEST_F(MessageWindowTest, Construction) {
    MessageWindow* w = Make(200, 100, 0);
    EXPECT_EQ(Children(*w), 2);
    EXPECT_EQ(w->FirstChild(), w->frame);
    EXPECT_EQ(w->frame->Sprite().Params().flags, static_cast<uint32_t>(DrawOpacity | DrawSourceAlpha));
    EXPECT_EQ(w->frame->Sprite().Params().opacity, 128);
    EXPECT_EQ(w->frame->Canvas().Buffer().Pixel32(50, 50), 0xFF000000u);
    // The margins are left 10, right 20, top 5 and bottom 15: 200 - 30 = 170 wide, 100 - 20 = 80
    // high, placed at (10, 5).
    EXPECT_EQ(w->text->Width(), 170);
    EXPECT_EQ(w->text->Height(), 80);
    EXPECT_EQ(TruncateToInt32(w->text->Position.x), 10);
    EXPECT_EQ(TruncateToInt32(w->text->Position.y), 5);
    EXPECT_EQ(w->textSpeed, 0);
}

// With no effect the task is finished as soon as it is made, without an update.
TEST_F(MessageWindowTest, NoEffectOpensAndClosesAtOnce) {
    MessageWindow* w = Make(200, 100, WindowEffectNone);
    ActPtr open(w->MakeOpenACT());
    EXPECT_EQ(open->result, ACT::kFinished);
    EXPECT_TRUE(w->IsShown());
    EXPECT_TRUE(w->text->IsShown());
    ActPtr again(w->MakeOpenACT());
    EXPECT_EQ(again->result, ACT::kFinished) << "a shown window stays as it is";
    ActPtr close(w->MakeCloseACT());
    EXPECT_EQ(close->result, ACT::kFinished);
    EXPECT_FALSE(w->IsShown());
}

TEST_F(MessageWindowTest, UnknownEffectActsAsNone) {
    MessageWindow* w = Make(200, 100, 9);
    ActPtr open(w->MakeOpenACT());
    EXPECT_EQ(open->result, ACT::kFinished);
    EXPECT_TRUE(w->IsShown());
    EXPECT_EQ(w->CloseWait(), 0);
    EXPECT_FALSE(w->IsShown());
}

// The first update shows the frame at opacity 0 and later ones add 2 until the opacity it had
// before is reached. For 128 that is 1 + 64 = 65 updates; 127 also takes 65, as the last step from
// 126 is cut to 127; 0 is done after the first. The text stays hidden until then.
TEST_F(MessageWindowTest, FadeRisesTwoAFrameToTheFrameOpacity) {
    struct Case {
        int32_t opacity;
        int updates;
    } cases[] = {{128, 65}, {127, 65}, {0, 1}};
    for (const Case& c : cases) {
        MessageWindow* w = Make(200, 100, WindowEffectFade);
        DrawParams p = w->frame->Sprite().Params();
        p.opacity = c.opacity;
        w->frame->Sprite().SetDrawParams(&p, 1);
        ActPtr open(w->MakeOpenACT());
        EXPECT_FALSE(w->text->IsShown());
        open->Update();
        EXPECT_TRUE(w->IsShown());
        EXPECT_EQ(w->frame->Sprite().Params().opacity, 0);
        EXPECT_EQ(1 + RunToEnd(open.get()), c.updates) << c.opacity;
        EXPECT_EQ(w->frame->Sprite().Params().opacity, c.opacity);
        EXPECT_TRUE(w->text->IsShown());
        open.reset();
        w->Destroy();
        window = nullptr;
    }
}

// Closing starts with one update at the full 128 and then falls by 2, reaching 0 at update 65. The
// frame's opacity is put back afterwards because the next opening takes its target from it; left
// at 0, the window would open invisible.
TEST_F(MessageWindowTest, CloseThenOpenRestoresTheOpacity) {
    MessageWindow* w = Make(200, 100, WindowEffectFade);
    w->Show();
    ActPtr close(w->MakeCloseACT());
    EXPECT_FALSE(w->text->IsShown());
    close->Update();
    EXPECT_EQ(w->frame->Sprite().Params().opacity, 128);
    close->Update();
    EXPECT_EQ(w->frame->Sprite().Params().opacity, 126);
    EXPECT_EQ(2 + RunToEnd(close.get()), 65);
    EXPECT_FALSE(w->IsShown());
    EXPECT_TRUE(w->text->IsShown()) << "ready for the next opening";
    EXPECT_EQ(w->frame->Sprite().Params().opacity, 128);
    ActPtr open(w->MakeOpenACT());
    RunToEnd(open.get());
    EXPECT_EQ(w->frame->Sprite().Params().opacity, 128);
}

// The first strip has left = (width - 1) / 2 and right = width - left, so 800 gives 399 to 401 and
// 799 gives 399 to 400. Both edges then move 8 pixels per update: 399 / 8 rounds up to 50 updates,
// and 7 / 8 to 1. The frame's position follows the left edge, which keeps the visible part in
// place on screen.
TEST_F(MessageWindowTest, HorizontalWipe) {
    struct Case {
        int32_t width;
        RECT strip;
        int further;  // updates after the first until finished
    } cases[] = {{800, {399, 0, 401, 100}, 50}, {799, {399, 0, 400, 100}, 50}, {16, {7, 0, 9, 100}, 1}};
    for (const Case& c : cases) {
        MessageWindow* w = Make(c.width, 100, WindowEffectWipeAcross);
        w->frame->SetPosition(0, 0);
        ActPtr open(w->MakeOpenACT());
        open->Update();
        const RECT& b = w->frame->Sprite().Bounds();
        EXPECT_EQ(b.left, c.strip.left) << c.width;
        EXPECT_EQ(b.right, c.strip.right) << c.width;
        EXPECT_EQ(b.bottom, 100);
        EXPECT_EQ(TruncateToInt32(w->frame->Position.x), c.strip.left);
        EXPECT_EQ(RunToEnd(open.get()), c.further) << c.width;
        EXPECT_EQ(w->frame->Sprite().Bounds().left, 0);
        EXPECT_EQ(w->frame->Sprite().Bounds().right, c.width);
        EXPECT_EQ(TruncateToInt32(w->frame->Position.x), 0);
        EXPECT_TRUE(w->text->IsShown());
        // Closing narrows it back and restores the frame.
        ActPtr close(w->MakeCloseACT());
        close->Update();
        close->Update();
        // The second closing update has taken 8 pixels from either side. At width 16 that already
        // uses up the whole frame, so the check is limited to the wide cases.
        if (c.width > 100) {
            EXPECT_EQ(w->frame->Sprite().Bounds().left, 8);
            EXPECT_EQ(TruncateToInt32(w->frame->Position.x), 8);
        }
        RunToEnd(close.get());
        EXPECT_FALSE(w->IsShown());
        EXPECT_EQ(w->frame->Sprite().Bounds().left, 0);
        EXPECT_EQ(w->frame->Sprite().Bounds().right, c.width);
        EXPECT_EQ(TruncateToInt32(w->frame->Position.x), 0);
        // The tasks work on the window's frame, so they are released before the window is
        // destroyed.
        open.reset();
        close.reset();
        w->Destroy();
        window = nullptr;
    }
}

// The same rule applied to the height: (100 - 1) / 2 = 49 and 100 - 49 = 51, with the vertical
// position following the top edge.
TEST_F(MessageWindowTest, VerticalWipe) {
    MessageWindow* w = Make(200, 100, WindowEffectWipeDown);
    w->frame->SetPosition(0, 0);
    ActPtr open(w->MakeOpenACT());
    open->Update();
    EXPECT_EQ(w->frame->Sprite().Bounds().top, 49);
    EXPECT_EQ(w->frame->Sprite().Bounds().bottom, 51);
    EXPECT_EQ(TruncateToInt32(w->frame->Position.y), 49);
    RunToEnd(open.get());
    EXPECT_EQ(w->frame->Sprite().Bounds().top, 0);
    EXPECT_EQ(w->frame->Sprite().Bounds().bottom, 100);
    EXPECT_EQ(TruncateToInt32(w->frame->Position.y), 0);
}

// The fade from 128 needs 65 updates, and a frame runs between two updates, which makes 64. In the
// second part the exception leaves CloseWait midway; the pool count in TearDown shows whether its
// task was released.
TEST_F(MessageWindowTest, CloseWaitRunsFramesAndGivesTheTaskBack) {
    MessageWindow* w = Make(200, 100, WindowEffectFade);
    w->Show();
    int frames = 0;
    {
        ScopedFrameStepHandler step([&] { ++frames; });
        EXPECT_EQ(w->CloseWait(), 0);
    }
    EXPECT_EQ(frames, 64) << "no frame after the last update";
    EXPECT_FALSE(w->IsShown());
    w->Show();
    ScopedFrameStepHandler thrower([] { throw std::runtime_error("quit"); });
    EXPECT_THROW(w->CloseWait(), std::runtime_error);
}

}  // namespace
