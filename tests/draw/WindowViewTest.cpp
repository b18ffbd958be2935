/*
 * Renders a WindowView onto a headless window and reads the resulting pixels back. In the fixture
 * the view is attached first, then display nodes are hung under it, changed and rendered, and the
 * tests compare window rectangles with expected colours and the window's recorded copies with
 * expected blocks. The second part builds each scene twice, once with sprites that may hide what
 * lies under them and once with everything drawn, and requires identical images. The last tests
 * cover sprites whose bounds come from a surface, and a sprite that is its own surface.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "draw/display/DisplaySprite.h"
#include "draw/display/WindowView.h"
#include "host/headless/HeadlessFrameSurface.h"

namespace {

// The alpha byte is 0xFF, which makes the background opaque and so filled before the nodes are
// drawn; a colour with alpha 0 is not filled at all.
constexpr uint32_t kBackground = 0xFF102030;

// A solid surface of one colour.
std::unique_ptr<DibSurface> Solid(int32_t w, int32_t h, uint32_t argb) {
    // Sprites are given the raw pointer, so the caller has to keep the returned surface alive for
    // as long as a frame may draw it.
    auto s = std::make_unique<DibSurface>(32);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_TRUE(s->Create(w, h));
    s->Fill(nullptr, argb);
    return s;
}

class WindowViewTest : public ::testing::Test {
protected:
    // The ASSERT matters here: when a fatal failure happens in SetUp, gtest does not run the test
    // body, which would otherwise use a view without a window.
    void SetUp() override {
        ASSERT_EQ(view.Attach(&frame), 1);
        view.SetBackgroundColor(kBackground);
    }
    // Every pixel of a rectangle of the window has the colour.
    ::testing::AssertionResult Area(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t argb) {
        // Right and bottom are exclusive, as in a RECT, so Area(0, 0, 100, 20) checks 2000 pixels
        // up to (99, 19). An empty rectangle succeeds without reading anything, and the scan stops
        // at the first mismatch, row by row.
        for (int32_t y = t; y < b; ++y)
            for (int32_t x = l; x < r; ++x)
                if (frame.Pixel(x, y) != argb)
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                                         << frame.Pixel(x, y) << ", not " << argb;
        return ::testing::AssertionSuccess();
    }

    // Declared before the view, so it is destroyed after it; a view still attached at the end of a
    // test never outlives its window.
    host::HeadlessFrameSurface frame{100, 20};
    WindowView view;
};

TEST_F(WindowViewTest, AttachTakesTheClientSizeAndOnlyOnce) {
    EXPECT_TRUE(view.Bounds().right == 100 && view.Bounds().bottom == 20);
    ASSERT_NE(view.BackBuffer(), nullptr);
    // The strip is 800 x 32 although the window is 100 x 20: its size does not follow the window,
    // which is what makes painting in blocks necessary for larger ones.
    EXPECT_EQ(view.BackBuffer()->Width(), 800);
    EXPECT_EQ(view.BackBuffer()->Height(), 32);
    EXPECT_EQ(frame.Listener(), &view);

    host::HeadlessFrameSurface other(10, 10);
    // A view holds one window at a time, so a second one is refused while the first is attached.
    EXPECT_EQ(view.Attach(&other), 0);
    WindowView second;
    EXPECT_EQ(second.Attach(&frame), 0);  // the window has its view

    // Detach hands back the window it let go of, drops the back buffer and clears the listener.
    // Afterwards a render answers 0 and another Detach answers null.
    EXPECT_EQ(view.Detach(), &frame);
    EXPECT_EQ(view.BackBuffer(), nullptr);
    EXPECT_EQ(frame.Listener(), nullptr);
    EXPECT_EQ(view.RenderFrame(nullptr, 1), 0);
    EXPECT_EQ(view.Detach(), nullptr);
    // The window is free again once the first view has gone, but the second view has to detach
    // before the first can return to it.
    EXPECT_EQ(second.Attach(&frame), 1);
    second.Detach();
    EXPECT_EQ(view.Attach(&frame), 1);
}

TEST_F(WindowViewTest, FullRepaintFillsTheBackgroundAndQueuesOneRedraw) {
    // The second argument forces a full repaint; with 0 a frame paints just what has changed since
    // the last one.
    ASSERT_EQ(view.RenderFrame(nullptr, 1), 1);
    EXPECT_TRUE(Area(0, 0, 100, 20, kBackground));
    ASSERT_EQ(frame.redraws.size(), 1u);
    EXPECT_EQ(frame.redraws[0].right, 100);
    EXPECT_EQ(frame.redraws[0].bottom, 20);
    EXPECT_EQ(frame.copies.size(), 1u);  // the window fits in one block of the strip
    // A count of zero after the frame shows that the device context taken from the strip for
    // painting was given back.
    EXPECT_EQ(view.BackBuffer()->DcUses(), 0);

    // Nothing changed: nothing is painted.
    const int paints = frame.paints;
    EXPECT_EQ(view.RenderFrame(nullptr, 0), 1);
    EXPECT_EQ(frame.paints, paints);
}

TEST_F(WindowViewTest, LargeWindowIsPaintedInBlocksOfAtMostTheStrip) {
    // 1000 columns against a strip of 800 give two blocks, 0 to 800 and 800 to 1000. Resizing
    // alone marks the whole window as changed, so the render needs no forced repaint.
    frame.Resize(1000, 8);
    frame.copies.clear();
    ASSERT_EQ(view.RenderFrame(nullptr, 0), 1);
    ASSERT_EQ(frame.copies.size(), 2u);
    EXPECT_EQ(frame.copies[0].right, 800);
    EXPECT_EQ(frame.copies[1].left, 800);
    EXPECT_EQ(frame.copies[1].right, 1000);
    EXPECT_TRUE(Area(0, 0, 1000, 8, kBackground));

    // 80 rows against a strip of 32 give three blocks: 0 to 32, 32 to 64 and a last one of 16
    // rows, 64 to 80.
    frame.Resize(100, 80);
    frame.copies.clear();
    ASSERT_EQ(view.RenderFrame(nullptr, 0), 1);
    ASSERT_EQ(frame.copies.size(), 3u);
    EXPECT_EQ(frame.copies[0].bottom, 32);
    EXPECT_EQ(frame.copies[1].top, 32);
    EXPECT_EQ(frame.copies[1].bottom, 64);
    EXPECT_EQ(frame.copies[2].bottom, 80);
    EXPECT_TRUE(Area(0, 0, 100, 80, kBackground));
}

TEST_F(WindowViewTest, TransparentBackgroundLeavesTheStripAsItWas) {
    // This first frame puts the background colour into the strip, which is the content the second
    // frame is expected to show.
    ASSERT_EQ(view.RenderFrame(nullptr, 1), 1);
    view.SetBackgroundColor(0x00FFFFFF);
    ASSERT_EQ(view.RenderFrame(nullptr, 0), 1);
    // Nothing was filled: each block shows what the strip held before.
    EXPECT_TRUE(Area(0, 0, 100, 20, kBackground));
}

TEST_F(WindowViewTest, HiddenViewIsSolidBlackWithoutItsChildren) {
    auto picture = Solid(10, 10, 0xFFFF0000);
    // No pointer is kept because the parent link is enough for the view to find and draw the
    // sprite.
    new DisplaySprite(&view, picture.get(), nullptr);
    view.SetVisible(0);
    ASSERT_EQ(view.RenderFrame(nullptr, 1), 1);
    // Black replaces both the red picture and the background colour, so neither the children nor
    // the configured background are used while the view is hidden.
    EXPECT_TRUE(Area(0, 0, 100, 20, 0xFF000000));
    view.SetVisible(1);
    // Showing the view again marks all of it as changed: even without a forced repaint the black
    // is gone from the whole window.
    ASSERT_EQ(view.RenderFrame(nullptr, 0), 1);
    EXPECT_TRUE(Area(0, 0, 10, 10, 0xFFFF0000));
    EXPECT_TRUE(Area(10, 0, 100, 20, kBackground));
}

TEST_F(WindowViewTest, WindowNotifications) {
    // The window tells its listener about the resize, so the bounds and the grid follow without a
    // call on the view.
    frame.Resize(50, 10);
    EXPECT_EQ(view.Bounds().right, 50);
    ASSERT_NE(view.Grid(), nullptr);
    EXPECT_EQ(view.Grid()->Columns(), 2);
    ASSERT_EQ(view.RenderFrame(nullptr, 0), 1);  // a new size repaints everything
    EXPECT_TRUE(Area(0, 0, 50, 10, kBackground));

    EXPECT_EQ(view.SetCursorPos(7, 8), 1);
    EXPECT_EQ(frame.cursorX, 7);
    EXPECT_EQ(frame.cursorY, 8);

    // Destroying the window makes the view let go of it without a Detach; later calls answer 0
    // instead of using the lost window.
    frame.Destroy();
    EXPECT_EQ(view.Window(), nullptr);
    EXPECT_EQ(frame.Listener(), nullptr);
    EXPECT_EQ(view.SetCursorPos(1, 1), 0);
    EXPECT_EQ(view.RenderFrame(nullptr, 0), 0);
}

TEST_F(WindowViewTest, RefusedPaintDrawsNothingAndReleasesTheBackBuffer) {
    // The window now refuses to begin painting. The frame has to fail without copying a block and
    // still release the strip, or the use count would stay above zero.
    frame.paintAllowed = false;
    EXPECT_EQ(view.RenderFrame(nullptr, 1), 0);
    EXPECT_TRUE(frame.copies.empty());
    EXPECT_EQ(view.BackBuffer()->DcUses(), 0);
    frame.paintAllowed = true;
    // A successful repaint straight afterwards shows that the refusal left nothing locked or half
    // done.
    EXPECT_EQ(view.RenderFrame(nullptr, 1), 1);
    EXPECT_TRUE(Area(0, 0, 100, 20, kBackground));
}

TEST_F(WindowViewTest, GivenWindowIsPaintedWithoutBeginningIt) {
    // When the caller passes a window, painting goes to it and not to the attached one. It counts
    // as already begun, hence no paint is counted on the target and no copy on the frame.
    host::HeadlessFrameSurface target(100, 20);
    ASSERT_EQ(view.RenderFrame(&target, 1), 1);
    EXPECT_EQ(target.paints, 0);
    EXPECT_EQ(target.Pixel(99, 19), kBackground);
    EXPECT_TRUE(frame.copies.empty());
}

TEST_F(WindowViewTest, TileSizeRemakesTheStrip) {
    // Whole tiles: 800 x 32 cut to the tile size, at least one tile.
    EXPECT_EQ(view.SetTileSize(64, 16), 1);
    // 800 / 64 is 12.5, cut to 12 tiles of 64, which gives 768; 32 / 16 is exactly 2 tiles.
    EXPECT_EQ(view.BackBuffer()->Width(), 768);
    EXPECT_EQ(view.BackBuffer()->Height(), 32);
    EXPECT_EQ(view.SetTileSize(128, 64), 1);
    // 800 / 128 is 6.25, so 6 tiles and 768 again. 32 / 64 is less than one tile, so the height is
    // raised to a single tile of 64.
    EXPECT_EQ(view.BackBuffer()->Width(), 768);
    EXPECT_EQ(view.BackBuffer()->Height(), 64);
    EXPECT_EQ(view.SetTileSize(1024, 8), 1);
    // One tile of 1024 is wider than 800 and is used whole. The height returns from 64 to 32, so
    // each call starts from 800 x 32 and not from the strip's present size.
    EXPECT_EQ(view.BackBuffer()->Width(), 1024);
    EXPECT_EQ(view.BackBuffer()->Height(), 32);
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
    // In window pixels red covers (0, 0) to (40, 10), green (20, 5) to (60, 15) and blue (30, 8)
    // to (70, 18). The expected rectangles below follow from these and the Z order.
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
    // Red ends at column 40, so blue stays visible from there on.
    EXPECT_TRUE(Area(40, 8, 70, 18, 0xFF0000FF));

    // Hiding red shows what lies under it.
    r->SetVisible(0);
    ASSERT_EQ(view.RenderFrame(nullptr, 0), 1);
    // This part of red had nothing but background under it, since green starts at column 20.
    EXPECT_TRUE(Area(0, 0, 20, 10, kBackground));
    EXPECT_TRUE(Area(20, 5, 30, 8, 0xFF00FF00));
    EXPECT_TRUE(Area(30, 8, 40, 10, 0xFF0000FF));

    // Moving blue repaints its old place and its new one.
    b->SetPosition(60, 0);
    ASSERT_EQ(view.RenderFrame(nullptr, 0), 1);
    EXPECT_TRUE(Area(20, 5, 60, 15, 0xFF00FF00));
    EXPECT_TRUE(Area(60, 0, 100, 10, 0xFF0000FF));
    EXPECT_TRUE(Area(20, 15, 100, 20, kBackground));
    // Blue now ends at row 10, so this corner of its old place, which green does not reach, has to
    // fall back to the background.
    EXPECT_TRUE(Area(60, 10, 70, 15, kBackground));

    // Destroying green repaints the area it covered.
    delete g;
    // Deleting a node takes it out of its parent and marks the area it covered, so an unforced
    // frame is enough to clear it.
    ASSERT_EQ(view.RenderFrame(nullptr, 0), 1);
    EXPECT_TRUE(Area(0, 0, 60, 20, kBackground));
    EXPECT_TRUE(Area(60, 0, 100, 10, 0xFF0000FF));
}

TEST_F(WindowViewTest, GroupsClipTheirChildren) {
    auto red = Solid(40, 10, 0xFFFF0000);
    auto* group = new DisplayNode(&view);
    const RECT box{0, 0, 20, 20};
    group->SetBounds(&box);
    // The group spans columns 10 to 30 of the window. The sprite at 5 inside it starts at column
    // 15 and would reach 55, but is cut at 30 until clipping is turned off.
    group->SetPosition(10, 0);
    auto* sprite = new DisplaySprite(group, red.get(), nullptr);
    sprite->SetPosition(5, 0);
    ASSERT_EQ(view.RenderFrame(nullptr, 1), 1);
    EXPECT_TRUE(Area(15, 0, 30, 10, 0xFFFF0000));
    EXPECT_TRUE(Area(30, 0, 100, 10, kBackground));  // cut at the group's edge
    group->SetClipChildren(0);
    // Changing the clip flag has to invalidate the area outside the group too, as the columns from
    // 30 to 55 appear without a forced repaint.
    ASSERT_EQ(view.RenderFrame(nullptr, 0), 1);
    EXPECT_TRUE(Area(15, 0, 55, 10, 0xFFFF0000));
}

// ---- drawing that an opaque node hides is skipped, with the same pixels ----

// A sprite that never claims to hide what is under it: a tree of these is
// drawn whole, every node in every block.
class DrawnWhole : public DisplaySprite {
public:
    using DisplaySprite::DisplaySprite;
    // Answering false for each surface means that nothing under this sprite can be skipped,
    // whatever its picture and flags.
    bool DrawsOpaque(const DibSurface&) const override { return false; }
};

// Draws nothing; counts the blocks it is asked to draw in.
class CountingNode : public DisplayNode {
public:
    // The node spans the whole scene so that each block of a full repaint touches it. With a strip
    // of 32 rows, the 70 rows make three blocks, and the node counts up to three draws per frame.
    explicit CountingNode(DisplayNode* parent) : DisplayNode(parent) { SetSize(kSceneW, kSceneH); }
    int Draw(DibSurface&, const RECT*) override {
        ++draws;
        return 1;
    }
    int draws = 0;
    static constexpr int32_t kSceneW = 200, kSceneH = 70;
};

constexpr int32_t kSceneW = CountingNode::kSceneW, kSceneH = CountingNode::kSceneH;

// Pictures of the scenes: 0 opaque, 1 every alpha from 0 to 255, 2 opaque
// 8-bit grey; each a little pattern so that misplaced pixels show.
std::unique_ptr<DibSurface> ScenePicture(int kind) {
    auto s = std::make_unique<DibSurface>(kind == 2 ? 8 : 32);
    EXPECT_TRUE(s->Create(kSceneW, kSceneH));
    PixelBuffer& b = s->Buffer();
    for (int32_t y = 0; y < kSceneH; ++y)
        for (int32_t x = 0; x < kSceneW; ++x) {
            // For kind 1 at (1, 0), v is 57: the alpha is 57 * 3 = 171 (0xAB) and the colour 57 *
            // 0x010305 = 0x39AC1D. As 3 is odd, v * 3 reaches all 256 alpha values while v runs
            // through 256 consecutive ones. The 8-bit picture keeps the low byte of v.
            const uint32_t v = static_cast<uint32_t>(x * 7 + y * 13 + kind * 50);
            if (kind == 2)
                b.Pixel8(x, y) = static_cast<uint8_t>(v);
            else
                b.Pixel32(x, y) = ((kind == 0 ? 255u : (v * 3) & 0xFF) << 24) | (v * 0x010305u & 0xFFFFFF);
        }
    return s;
}

// A window whose image can only be copied into: every block goes through the strip.
class CopiedOnlyFrame : public host::HeadlessFrameSurface {
public:
    using HeadlessFrameSurface::HeadlessFrameSurface;
    // An empty result tells the view that there are no window pixels to draw into.
    host::FramePixels Pixels() override { return {}; }
};

// One scene built twice: with sprites that may hide what is under them in a
// window that may be drawn into in place, and the way it was drawn before
// either existed: every sprite drawn whole, every block through the strip.
struct SceneTree {
    // The reference member is bound to the held window, so frameHolder has to stay declared before
    // frame. The window's type decides whether blocks can be drawn in place.
    explicit SceneTree(bool whole)
        : whole(whole),
          frameHolder(whole ? std::make_unique<CopiedOnlyFrame>(kSceneW, kSceneH)
                            : std::make_unique<host::HeadlessFrameSurface>(kSceneW, kSceneH)),
          frame(*frameHolder) {
        EXPECT_EQ(view.Attach(&frame), 1);
        view.SetBackgroundColor(kBackground);
        // A picture's index in the vector equals its kind, which is what Sprite() relies on when
        // it is given a number.
        for (int kind = 0; kind < 3; ++kind) pictures.push_back(ScenePicture(kind));
    }
    // Choosing the sprite type here lets one build function make the same tree in both modes.
    // Flags of 0 mean a plain copy. The parameters are set without invalidating, as the first
    // frame is a forced repaint.
    DisplaySprite* Sprite(DisplayNode* parent, int picture, int32_t x, int32_t y, uint32_t flags = 0,
                          int32_t opacity = 0, const RECT* rect = nullptr) {
        DibSurface* surface = pictures[static_cast<size_t>(picture)].get();
        DisplaySprite* s = whole ? new DrawnWhole(parent, surface, rect) : new DisplaySprite(parent, surface, rect);
        s->SetPosition(x, y);
        DrawParams p;
        p.flags = flags;
        p.opacity = opacity;
        s->SetDrawParams(&p, 0);
        return s;
    }
    DisplayNode* Group(DisplayNode* parent, const RECT* bounds, int clip) {
        auto* g = new DisplayNode(parent);
        g->SetBounds(bounds);
        g->SetClipChildren(clip);
        return g;
    }

    bool whole;
    std::unique_ptr<host::HeadlessFrameSurface> frameHolder;
    host::HeadlessFrameSurface& frame;
    WindowView view;
    std::vector<std::unique_ptr<DibSurface>> pictures;
    // Each build function has to set this, because the test reads its counter and invalidates
    // through it without a null check.
    CountingNode* under = nullptr;  // the node whose drawing may be hidden
};

struct HidingCase {
    const char* name;
    // Runs once for each of the two trees, so it must depend on nothing but the tree it is given;
    // otherwise the images could differ for reasons other than skipping.
    void (*build)(SceneTree& t);
    bool hidden;  // the counting node is drawn in no block of a full repaint
};

// No case sets a Z order, so siblings are drawn in the order they are made: a node made before the
// opaque copy lies under it, one made after lies on top.
const HidingCase kHidingCases[] = {
    {"opaque copy over the whole window",
     [](SceneTree& t) {
         t.under = new CountingNode(&t.view);
         t.Sprite(&t.view, 1, 5, 3);
         t.Sprite(&t.view, 0, 0, 0);
         t.Sprite(&t.view, 1, 30, -20);  // drawn over it
     },
     true},
    {"opacity 255 given in the block",
     [](SceneTree& t) {
         t.under = new CountingNode(&t.view);
         t.Sprite(&t.view, 0, 0, 0, DrawOpacity, 255);
     },
     true},
    {"8-bit picture copied",
     [](SceneTree& t) {
         t.under = new CountingNode(&t.view);
         t.Sprite(&t.view, 2, 0, 0);
     },
     true},
    {"opaque copy inside a group that does not clip",
     [](SceneTree& t) {
         t.under = new CountingNode(&t.view);
         DisplayNode* layer = t.Group(&t.view, nullptr, 0);
         t.Sprite(layer, 1, 10, 10);
         t.Sprite(layer, 0, 0, 0);
     },
     true},
    {"a group with its children under an opaque copy",
     [](SceneTree& t) {
         // The cover is a sibling of the group, not of the counting node, so hiding has to reach
         // down through the group to its children.
         const RECT box{0, 0, 120, 50};
         DisplayNode* group = t.Group(&t.view, &box, 1);
         t.Sprite(group, 1, 2, 2);
         t.under = new CountingNode(group);
         t.Sprite(&t.view, 0, 0, 0);
     },
     true},
    {"opaque copy covering only part of the blocks",
     [](SceneTree& t) {
         // Columns 0 to 9 stay uncovered over the full height, so each block still needs the node
         // drawn.
         t.under = new CountingNode(&t.view);
         t.Sprite(&t.view, 1, 3, 2);
         t.Sprite(&t.view, 0, 10, 5);
     },
     false},
    {"opaque copy below the node",
     [](SceneTree& t) {
         t.Sprite(&t.view, 0, 0, 0);
         t.under = new CountingNode(&t.view);
     },
     false},
    {"opacity below 255",
     [](SceneTree& t) {
         // At opacity 200 the lower pixels show through, so they have to be there before the
         // sprite is drawn.
         t.under = new CountingNode(&t.view);
         t.Sprite(&t.view, 1, 4, 4);
         t.Sprite(&t.view, 0, 0, 0, DrawOpacity, 200);
     },
     false},
    {"add mode",
     [](SceneTree& t) {
         t.under = new CountingNode(&t.view);
         t.Sprite(&t.view, 1, 4, 4);
         t.Sprite(&t.view, 0, 0, 0, BlendAdd);
     },
     false},
    {"source alpha of an opaque picture",
     [](SceneTree& t) {
         // Each pixel of picture 0 has alpha 255, yet the blending flag alone is enough to keep
         // the node under it drawn.
         t.under = new CountingNode(&t.view);
         t.Sprite(&t.view, 1, 4, 4);
         t.Sprite(&t.view, 0, 0, 0, DrawSourceAlpha);
     },
     false},
    {"bounds reaching past the surface",
     [](SceneTree& t) {
         // The bounds are 240 wide and start at -40, so they span the window, but the surface is
         // 200 wide and its pixels end at column 160. Columns 160 to 199 still show what lies
         // under.
         t.under = new CountingNode(&t.view);
         t.Sprite(&t.view, 1, 4, 4);
         const RECT wide{0, 0, kSceneW + 40, kSceneH};
         t.Sprite(&t.view, 0, -40, 0, 0, 0, &wide);
     },
     false},
    {"opaque copy cut by a smaller clipping group",
     [](SceneTree& t) {
         t.under = new CountingNode(&t.view);
         // The sprite is as large as the window, but the group lets it cover just the left 100
         // columns.
         const RECT half{0, 0, kSceneW / 2, kSceneH};
         DisplayNode* group = t.Group(&t.view, &half, 1);
         t.Sprite(group, 0, 0, 0);
     },
     false},
    {"hidden opaque copy",
     [](SceneTree& t) {
         t.under = new CountingNode(&t.view);
         t.Sprite(&t.view, 1, 4, 4);
         t.Sprite(&t.view, 0, 0, 0)->SetVisible(0);
     },
     false},
};

// The first pixel where two images of the scene's size differ, or "".
std::string FirstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    // The images are stored row by row, so index 450 in a scene 200 wide is pixel (50, 2).
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) {
            char text[80];
            std::snprintf(text, sizeof text, "pixel (%d, %d): %08x, drawn whole %08x", static_cast<int>(i % kSceneW),
                          static_cast<int>(i / kSceneW), a[i], b[i]);
            return text;
        }
    return a.size() == b.size() ? "" : "sizes differ";
}

TEST(HiddenDrawingTest, SkippingGivesThePixelsOfDrawingEverything) {
    for (const HidingCase& c : kHidingCases) {
        // Fresh trees for each case, so the draw counters start at zero and the strips hold
        // nothing from the case before.
        SceneTree skipping(false), whole(true);
        c.build(skipping);
        c.build(whole);
        ASSERT_EQ(skipping.view.RenderFrame(nullptr, 1), 1) << c.name;
        ASSERT_EQ(whole.view.RenderFrame(nullptr, 1), 1) << c.name;
        EXPECT_EQ(FirstDifference(skipping.frame.Image(), whole.frame.Image()), "") << c.name;
        // The node does get drawn when nothing is skipped, so a zero on the other tree can be put
        // down to hiding.
        EXPECT_GT(whole.under->draws, 0) << c.name;
        if (c.hidden)
            EXPECT_EQ(skipping.under->draws, 0) << c.name;
        else
            EXPECT_GT(skipping.under->draws, 0) << c.name;
        // The opaque background lets every block be drawn in place.
        EXPECT_EQ(skipping.frame.drawnInPlace, static_cast<int32_t>(skipping.frame.copies.size())) << c.name;
        EXPECT_EQ(whole.frame.drawnInPlace, 0) << c.name;

        // Then: a small change, which repaints blocks that the opaque nodes
        // cover in part; a transparent background, where blocks that nothing
        // covers show what the strip held (blocks drawn in place included);
        // and another small change over it.
        const char* const steps[] = {"after a small change", "with a transparent background",
                                     "after a change over the transparent background"};
        for (int step = 0; step < 3; ++step) {
            for (SceneTree* t : {&skipping, &whole}) {
                // Both trees take the same step before they are compared, as each frame builds on
                // what the last one left in the window and the strip.
                if (step == 1) t->view.SetBackgroundColor(0x00FFFFFF);
                // The first cell crosses the block border at row 32, the second lies near the
                // corner that some covers leave free, and the third crosses row 64 and reaches the
                // bottom edge.
                const RECT cells[] = {{37, 29, 41, 35}, {2, 1, 6, 4}, {150, 60, 190, 70}};
                if (step != 1)
                    for (const RECT& cell : cells) t->under->Invalidate(&cell);
                ASSERT_EQ(t->view.RenderFrame(nullptr, 0), 1) << c.name;
            }
            EXPECT_EQ(FirstDifference(skipping.frame.Image(), whole.frame.Image()), "")
                << c.name << ", " << steps[step];
        }
    }
}

TEST(DisplaySpriteTest, BoundsFollowTheSurface) {
    DibSurface a(32), b(32);
    ASSERT_TRUE(a.Create(10, 5));
    ASSERT_TRUE(b.Create(7, 3));
    DisplaySprite sprite(nullptr, &a, nullptr);
    EXPECT_TRUE(sprite.Bounds().right == 10 && sprite.Bounds().bottom == 5);
    // SetSurface returns the surface it replaces. A null rectangle stands for the whole new
    // surface.
    EXPECT_EQ(sprite.SetSurface(&b, nullptr), &a);
    EXPECT_TRUE(sprite.Bounds().right == 7 && sprite.Bounds().bottom == 3);
    const RECT part{1, 1, 4, 2};
    sprite.SetSurface(&b, &part);
    // The bounds keep the rectangle's own origin, so left is 1 and not 0.
    EXPECT_TRUE(sprite.Bounds().left == 1 && sprite.Bounds().right == 4);

    DisplaySprite none(nullptr, nullptr, nullptr);
    EXPECT_TRUE(none.Bounds().right == 0 && none.Bounds().bottom == 0);

    DrawParams p;
    p.flags = DrawOpacity;
    p.opacity = 9;
    sprite.SetDrawParams(&p, 1);
    EXPECT_EQ(sprite.Params().opacity, 9);
    EXPECT_TRUE(sprite.Pending().right == 4);  // invalidated whole
    // Null parameters reset the sprite to a plain copy.
    sprite.SetDrawParams(nullptr, 0);
    EXPECT_EQ(sprite.Params().flags, 0u);
}

TEST_F(WindowViewTest, SurfaceSpriteShowsItsOwnSurface) {
    auto* canvas = new SurfaceSprite(&view, 32);
    EXPECT_TRUE(canvas->Bounds().right == 0);  // nothing before Create
    ASSERT_EQ(canvas->Create(10, 10), 1);
    EXPECT_TRUE(canvas->Bounds().right == 10 && canvas->Bounds().bottom == 10);
    EXPECT_EQ(canvas->Surface(), static_cast<DibSurface*>(canvas));
    // Filled after Create, since before it the surface has no pixels.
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
    // The sprite stays its own surface, but the 2 x 2 rectangle still becomes its bounds.
    canvas->SetSurface(&other, &small);
    EXPECT_EQ(canvas->Surface(), static_cast<DibSurface*>(canvas));
    EXPECT_TRUE(canvas->Bounds().right == 2);

    // Destroying it through its surface part destroys all of it.
    DibSurface* asSurface = canvas;
    // The delete goes through a base pointer, so the node part has to be destroyed with the
    // surface part; the empty child list shows that it also left the view. The canvas pointer is
    // dangling from here on.
    delete asSurface;
    EXPECT_TRUE(view.Children().empty());
}

}  // namespace
