/*
 * Checks rectangle arithmetic, hit testing, hover tracking and path composition.
 * HoverTracker.Update looks up the pointer in a list of rectangles and also reads the global
 * InputState.CursorMoved, so the hover tests set that flag before each update and clear it at the
 * end to leave nothing behind for other tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/ComposePath.h"
#include "foundation/HoverTracker.h"
#include "foundation/InputState.h"
#include "foundation/Rect.h"

// The center is the left edge plus half the width, with the half truncated toward zero. From -5 to
// 0 that is -5 + 2 = -3, where averaging the edges would give -2. A rectangle counts as empty when
// its width or height is zero or negative.
TEST(Rect, CenterEmptyAndCenterOn) {
    struct Case {
        Rect r;
        Point center;
        int empty;
    } cases[] = {
        {{0, 0, 5, 5}, {2, 2}, 0},     {{10, 10, 10, 20}, {10, 15}, 1}, {{0, 0, 800, 600}, {400, 300}, 0},
        {{-5, -5, 0, 0}, {-3, -3}, 0}, {{0, 0, -3, 4}, {-1, 2}, 1},     {{3, 8, 9, 8}, {6, 8}, 1},
        {{-7, 0, -2, 1}, {-5, 0}, 0},  // (-2 - -7) / 2 = 2
    };
    for (const auto& c : cases) {
        Point p{};
        c.r.GetCenter(&p);
        EXPECT_EQ(p.x, c.center.x) << c.r.left << "," << c.r.right;
        EXPECT_EQ(p.y, c.center.y) << c.r.top << "," << c.r.bottom;
        EXPECT_EQ(c.r.IsEmpty(), c.empty);
    }
    Rect window{0, 0, 800, 600};
    // Half the size goes to each side: 960 - 400 = 560 and 540 - 300 = 240. The size stays 800 x
    // 600.
    window.CenterOn(960, 540);  // a 1920 x 1080 desktop
    EXPECT_EQ(window.left, 560);
    EXPECT_EQ(window.top, 240);
    EXPECT_EQ(window.right, 1360);
    EXPECT_EQ(window.bottom, 840);
    Rect odd{0, 0, 5, 5};
    // With an odd size the halves differ, yet GetCenter must give back the requested point: -2 + 5
    // / 2 = 0.
    odd.CenterOn(0, 0);
    Point p;
    odd.GetCenter(&p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(odd.right - odd.left, 5);
}

// Right and bottom edges belong to the rectangle, so neighbours share a line of points and the
// lowest index wins. No rectangles, or a null array, gives -1.
TEST(Rect, FindRectAtEdgesAreInclusive) {
    const Rect rects[] = {{752, 416, 800, 464}, {752, 464, 800, 512}, {0, 0, 10, 10}};
    struct Case {
        int x, y, index;
    } cases[] = {
        {752, 440, 0}, {800, 440, 0}, {751, 440, -1}, {801, 440, -1}, {760, 464, 0},  // shared edge: the first
        {760, 465, 1}, {760, 512, 1}, {760, 513, -1}, {0, 0, 2},      {10, 10, 2},   {11, 10, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(FindRectAt(rects, 3, c.x, c.y), c.index) << c.x << "," << c.y;
    EXPECT_EQ(FindRectAt(rects, 0, 0, 0), -1);
    EXPECT_EQ(FindRectAt(nullptr, 3, 0, 0), -1);
}

namespace {
const Rect kButtons[] = {{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}};
}

TEST(HoverTracker, UpdatesAsThePointerMoves) {
    InputState.CursorMoved = 1;
    HoverTracker t;
    // -2 means not updated yet and differs from -1, outside all rectangles. That is why a first
    // update outside still counts as a change.
    EXPECT_EQ(t.hover, -2);
    EXPECT_EQ(t.current, -1);
    // Each step: pointer, cursor moved, then the expected hit, hover, previous, current, changed.
    struct Step {
        int x, y;
        int16_t moved;
        int hit, hover, previous, current, changed;
    } steps[] = {
        {100, 100, 1, -1, -1, -1, -1, 1},  // first update outside: changed although current stays -1
        {100, 100, 1, -1, -1, -1, -1, 0},  // still outside: nothing
        {5, 5, 1, 0, 0, -1, 0, 1},         // enters 0
        {6, 6, 1, 0, 0, 0, 0, 0},          // moves inside 0
        {6, 6, 0, 0, 0, 0, 0, 0},          // rests
        {25, 5, 1, 1, 1, 0, 1, 1},         // enters 1
        {45, 5, 0, 2, 2, 1, 2, 1},         // enters 2 (entering needs no movement flag)
        {35, 5, 1, -1, -1, 2, -1, 1},      // leaves
        {36, 5, 1, -1, -1, 2, -1, 0},
    };
    int n = 0;
    // The steps share one tracker, so their order matters. Moving within a button brings previous
    // up to current (step 3 turns -1 into 0), but moving around outside leaves it alone (step 8
    // keeps 2).
    for (const auto& s : steps) {
        InputState.CursorMoved = s.moved;
        EXPECT_EQ(t.Update(kButtons, 3, s.x, s.y), s.current) << "step " << n;
        EXPECT_EQ(t.hit, s.hit) << "step " << n;
        EXPECT_EQ(t.hover, s.hover) << "step " << n;
        EXPECT_EQ(t.previous, s.previous) << "step " << n;
        EXPECT_EQ(t.changed, s.changed) << "step " << n;
        ++n;
    }
    InputState.CursorMoved = 0;
}

TEST(HoverTracker, PointerTakesBackAKeyboardSelectionOnlyWhenItMoves) {
    HoverTracker t;
    InputState.CursorMoved = 1;
    t.Update(kButtons, 3, 5, 5);
    ASSERT_EQ(t.current, 0);
    // Written straight into current, so hover still says 0. While the pointer rests, the selection
    // 2 stands; once it moves, current returns to 0 and previous records 2, although the pointer
    // never left button 0.
    t.current = 2;  // keyboard selection
    InputState.CursorMoved = 0;
    EXPECT_EQ(t.Update(kButtons, 3, 5, 5), 2);
    EXPECT_EQ(t.changed, 0);
    InputState.CursorMoved = 1;
    EXPECT_EQ(t.Update(kButtons, 3, 6, 5), 0);
    EXPECT_EQ(t.changed, 1);
    EXPECT_EQ(t.previous, 2);
    t.Reset();
    EXPECT_EQ(t.hit, -2);
    EXPECT_EQ(t.hover, -2);
    EXPECT_EQ(t.previous, -1);
    EXPECT_EQ(t.current, -1);
    EXPECT_EQ(t.changed, 0);
    InputState.CursorMoved = 0;
}

TEST(HoverTracker, MapsIntoLocalSpace) {
    HoverTracker t;
    InputState.CursorMoved = 1;
    auto toLocal = [](int32_t& x, int32_t& y) {
        x -= 100;
        y -= 50;
    };
    // The mapping is applied before the lookup: (125, 55) becomes (25, 5), which lies in the
    // second button.
    EXPECT_EQ(t.Update(kButtons, 3, 125, 55, toLocal), 1);
    InputState.CursorMoved = 0;
}

// A null part keeps what the path has, and an empty string removes it. An extension may come with
// or without its dot, only the last dot of the name starts one, and a dot in a directory does not
// count. A new directory gets a separator unless it already ends in one.
TEST(ComposePath, SplitReplaceJoin) {
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
        const char* extension;
        std::string expected;
    } cases[] = {
        {"/opt/game/orvella", nullptr, "", "", "/opt/game/"},  // the program directory
        {"/opt/game/orvella", nullptr, nullptr, nullptr, "/opt/game/orvella"},
        {"/opt/game/orvella.exe", nullptr, "orvella", "ini", "/opt/game/orvella.ini"},
        {"/opt/game/orvella.exe", nullptr, nullptr, ".ini", "/opt/game/orvella.ini"},
        {"/opt/game/a.b.c", nullptr, nullptr, "", "/opt/game/a.b"},
        {"/opt/game.d/file", nullptr, nullptr, "txt", "/opt/game.d/file.txt"},
        {"orvella", nullptr, nullptr, "ini", "orvella.ini"},
        {"orvella", "/data", nullptr, nullptr, "/data/orvella"},
        {"orvella", "/data/", nullptr, nullptr, "/data/orvella"},
        {"", "dir", "name", "ext", "dir/name.ext"},
        {"C:\\Game\\orvella.exe", nullptr, "", "", "C:\\Game\\"},
        // The second byte of "表" is 0x5C, which is not a separator.
        {"/d/表.txt", nullptr, nullptr, "", "/d/表"},
        {"/d/表", nullptr, "x", nullptr, "/d/x"},
        {"x", "表", nullptr, nullptr, "表/x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComposePath(c.path, nullptr, c.directory, c.name, c.extension), c.expected) << c.path;
    }
    // "/a/b.c" is shorter than the buffer and fits. "/abc/defgh" has ten characters, and the
    // result is then an empty string, not a cut path that might name something else.
    char small[8];
    EXPECT_TRUE(ComposePath(small, sizeof small, "/a/b.c", nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ(small, "/a/b.c");
    EXPECT_FALSE(ComposePath(small, sizeof small, "/abc/defgh", nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ(small, "");
}
