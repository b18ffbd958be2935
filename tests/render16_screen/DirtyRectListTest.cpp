/*
 * Feeds rectangles to a DirtyRectList and checks, add by add, the returned count and the entries
 * left at the end. In mode 0 the list keeps one running union; in mode 1 it keeps separate
 * entries, drops contained ones, empties covered ones and folds when full. Reset sets the mode and
 * empties the list, so it comes before the first Add.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ScreenWorld.h"
#include "foundation/ExceptionHandle.h"
#include "render16/DirtyRectList.h"

namespace {

// adds and results run in parallel: results[i] is what the call with adds[i] returns. An entry
// emptied in place still counts, so it stands in entries as an empty rectangle.
struct AddCase {
    const char* name;
    int32_t capacity;
    int32_t mode;
    std::vector<RECT> adds;
    std::vector<int32_t> results;  // what each Add returns
    std::vector<RECT> entries;     // the count's entries afterwards
};

}  // namespace

TEST(DirtyRectList, Add) {
    const RECT none = kEmptyRect;
    // In the fold case, capacity 3 is used up by the third add. The fourth, (0, 30, 1, 31), fits
    // in no entry, so the four are joined: right edge 22, bottom edge 31, count back to 1.
    const AddCase cases[] = {
        {"mode 0 keeps the union", 500, 0, {{10, 10, 26, 26}, {30, 10, 46, 26}}, {1, 1}, {{10, 10, 46, 26}}},
        {"mode 0: an empty rectangle takes no part", 500, 0, {{5, 5, 5, 9}, {1, 2, 3, 4}}, {1, 1}, {{1, 2, 3, 4}}},
        {"mode 0 with one entry never drops", 1, 0, {{0, 0, 1, 1}, {8, 8, 9, 9}}, {1, 1}, {{0, 0, 9, 9}}},
        {"mode 1: a covered entry is emptied in place, then a contained one is dropped",
         500,
         1,
         {{2, 2, 5, 5}, {0, 0, 10, 10}, {3, 3, 4, 4}},
         {1, 2, 2},
         {none, {0, 0, 10, 10}}},
        {"mode 1: an equal rectangle counts as contained",
         500,
         1,
         {{1, 1, 4, 4}, {1, 1, 4, 4}},
         {1, 1},
         {{1, 1, 4, 4}}},
        {"mode 1: a full list folds everything into one entry",
         3,
         1,
         {{0, 0, 2, 2}, {10, 0, 12, 2}, {20, 0, 22, 2}, {0, 30, 1, 31}},
         {1, 2, 3, 1},
         {{0, 0, 22, 31}}},
        {"mode 1: a full list still drops a contained rectangle",
         2,
         1,
         {{0, 0, 4, 4}, {10, 0, 14, 4}, {1, 1, 2, 2}},
         {1, 2, 2},
         {{0, 0, 4, 4}, {10, 0, 14, 4}}},
        {"mode 1: after a fold the list grows again",
         2,
         1,
         {{0, 0, 1, 1}, {5, 0, 6, 1}, {9, 0, 10, 1}, {50, 50, 51, 51}},
         {1, 2, 1, 2},
         {{0, 0, 10, 1}, {50, 50, 51, 51}}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        DirtyRectList list(c.capacity);
        list.Reset(c.mode);
        ASSERT_EQ(c.adds.size(), c.results.size());
        for (size_t i = 0; i < c.adds.size(); ++i) EXPECT_EQ(list.Add(c.adds[i]), c.results[i]) << "add " << i;
        // The loop below indexes both sides by count, so a wrong count has to end the test here.
        ASSERT_EQ(list.count, static_cast<int32_t>(c.entries.size()));
        for (int32_t i = 0; i < list.count; ++i) EXPECT_EQ(list.rects[i], c.entries[i]) << "entry " << i;
    }
}

TEST(DirtyRectList, ConstructionAndReset) {
    DirtyRectList list(500);
    EXPECT_EQ(list.capacity, 500);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.mode, 0);
    EXPECT_TRUE(RectEmpty(list.rects[0]));
    // Makes entry 0 non-empty, so the check after Reset shows that Reset emptied it.
    list.Add({1, 1, 5, 5});
    list.Reset(1);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.mode, 1);
    EXPECT_TRUE(RectEmpty(list.rects[0]));

    // Entry 0 is written at construction: a list without entries cannot be made.
    for (int32_t capacity : {0, -1}) EXPECT_THROW(DirtyRectList{capacity}, ExceptionHandle) << capacity;
}
