#include <gtest/gtest.h>

#include <memory>

#include "draw/display/DisplaySprite.h"
#include "draw/display/WindowView.h"
#include "host/headless/HeadlessFrameSurface.h"

namespace {

constexpr uint32_t kBackground = 0xFF102030;

// A solid surface of one colour.
std::unique_ptr<DibSurface> Solid(int32_t w, int32_t h, uint32_t argb) {
    auto s = std::make_unique<DibSurface>(32);
    EXPECT_TRUE(s->Create(w, h));
    s->Fill(nullptr, argb);
    return s;
}

class WindowViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(view.Attach(&frame), 1);
        view.SetBackgroundColor(kBackground);
    }
    // Every pixel of a rectangle of the window has the colour.
    ::testing::AssertionResult Area(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t argb) {
        for (int32_t y = t; y < b; ++y)
            for (int32_t x = l; x < r; ++x)
                if (frame.Pixel(x, y) != argb)
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                                         << frame.Pixel(x, y) << ", not " << argb;
        return ::testing::AssertionSuccess();
    }

    host::HeadlessFrameSurface frame{100, 20};
    WindowView view;
};

TEST_F(WindowViewTest, AttachTakesTheClientSizeAndOnlyOnce) {
    EXPECT_TRUE(view.Bounds().right == 100 && view.Bounds().bottom == 20);
    ASSERT_NE(view.BackBuffer(), nullptr);
    EXPECT_EQ(view.BackBuffer()->Width(), 640);
    EXPECT_EQ(view.BackBuffer()->Height(), 8);
    EXPECT_EQ(frame.Listener(), &view);

    host::HeadlessFrameSurface other(10, 10);
    EXPECT_EQ(view.Attach(&other), 0);
    WindowView second;
    EXPECT_EQ(second.Attach(&frame), 0);  // the window has its view

    EXPECT_EQ(view.Detach(), &frame);
    EXPECT_EQ(view.BackBuffer(), nullptr);
    EXPECT_EQ(frame.Listener(), nullptr);
    EXPECT_EQ(view.RenderFrame(nullptr, 1), 0);
    EXPECT_EQ(view.Detach(), nullptr);
    EXPECT_EQ(second.Attach(&frame), 1);
    second.Detach();
    EXPECT_EQ(view.Attach(&frame), 1);
}

TEST_F(WindowViewTest, FullRepaintFillsTheBackgroundAndQueuesOneRedraw) {
    ASSERT_EQ(view.RenderFrame(nullptr, 1), 1);
    EXPECT_TRUE(Area(0, 0, 100, 20, kBackground));
    ASSERT_EQ(frame.redraws.size(), 1u);
    EXPECT_EQ(frame.redraws[0].right, 100);
    EXPECT_EQ(frame.redraws[0].bottom, 20);
    EXPECT_EQ(frame.copies.size(), 3u);  // one strip per tile row
    EXPECT_EQ(view.BackBuffer()->DcUses(), 0);

    // Nothing changed: nothing is painted.
    const int paints = frame.paints;
    EXPECT_EQ(view.RenderFrame(nullptr, 0), 1);
    EXPECT_EQ(frame.paints, paints);
}

TEST_F(WindowViewTest, WideWindowIsPaintedInStripsOfAtMost640Pixels) {
    frame.Resize(800, 8);
    frame.copies.clear();
    ASSERT_EQ(view.RenderFrame(nullptr, 0), 1);
    ASSERT_EQ(frame.copies.size(), 2u);
    EXPECT_EQ(frame.copies[0].right, 640);
    EXPECT_EQ(frame.copies[1].left, 640);
    EXPECT_EQ(frame.copies[1].right, 800);
    EXPECT_TRUE(Area(0, 0, 800, 8, kBackground));
}

TEST_F(WindowViewTest, TransparentBackgroundLeavesTheStripAsItWas) {
    ASSERT_EQ(view.RenderFrame(nullptr, 1), 1);
    view.SetBackgroundColor(0x00FFFFFF);
    ASSERT_EQ(view.RenderFrame(nullptr, 0), 1);
    // Nothing was filled: each block shows what the strip held before.
    EXPECT_TRUE(Area(0, 0, 100, 20, kBackground));
}

TEST_F(WindowViewTest, HiddenViewIsSolidBlackWithoutItsChildren) {
    auto picture = Solid(10, 10, 0xFFFF0000);
    new DisplaySprite(&view, picture.get(), nullptr);
    view.SetVisible(0);
    ASSERT_EQ(view.RenderFrame(nullptr, 1), 1);
    EXPECT_TRUE(Area(0, 0, 100, 20, 0xFF000000));
    view.SetVisible(1);
    ASSERT_EQ(view.RenderFrame(nullptr, 0), 1);
    EXPECT_TRUE(Area(0, 0, 10, 10, 0xFFFF0000));
    EXPECT_TRUE(Area(10, 0, 100, 20, kBackground));
}

TEST_F(WindowViewTest, WindowNotifications) {
    frame.Resize(50, 10);
    EXPECT_EQ(view.Bounds().right, 50);
    ASSERT_NE(view.Grid(), nullptr);
    EXPECT_EQ(view.Grid()->Columns(), 2);
    ASSERT_EQ(view.RenderFrame(nullptr, 0), 1);  // a new size repaints everything
    EXPECT_TRUE(Area(0, 0, 50, 10, kBackground));

    EXPECT_EQ(view.SetCursorPos(7, 8), 1);
    EXPECT_EQ(frame.cursorX, 7);
    EXPECT_EQ(frame.cursorY, 8);

    frame.Destroy();
    EXPECT_EQ(view.Window(), nullptr);
    EXPECT_EQ(frame.Listener(), nullptr);
    EXPECT_EQ(view.SetCursorPos(1, 1), 0);
    EXPECT_EQ(view.RenderFrame(nullptr, 0), 0);
}

TEST_F(WindowViewTest, RefusedPaintDrawsNothingAndReleasesTheBackBuffer) {
    frame.paintAllowed = false;
    EXPECT_EQ(view.RenderFrame(nullptr, 1), 0);
    EXPECT_TRUE(frame.copies.empty());
    EXPECT_EQ(view.BackBuffer()->DcUses(), 0);
    frame.paintAllowed = true;
    EXPECT_EQ(view.RenderFrame(nullptr, 1), 1);
    EXPECT_TRUE(Area(0, 0, 100, 20, kBackground));
}

TEST_F(WindowViewTest, GivenWindowIsPaintedWithoutBeginningIt) {
    host::HeadlessFrameSurface target(100, 20);
    ASSERT_EQ(view.RenderFrame(&target, 1), 1);
    EXPECT_EQ(target.paints, 0);
    EXPECT_EQ(target.Pixel(99, 19), kBackground);
    EXPECT_TRUE(frame.copies.empty());
}

TEST_F(WindowViewTest, TileSizeRemakesTheStrip) {
    EXPECT_EQ(view.SetTileSize(64, 16), 1);
    EXPECT_EQ(view.BackBuffer()->Width(), 640);
    EXPECT_EQ(view.BackBuffer()->Height(), 16);
    EXPECT_EQ(view.SetTileSize(128, 8), 1);
    EXPECT_EQ(view.BackBuffer()->Width(), 640 - 640 % 128);
    ASSERT_EQ(view.RenderFrame(nullptr, 1), 1);
    EXPECT_TRUE(Area(0, 0, 100, 20, kBackground));
}

TEST_F(WindowViewTest, ZOrderVisibilityAndMovesOnThePixels) {
    auto red = Solid(40, 10, 0xFFFF0000);
    auto green = Solid(40, 10, 0xFF00FF00);
    auto blue = Solid(40, 10, 0xFF0000FF);
    auto* r = new DisplaySprite(&view, red.get(), nullptr);
    auto* g = new DisplaySprite(&view, green.get(), nullptr);
    auto* b = new DisplaySprite(&view, blue.get(), nullptr);
    r->SetPosition(0, 0);
    g->SetPosition(20, 5);
    b->SetPosition(30, 8);
    r->SetZ(0);
    g->SetZ(1);
    b->SetZ(2);
    ASSERT_EQ(view.RenderFrame(nullptr, 1), 1);
    EXPECT_TRUE(Area(0, 0, 20, 5, 0xFFFF0000));
    EXPECT_TRUE(Area(20, 5, 30, 8, 0xFF00FF00));   // green over red
    EXPECT_TRUE(Area(30, 8, 70, 18, 0xFF0000FF));  // blue over both
    EXPECT_TRUE(Area(70, 0, 100, 20, kBackground));

    // Red to the top: it covers the others where they overlap.
    r->SetZ(5);
    ASSERT_EQ(view.RenderFrame(nullptr, 0), 1);
    EXPECT_TRUE(Area(20, 5, 40, 10, 0xFFFF0000));
    EXPECT_TRUE(Area(40, 8, 70, 18, 0xFF0000FF));

    // Hiding red shows what lies under it.
    r->SetVisible(0);
    ASSERT_EQ(view.RenderFrame(nullptr, 0), 1);
    EXPECT_TRUE(Area(0, 0, 20, 10, kBackground));
    EXPECT_TRUE(Area(20, 5, 30, 8, 0xFF00FF00));
    EXPECT_TRUE(Area(30, 8, 40, 10, 0xFF0000FF));

    // Moving blue repaints its old place and its new one.
    b->SetPosition(60, 0);
    ASSERT_EQ(view.RenderFrame(nullptr, 0), 1);
    EXPECT_TRUE(Area(20, 5, 60, 15, 0xFF00FF00));
    EXPECT_TRUE(Area(60, 0, 100, 10, 0xFF0000FF));
    EXPECT_TRUE(Area(20, 15, 100, 20, kBackground));
    EXPECT_TRUE(Area(60, 10, 70, 15, kBackground));

    // Destroying green repaints the area it covered.
    delete g;
    ASSERT_EQ(view.RenderFrame(nullptr, 0), 1);
    EXPECT_TRUE(Area(0, 0, 60, 20, kBackground));
    EXPECT_TRUE(Area(60, 0, 100, 10, 0xFF0000FF));
}

TEST_F(WindowViewTest, GroupsClipTheirChildren) {
    auto red = Solid(40, 10, 0xFFFF0000);
    auto* group = new DisplayNode(&view);
    const RECT box{0, 0, 20, 20};
    group->SetBounds(&box);
    group->SetPosition(10, 0);
    auto* sprite = new DisplaySprite(group, red.get(), nullptr);
    sprite->SetPosition(5, 0);
    ASSERT_EQ(view.RenderFrame(nullptr, 1), 1);
    EXPECT_TRUE(Area(15, 0, 30, 10, 0xFFFF0000));
    EXPECT_TRUE(Area(30, 0, 100, 10, kBackground));  // cut at the group's edge
    group->SetClipChildren(0);
    ASSERT_EQ(view.RenderFrame(nullptr, 0), 1);
    EXPECT_TRUE(Area(15, 0, 55, 10, 0xFFFF0000));
}

TEST(DisplaySpriteTest, BoundsFollowTheSurface) {
    DibSurface a(32), b(32);
    ASSERT_TRUE(a.Create(10, 5));
    ASSERT_TRUE(b.Create(7, 3));
    DisplaySprite sprite(nullptr, &a, nullptr);
    EXPECT_TRUE(sprite.Bounds().right == 10 && sprite.Bounds().bottom == 5);
    EXPECT_EQ(sprite.SetSurface(&b, nullptr), &a);
    EXPECT_TRUE(sprite.Bounds().right == 7 && sprite.Bounds().bottom == 3);
    const RECT part{1, 1, 4, 2};
    sprite.SetSurface(&b, &part);
    EXPECT_TRUE(sprite.Bounds().left == 1 && sprite.Bounds().right == 4);

    DisplaySprite none(nullptr, nullptr, nullptr);
    EXPECT_TRUE(none.Bounds().right == 0 && none.Bounds().bottom == 0);

    DrawParams p;
    p.flags = DrawOpacity;
    p.opacity = 9;
    sprite.SetDrawParams(&p, 1);
    EXPECT_EQ(sprite.Params().opacity, 9);
    EXPECT_TRUE(sprite.Pending().right == 4);  // invalidated whole
    sprite.SetDrawParams(nullptr, 0);
    EXPECT_EQ(sprite.Params().flags, 0u);
}

TEST_F(WindowViewTest, SurfaceSpriteShowsItsOwnSurface) {
    auto* canvas = new SurfaceSprite(&view, 32);
    EXPECT_TRUE(canvas->Bounds().right == 0);  // nothing before Create
    ASSERT_EQ(canvas->Create(10, 10), 1);
    EXPECT_TRUE(canvas->Bounds().right == 10 && canvas->Bounds().bottom == 10);
    EXPECT_EQ(canvas->Surface(), static_cast<DibSurface*>(canvas));
    canvas->Fill(nullptr, 0xFF00FF00);
    ASSERT_EQ(view.RenderFrame(nullptr, 1), 1);
    EXPECT_TRUE(Area(0, 0, 10, 10, 0xFF00FF00));

    // Drawing into it shows after an Invalidate, not before.
    canvas->Fill(nullptr, 0xFFFFFFFF);
    ASSERT_EQ(view.RenderFrame(nullptr, 0), 1);
    EXPECT_TRUE(Area(0, 0, 10, 10, 0xFF00FF00));
    const RECT part{0, 0, 5, 5};
    canvas->Invalidate(&part);
    ASSERT_EQ(view.RenderFrame(nullptr, 0), 1);
    EXPECT_TRUE(Area(0, 0, 5, 5, 0xFFFFFFFF));

    // Another surface is not taken, only the rectangle.
    DibSurface other(32);
    ASSERT_TRUE(other.Create(3, 3));
    const RECT small{0, 0, 2, 2};
    canvas->SetSurface(&other, &small);
    EXPECT_EQ(canvas->Surface(), static_cast<DibSurface*>(canvas));
    EXPECT_TRUE(canvas->Bounds().right == 2);

    // Destroying it through its surface part destroys all of it.
    DibSurface* asSurface = canvas;
    delete asSurface;
    EXPECT_TRUE(view.Children().empty());
}

}  // namespace
