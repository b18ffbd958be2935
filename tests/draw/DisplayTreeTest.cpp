/*
 * Checks which areas a tree of display nodes repaints, using a root that records rectangles
 * instead of drawing. A change to a node becomes a pending area, a render pass turns pending areas
 * into dirty tiles of 32 x 8 pixels, and the grid joins those tiles into the rectangles passed to
 * PaintRect. A new grid starts fully dirty, so tests first flush it, then make one change, render
 * and compare the recorded list. Further tests cover node order, ownership and the rebuilding of
 * the grid.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/display/DirtyTileGrid.h"
#include "draw/display/DisplayRoot.h"
#include "draw/raster/RectMath.h"

namespace {

// RECT has no comparison of its own. Being in an unnamed namespace, this operator is not found by
// gtest's templates, which is why the tests write EXPECT_TRUE(a == b) or compare Str() texts.
bool operator==(const RECT& a, const RECT& b) {
    return RectEqual(a, b);
}

std::string Str(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}
// Joins the rectangles in the order given, so comparing two texts also compares the order of
// painting. An empty list gives an empty text.
std::string Str(const std::vector<RECT>& rs) {
    std::string s;
    for (const RECT& r : rs) s += Str(r);
    return s;
}

// A root that records what it is asked to paint.
class RecordingRoot : public DisplayRoot {
public:
    explicit RecordingRoot(int32_t w, int32_t h) {
        EnableTiles(1);
        SetSize(w, h);
    }
    // Copies the rectangle, so the record does not depend on the caller's storage after the call.
    int PaintRect(const RECT* rect, PaintContext*) override {
        painted.push_back(*rect);
        return 1;
    }
    // Counts the attempt even when it is refused; setting `allowPaint` to 0 makes the root decline
    // to paint.
    int BeginPaint(PaintContext*) override {
        ++begins;
        return allowPaint;
    }
    int EndPaint(PaintContext*) override {
        ++ends;
        return 0;
    }
    std::vector<RECT> painted;
    int begins = 0, ends = 0;
    int allowPaint = 1;
};

// Counts the frame hooks.
class HookNode : public DisplayNode {
public:
    using DisplayNode::DisplayNode;
    void OnFrame() override { ++frames; }
    void OnInvalidated() override { ++invalidated; }
    int frames = 0, invalidated = 0;
};

// Clears a grid by painting it into a throwaway root.
void Clear(RecordingRoot& root) {
    // Flushes the tiles of a new grid as well as areas pending from setup. `begins` and `ends`
    // keep counting, so a test that needs them compares with a value saved earlier.
    root.Render(640, 8, nullptr, 0);
    root.painted.clear();
}

// The shift is the smallest one whose power of two reaches n, and the mask is that power minus
// one: 33 needs 64, so shift 6 and mask 63. Exact powers are not raised further (32 gives 5), and
// 0 behaves like 1.
TEST(TileShiftTest, PowersOfTwo) {
    struct Case {
        int32_t n, shift, mask;
    };
    for (const Case& c : {Case{1, 0, 0}, Case{2, 1, 1}, Case{3, 2, 3}, Case{8, 3, 7}, Case{32, 5, 31}, Case{33, 6, 63},
                          Case{0, 0, 0}}) {
        // Starts at -1, a value no case expects, so an output that was never written is noticed.
        int32_t shift = -1, mask = -1;
        TileShift(c.n, &shift, &mask);
        EXPECT_EQ(shift, c.shift) << c.n;
        EXPECT_EQ(mask, c.mask) << c.n;
    }
}

// Rows of tiles as strings ('#' dirty) for a 32 x 8 grid of the given size.
struct RunCase {
    const char* name;
    int32_t width, height;
    std::vector<std::string> dirty;
    // Largest block in pixels that one paint call may cover.
    int32_t maxW, maxH;
    std::vector<RECT> expected;
};

// A single clean tile between two dirty ones is painted along when its column is odd: with columns
// 2 and 4 dirty, the hole at 3 is filled and one run covers x 64 to 160. With 1 and 3 dirty the
// hole at 2 stays and two runs result. 640 pixels are 20 tiles, so 25 dirty ones split into 20 and
// 5. Equal runs in rows below each other join if maxH leaves room, and blocks end at the window's
// edge, at 100 instead of 128.
TEST(DirtyTileGridTest, RunsAndBlocks) {
    const RunCase cases[] = {
        {"hole at an odd column is filled", 256, 8, {"..#.#..."}, 640, 8, {{64, 0, 160, 8}}},
        {"hole at an even column stays", 256, 8, {".#.#...."}, 640, 8, {{32, 0, 64, 8}, {96, 0, 128, 8}}},
        {"long run split at 20 tiles", 800, 8, {std::string(25, '#')}, 640, 8, {{0, 0, 640, 8}, {640, 0, 800, 8}}},
        {"strip of one row: no taller blocks", 128, 16, {"##..", "##.."}, 640, 8, {{0, 0, 64, 8}, {0, 8, 64, 16}}},
        {"same runs below join", 128, 24, {"##..", "##..", "#..."}, 640, 64, {{0, 0, 64, 16}, {0, 16, 32, 24}}},
        {"dirty tile to the left stops the join", 128, 16, {".##.", "###."}, 640, 64, {{32, 0, 96, 8}, {0, 8, 96, 16}}},
        {"cut at the window's edge", 100, 12, {"...#", "...#"}, 640, 64, {{96, 0, 100, 12}}},
        {"nothing dirty", 128, 8, {"...."}, 640, 8, {}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRoot root(c.width, c.height);
        ASSERT_NE(root.Grid(), nullptr);
        DirtyTileGrid& grid = *root.Grid();
        root.Render(640, 8, nullptr, 0);  // the new grid starts all dirty
        root.painted.clear();
        for (int32_t r = 0; r < static_cast<int32_t>(c.dirty.size()); ++r)
            for (int32_t col = 0; col < static_cast<int32_t>(c.dirty[r].size()); ++col)
                if (c.dirty[r][col] == '#') {
                    // One pixel in the tile's corner is enough to make the whole tile dirty.
                    const RECT tile{col * 32, r * 8, col * 32 + 1, r * 8 + 1};
                    grid.MarkRect(&tile);
                }
        grid.PaintDirty(c.maxW, c.maxH, nullptr);
        EXPECT_EQ(Str(root.painted), Str(c.expected));
        // Painting must leave no tile marked, or the next frame would paint it again.
        for (int32_t r = 0; r < grid.Rows(); ++r)
            for (int32_t col = 0; col < grid.Columns(); ++col) EXPECT_FALSE(grid.IsDirty(col, r));
    }
}

TEST(DirtyTileGridTest, MarkingIsCutToTheGrid) {
    RecordingRoot root(64, 16);
    Clear(root);
    DirtyTileGrid& grid = *root.Grid();
    // Right and bottom edges are exclusive, so the rectangles starting at x 64 and at y 16 already
    // lie outside a 64 x 16 grid. The fourth overlaps it by the single pixel (0, 0) and marks one
    // tile. The width of the last one does not fit in 32 bits, so the cut has to come before any
    // subtraction.
    const RECT outside[] = {{-100, -100, -50, -50},
                            {64, 0, 200, 16},
                            {0, 16, 64, 1000},
                            {-5, -5, 1, 1},
                            {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}};
    grid.MarkRect(&outside[0]);
    grid.MarkRect(&outside[1]);
    grid.MarkRect(&outside[2]);
    grid.PaintDirty(640, 8, nullptr);
    EXPECT_TRUE(root.painted.empty());
    grid.MarkRect(&outside[3]);
    grid.PaintDirty(640, 8, nullptr);
    EXPECT_EQ(Str(root.painted), Str(std::vector<RECT>{{0, 0, 32, 8}}));
    root.painted.clear();
    grid.MarkRect(&outside[4]);
    grid.PaintDirty(640, 8, nullptr);
    EXPECT_EQ(Str(root.painted), Str(std::vector<RECT>{{0, 0, 64, 8}, {0, 8, 64, 16}}));
}

TEST(DisplayTreeTest, MoveRepaintsOldAndNewPlaces) {
    RecordingRoot root(256, 64);
    // Created with `new` and never deleted here: the root owns its children and destroys them with
    // itself.
    auto* node = new DisplayNode(&root);
    const RECT box{0, 0, 32, 8};
    node->SetBounds(&box);
    node->SetPosition(0, 0);
    Clear(root);
    EXPECT_TRUE(root.LastDrawn() == (RECT{0, 0, 256, 64}));
    EXPECT_TRUE(node->LastDrawn() == (RECT{0, 0, 32, 8}));

    // The target lies exactly on tile column 4 and row 4, so the old place and the new one each
    // show up as one tile.
    node->SetPosition(128, 32);
    root.Render(640, 8, nullptr, 0);
    EXPECT_EQ(Str(root.painted), Str(std::vector<RECT>{{0, 0, 32, 8}, {128, 32, 160, 40}}));
    EXPECT_TRUE(node->LastDrawn() == (RECT{128, 32, 160, 40}));

    // Nothing changed: no paint at all.
    root.painted.clear();
    // `begins` was not reset by painted.clear(), hence the comparison with a saved count. An idle
    // frame still returns 1 but must not even start painting.
    const int begins = root.begins;
    EXPECT_EQ(root.Render(640, 8, nullptr, 0), 1);
    EXPECT_EQ(root.begins, begins);
    EXPECT_TRUE(root.painted.empty());
}

TEST(DisplayTreeTest, PositionsAddUpAndOffsetsAndBoundsOriginsCount) {
    RecordingRoot root(512, 512);
    auto* group = new DisplayNode(&root);
    const RECT groupBox{0, 0, 512, 512};
    group->SetBounds(&groupBox);
    group->SetPosition(100, 50);
    group->SetOffset(10, 5);
    auto* child = new DisplayNode(group);
    const RECT childBox{4, 4, 36, 12};  // its (4, 4) lands on its position
    child->SetBounds(&childBox);
    child->SetPosition(64, 0);
    Clear(root);
    // Horizontally 100 + 10 + 64 = 174, vertically 50 + 5 + 0 = 55. The child's box starts at (4,
    // 4), which is subtracted again, so its size of 32 x 8 ends at (206, 63).
    EXPECT_TRUE(child->LastDrawn() == (RECT{174, 55, 206, 63}));
}

TEST(DisplayTreeTest, HidingReportsTheOldAreaOnceAndShowingRepaintsWhole) {
    RecordingRoot root(256, 64);
    auto* node = new DisplayNode(&root);
    const RECT box{0, 0, 64, 16};
    node->SetBounds(&box);
    node->SetPosition(64, 16);
    Clear(root);

    node->SetVisible(0);
    root.Render(640, 8, nullptr, 0);
    // The area is 16 high but a block may be 8 at most, so it arrives as two strips.
    EXPECT_EQ(Str(root.painted), Str(std::vector<RECT>{{64, 16, 128, 24}, {64, 24, 128, 32}}));
    root.painted.clear();
    node->Invalidate(nullptr);  // hidden: nothing to show
    root.Render(640, 8, nullptr, 0);
    EXPECT_TRUE(root.painted.empty());

    node->SetVisible(1);
    root.Render(640, 8, nullptr, 0);
    EXPECT_EQ(Str(root.painted), Str(std::vector<RECT>{{64, 16, 128, 24}, {64, 24, 128, 32}}));
}

TEST(DisplayTreeTest, InvalidateIsCutToTheBoundsAndNotifiesOnce) {
    RecordingRoot root(256, 64);
    auto* node = new HookNode(&root);
    const RECT box{0, 0, 64, 16};
    node->SetBounds(&box);
    Clear(root);
    // Neither setting the bounds nor the first render counts as an invalidation; just the explicit
    // call below does.
    EXPECT_EQ(node->invalidated, 0);
    const RECT part{60, 10, 100, 100};
    node->Invalidate(&part);
    EXPECT_TRUE(node->Pending() == (RECT{60, 10, 64, 16}));
    root.Render(640, 8, nullptr, 0);
    // The pending piece, x 60 to 64 and y 10 to 16, lies in one tile, and the whole tile is
    // painted.
    EXPECT_EQ(Str(root.painted), Str(std::vector<RECT>{{32, 8, 64, 16}}));
    EXPECT_EQ(node->invalidated, 1);
    // A partial repaint does not change what counts as drawn.
    EXPECT_TRUE(node->LastDrawn() == (RECT{0, 0, 64, 16}));
    root.Render(640, 8, nullptr, 0);
    EXPECT_EQ(node->invalidated, 1);
}

TEST(DisplayTreeTest, FullRenderPaintsEverythingWithoutFrameHooks) {
    RecordingRoot root(64, 16);
    auto* node = new HookNode(&root);
    Clear(root);
    // The render inside Clear() has already run the hook, so later checks compare with this count
    // instead of with zero.
    const int frames = node->frames;
    EXPECT_GT(frames, 0);
    // The last argument asks for a full paint: both rows of tiles come although nothing is dirty,
    // and the hook is skipped.
    root.Render(640, 8, nullptr, 1);
    EXPECT_EQ(Str(root.painted), Str(std::vector<RECT>{{0, 0, 64, 8}, {0, 8, 64, 16}}));
    EXPECT_EQ(node->frames, frames);
    root.Render(640, 8, nullptr, 0);
    EXPECT_EQ(node->frames, frames + 1);
}

TEST(DisplayTreeTest, RefusedPaintKeepsTheTilesForTheNextFrame) {
    RecordingRoot root(128, 8);
    auto* mover = new DisplayNode(&root);
    auto* other = new DisplayNode(&root);
    const RECT box{0, 0, 8, 8};
    mover->SetBounds(&box);
    other->SetBounds(&box);
    other->SetPosition(100, 0);
    Clear(root);
    mover->SetPosition(40, 0);
    // The move from x 0 to 40 dirties tiles 0 and 1. Refusing the paint makes Render return 0, and
    // those tiles have to stay marked.
    root.allowPaint = 0;
    EXPECT_EQ(root.Render(640, 8, nullptr, 0), 0);
    EXPECT_TRUE(root.painted.empty());
    // The pass has run; the next frame that paints also paints the tiles left over.
    root.allowPaint = 1;
    other->Invalidate(nullptr);
    EXPECT_EQ(root.Render(640, 8, nullptr, 0), 1);
    // Tiles 0 and 1 are left from the refused frame and tile 3 comes from `other` at x 100. The
    // clean tile 2 has an even column, so it is not filled and the runs stay apart.
    EXPECT_EQ(Str(root.painted), Str(std::vector<RECT>{{0, 0, 64, 8}, {96, 0, 128, 8}}));
}

TEST(DisplayTreeTest, DestroyingANodeRepaintsItsArea) {
    RecordingRoot root(256, 16);
    auto* node = new DisplayNode(&root);
    const RECT box{0, 0, 32, 8};
    node->SetBounds(&box);
    node->SetPosition(96, 8);
    new DisplayNode(node);  // a child goes with it
    Clear(root);
    // The node takes itself out of the root's children, and the root must still know the lost area
    // afterwards, since the node can no longer report it.
    delete node;
    EXPECT_TRUE(root.Children().empty());
    root.Render(640, 8, nullptr, 0);
    EXPECT_EQ(Str(root.painted), Str(std::vector<RECT>{{96, 8, 128, 16}}));
}

TEST(DisplayTreeTest, ZOrderAndParentRules) {
    RecordingRoot root(64, 64);
    DisplayNode lone(nullptr);
    // Without a parent there are no siblings to be ordered against, so the call is refused and Z
    // stays 0. A node cannot become its own parent either.
    EXPECT_EQ(lone.SetZ(5), 0);
    EXPECT_EQ(lone.Z(), 0);
    EXPECT_EQ(lone.SetParent(&lone), nullptr);
    EXPECT_EQ(lone.Parent(), nullptr);

    auto* a = new DisplayNode(&root);
    auto* b = new DisplayNode(&root);
    auto* c = new DisplayNode(&root);
    a->SetZ(3);
    b->SetZ(1);
    c->SetZ(2);
    EXPECT_EQ(root.Children()[0], a);  // sorted at the next pass
    Clear(root);
    EXPECT_EQ(root.Children(), (std::vector<DisplayNode*>{b, c, a}));
    // SetParent returns the parent the node had before the call, here the same root, and in the
    // next line the root although the node now belongs to `b`.
    EXPECT_EQ(a->SetParent(&root), &root);
    EXPECT_EQ(a->SetParent(b), &root);
    EXPECT_EQ(root.Children(), (std::vector<DisplayNode*>{b, c}));
    EXPECT_EQ(b->Children(), (std::vector<DisplayNode*>{a}));
}

TEST(DisplayTreeTest, AChildOwnedElsewhereIsDetachedNotDeleted) {
    // Lives on the stack, so a parent calling delete on it would be an error; the flag tells the
    // parent to let go of it instead. It is declared before the root so that it outlives the tree.
    DisplayNode member(nullptr);  // lives in another object, like a display object's node
    member.SetOwnedElsewhere(true);
    {
        RecordingRoot root(64, 64);
        auto* group = new DisplayNode(&root);
        member.SetParent(group);
        new DisplayNode(group);  // an ordinary child is destroyed with the group
    }
    EXPECT_EQ(member.Parent(), nullptr);
    // Destroying the member later touches nothing that is gone (checked by AddressSanitizer).
}

TEST(DisplayTreeTest, RootBoundsResetTheTreeAndRebuildTheGrid) {
    RecordingRoot root(64, 16);
    Clear(root);
    DirtyTileGrid* grid = root.Grid();
    const RECT same{0, 0, 64, 16};
    // Even an unchanged size marks the grid completely, which the two strips painted below show:
    // 16 pixels of height in steps of 8.
    root.SetBounds(&same);
    EXPECT_EQ(root.Grid(), grid);  // same size: kept, fully marked
    root.Render(640, 8, nullptr, 0);
    EXPECT_EQ(root.painted.size(), 2u);
    root.SetSize(100, 20);
    ASSERT_NE(root.Grid(), nullptr);
    // Partly covered tiles count as whole ones: 100 / 32 rounds up to 4 columns and 20 / 8 to 3
    // rows.
    EXPECT_EQ(root.Grid()->Columns(), 4);
    EXPECT_EQ(root.Grid()->Rows(), 3);
    // An empty root has no grid, and a full render must cope with that: it returns 1 and paints
    // nothing.
    root.SetSize(0, 20);
    EXPECT_EQ(root.Grid(), nullptr);
    root.painted.clear();
    EXPECT_EQ(root.Render(640, 8, nullptr, 1), 1);
    EXPECT_TRUE(root.painted.empty());
    // Tile sizes are raised to the next power of two, 20 to 32 and 3 to 4.
    root.SetTileSize(20, 3);
    EXPECT_EQ(root.TileWidth(), 32);
    EXPECT_EQ(root.TileHeight(), 4);
}

TEST(DisplayTreeTest, WithoutTilesTheWholeAreaIsPaintedInBlocks) {
    RecordingRoot root(100, 20);
    root.EnableTiles(0);
    EXPECT_EQ(root.Grid(), nullptr);
    // The width limit of 60 becomes 64, two whole tiles. Blocks run left to right and then down,
    // and the last column and row are cut to the area, 36 wide and 4 high.
    root.Render(60, 8, nullptr, 1);
    // Blocks of 64 x 8: the step is maxW rounded up to whole tiles.
    EXPECT_EQ(
        Str(root.painted),
        Str(std::vector<RECT>{
            {0, 0, 64, 8}, {64, 0, 100, 8}, {0, 8, 64, 16}, {64, 8, 100, 16}, {0, 16, 64, 20}, {64, 16, 100, 20}}));
}

}  // namespace
