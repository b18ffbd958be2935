/*
 * Checks that scene objects (layers, pictures, canvases and the root window) keep their display
 * nodes in step, and that the result is right in the pixels of a headless frame. Tests add objects
 * to the scene tree, render with Frame() and read single pixels with At(). There are two trees to
 * keep apart: the scene tree, changed by AddChild and RemoveChild, and the display tree of nodes
 * and sprites, seen through Parent() and Children(). The later tests cover what happens when one
 * side goes away before the other.
 */
#include <gtest/gtest.h>

#include <memory>

#include "draw/display/CanvasObject.h"
#include "draw/display/LayerObject.h"
#include "draw/display/PictureObject.h"
#include "draw/display/RootWindowObject.h"
#include "host/headless/HeadlessFrameSurface.h"

namespace {

constexpr uint32_t kBackground = 0xFF000000;

// Uses EXPECT_TRUE because the ASSERT macros return without a value, which a function with a
// result does not allow.
std::unique_ptr<DibSurface> Solid(int32_t w, int32_t h, uint32_t argb) {
    auto s = std::make_unique<DibSurface>(32);
    EXPECT_TRUE(s->Create(w, h));
    s->Fill(nullptr, argb);
    return s;
}

class DisplayObjectTest : public ::testing::Test {
protected:
    // Without a frame attached there are no pixels to read, so a failure here ends the test before
    // its body runs.
    void SetUp() override {
        ASSERT_EQ(root.View().Attach(&frame), 1);
        root.View().SetBackgroundColor(kBackground);
    }
    // Scene children end with their parent's Close, not with its destructor.
    void TearDown() override { root.Close(); }
    // A failed ASSERT leaves just this helper, not the test that called it, so the pixel checks
    // after it still run.
    void Frame() { ASSERT_EQ(root.View().RenderFrame(nullptr, 0), 1); }
    uint32_t At(int32_t x, int32_t y) const { return frame.Pixel(x, y); }

    // Members are destroyed in reverse order: first the surfaces, then `root`, then `frame`. The
    // frame thus outlives the view attached to it, but the surfaces do not outlive `root`.
    // TearDown closes the root beforehand, while the surfaces given to the pictures still exist.
    host::HeadlessFrameSurface frame{64, 16};
    RootWindowObject root;
    std::unique_ptr<DibSurface> red = Solid(16, 16, 0xFFFF0000);
    std::unique_ptr<DibSurface> green = Solid(16, 16, 0xFF00FF00);
    std::unique_ptr<DibSurface> blue = Solid(16, 16, 0xFF0000FF);
    std::unique_ptr<DibSurface> white = Solid(16, 16, 0xFFFFFFFF);
};

TEST_F(DisplayObjectTest, LaterChildrenDrawOnTopAndAreRenumbered) {
    auto* layer = new LayerObject;
    root.AddChild(layer);
    PictureObject* pictures[3] = {new PictureObject(red.get(), nullptr), new PictureObject(green.get(), nullptr),
                                  new PictureObject(blue.get(), nullptr)};
    for (int i = 0; i < 3; ++i) {
        layer->AddChild(pictures[i]);
        // The pictures are 16 wide and 8 apart, so they cover x 0 to 15, 8 to 23 and 16 to 31, and
        // each overlaps the next by half.
        pictures[i]->SetPosition(static_cast<float>(8 * i), 0);
    }
    Frame();
    EXPECT_EQ(At(4, 4), 0xFFFF0000u);
    EXPECT_EQ(At(12, 4), 0xFF00FF00u);  // the second over the first
    EXPECT_EQ(At(20, 4), 0xFF0000FFu);  // the third over the second
    EXPECT_EQ(At(40, 4), kBackground);

    auto* fourth = new PictureObject(white.get(), nullptr);
    layer->AddChild(fourth);
    // Covers x 10 to 25 and so hides part of each of the three: x 12 was green and x 24 was blue
    // before.
    fourth->SetPosition(10, 0);
    Frame();
    EXPECT_EQ(At(12, 4), 0xFFFFFFFFu);
    EXPECT_EQ(At(24, 4), 0xFFFFFFFFu);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pictures[i]->Sprite().Z(), i);
    EXPECT_EQ(fourth->Sprite().Z(), 3);
    EXPECT_EQ(fourth->Sprite().Parent(), &layer->Node());
    EXPECT_EQ(layer->Node().Parent(), &root.View());
}

TEST_F(DisplayObjectTest, PicturesOfAGroupShowOnceTheGroupIsAttached) {
    auto* layer = new LayerObject;
    auto* picture = new PictureObject(red.get(), nullptr);
    layer->AddChild(picture);
    Frame();
    EXPECT_EQ(At(4, 4), kBackground);
    // The layer is in no tree yet, so its node has no parent and the picture cannot reach the
    // frame, although it already hangs in the layer.
    EXPECT_EQ(layer->Node().Parent(), nullptr);
    root.AddChild(layer);
    Frame();
    EXPECT_EQ(At(4, 4), 0xFFFF0000u);
}

TEST_F(DisplayObjectTest, HidingALayerHidesEverythingInIt) {
    auto* layer = new LayerObject;
    root.AddChild(layer);
    auto* picture = new PictureObject(red.get(), nullptr);
    layer->AddChild(picture);
    Frame();
    EXPECT_EQ(At(4, 4), 0xFFFF0000u);

    // Just the layer is hidden; the picture's own state is not touched, so Show() on the layer is
    // enough to bring it back.
    layer->Hide();
    EXPECT_EQ(layer->Node().Visible(), 0);
    EXPECT_FALSE(layer->IsShown());
    Frame();
    EXPECT_EQ(At(4, 4), kBackground);
    layer->Show();
    Frame();
    EXPECT_EQ(At(4, 4), 0xFFFF0000u);

    // Other bits leave the display node alone.
    layer->SetFlags(NodeFlag::Shown | 0x100, false);
    // The call cleared the scene flag but the node stayed visible, so from here on the two differ
    // on purpose.
    EXPECT_EQ(layer->Node().Visible(), 1);
    EXPECT_FALSE(layer->IsShown());

    // The layer's node is still visible, so the picture vanishing from the next frame is due to
    // its own sprite.
    picture->Hide();
    EXPECT_EQ(picture->Sprite().Visible(), 0);
    Frame();
    EXPECT_EQ(At(4, 4), kBackground);
}

TEST_F(DisplayObjectTest, PositionsAreTruncatedTowardZero) {
    auto* picture = new PictureObject(red.get(), nullptr);
    root.AddChild(picture);
    // Rounding down would give -4 for -3.7; truncation gives -3. The float position is kept
    // unrounded beside the whole-pixel one.
    picture->SetPosition(10.9f, -3.7f);
    EXPECT_EQ(picture->Sprite().X(), 10);
    EXPECT_EQ(picture->Sprite().Y(), -3);
    EXPECT_FLOAT_EQ(picture->Position.x, 10.9f);
    Frame();
    EXPECT_EQ(At(10, 0), 0xFFFF0000u);
    EXPECT_EQ(At(9, 0), kBackground);
    EXPECT_EQ(At(10, 13), kBackground);  // 16 rows from y -3

    auto* layer = new LayerObject;
    root.AddChild(layer);
    layer->SetPosition(-1.5f, 2.99f);
    EXPECT_EQ(layer->Node().X(), -1);
    EXPECT_EQ(layer->Node().Y(), 2);
}

TEST_F(DisplayObjectTest, DestroyingAPictureRepaintsItsArea) {
    auto* picture = new PictureObject(red.get(), nullptr);
    root.AddChild(picture);
    Frame();
    EXPECT_EQ(At(4, 4), 0xFFFF0000u);
    // The pointer must not be used after this. The sprite leaves the view at once, while the
    // pixels change with the next frame.
    picture->Destroy();
    EXPECT_TRUE(root.View().Children().empty());
    Frame();
    EXPECT_EQ(At(4, 4), kBackground);
}

TEST_F(DisplayObjectTest, CanvasShowsItsOwnTransparentSurface) {
    auto* canvas = new CanvasObject(8, 8);
    root.AddChild(canvas);
    ASSERT_TRUE(canvas->Canvas().HasPixels());
    EXPECT_EQ(canvas->Canvas().Buffer().Pixel32(3, 3), 0u);  // fully transparent black
    canvas->Canvas().Fill(nullptr, 0xFF00FF00);
    canvas->Canvas().Invalidate(nullptr);
    // Eight columns from x 20 reach x 27, so 28 is the first one outside the canvas.
    canvas->SetPosition(20, 4);
    Frame();
    EXPECT_EQ(At(20, 4), 0xFF00FF00u);
    EXPECT_EQ(At(28, 4), kBackground);
}

TEST_F(DisplayObjectTest, ALayerGoingFirstDetachesThePictureItStillShows) {
    auto* layer = new LayerObject;
    root.AddChild(layer);
    auto* picture = new PictureObject(red.get(), nullptr);
    layer->AddChild(picture);
    Frame();
    // The picture leaves the scene tree but lives on; then the layer goes.
    layer->RemoveChild(picture);
    EXPECT_EQ(picture->Sprite().Parent(), &layer->Node());  // scene removal leaves the display node
    layer->Destroy();
    EXPECT_EQ(picture->Sprite().Parent(), nullptr);
    Frame();
    EXPECT_EQ(At(4, 4), kBackground);
    picture->Destroy();  // its sprite is still its own (AddressSanitizer checks)
}

// No Close() is called, so the root's destructor alone has to detach what its view still shows.
// The picture is taken out of the scene tree first because scene children end with Close and not
// with the destructor.
TEST(RootWindowObjectTest, GoingFirstLeavesLivingPicturesDetached) {
    DibSurface s(32);
    ASSERT_TRUE(s.Create(4, 4));
    auto* picture = new PictureObject(&s, nullptr);
    {
        RootWindowObject root;
        root.AddChild(picture);
        EXPECT_EQ(picture->Sprite().Parent(), &root.View());
        root.RemoveChild(picture);
    }
    // A pointer left over from the closed scope would lead to a view that no longer exists.
    EXPECT_EQ(picture->Sprite().Parent(), nullptr);
    picture->Destroy();
}

}  // namespace
