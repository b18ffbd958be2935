#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenWorld.h"
#include "draw/display/RootWindowObject.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/ScriptException.h"
#include "main/state/ShellState.h"
#include "script/HistoryList.h"
#include "script/HistoryViewer.h"

using namespace game_test;

namespace {

constexpr uint32_t kBlack = 0xFF000000;
const uint32_t kThumb = DemoColor("SYSTEM", "thumb");
const uint32_t kTrack = DemoColor("SYSTEM", "scroll track");

// A pixel of text drawn white through the antialiased canvas.
bool IsInk(uint32_t argb) {
    return (argb & 0xFF) > 0xE0 && ((argb >> 8) & 0xFF) > 0xE0 && ((argb >> 16) & 0xFF) > 0xE0;
}

// The middle of the first character of visible row r, and of a mark whose
// first row is visible row r.
int32_t RowY(int r) {
    return 24 * r + 12;
}
constexpr int32_t kTextProbeX = 124 + 12;
constexpr int32_t kMarkProbeX = 48;

class HistoryViewerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        HistoryList = &history;
    }
    void TearDown() override {
        HistoryList = nullptr;
        ScreenTest::TearDown();
    }
    // n messages of one line each, without voice.
    void AddLines(int n) {
        for (int i = 0; i < n; ++i) history.push_back({"あいう", ""});
    }
    // Runs the viewer until a right click planned after frame step `close`.
    void View(int close) {
        After(close, [this] { Click(400, 300, InputBit::MouseRight); });
        RunHistoryViewer();
    }
    HistoryEntries history;
};

TEST(HistoryLayout, EachMessageTakesARowALineAndAnEmptyRowAndAVoiceMarksItsFirstTwoRows) {
    struct Case {
        const char* what;
        std::vector<HistoryText> messages;
        std::vector<std::string> rows;  // "-" for an empty row
        std::vector<VoiceMark> marks;
    };
    const Case cases[] = {
        {"nothing", {}, {}, {}},
        {"one line", {{"あい", nullptr}}, {"あい", "-"}, {}},
        {"three lines with a voice",
         {{"a", nullptr}, {"x\ny\nz", "V0001"}},
         {"a", "-", "x\ny\nz", "y\nz", "z", "-"},
         {{24, 48, 72, 96, "V0001"}}},
        {"an empty line inside", {{"p\n\nq", "V0002"}}, {"p\n\nq", "\nq", "q", "-"}, {{24, 0, 72, 48, "V0002"}}},
        {"a line break as the trail byte of a character is not a break",
         {{"\x81\x0a"
           "b",
           nullptr}},
         {"\x81\x0a"
          "b",
          "-"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HistoryLayout layout = LayOutHistory(c.messages);
        std::vector<std::string> rows;
        for (const char* r : layout.rows) rows.push_back(r ? r : "-");
        EXPECT_EQ(rows, c.rows);
        ASSERT_EQ(layout.marks.size(), c.marks.size());
        for (size_t i = 0; i < c.marks.size(); ++i) {
            const VoiceMark &got = layout.marks[i], &want = c.marks[i];
            EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
                      (std::vector<int32_t>{want.left, want.top, want.right, want.bottom}));
            EXPECT_STREQ(got.voice, want.voice);
        }
    }
}

TEST_F(HistoryViewerTest, TheNewestRowsAreAtTheBottomAndTheThumbShowsOnlyWhenTheyDoNotFit) {
    struct Rows {
        const char* what;
        int count;             // rows: two for each message of one line
        bool thumb;            // shown at y 532
        int32_t thumbAfterUp;  // its y after one step up (0: no thumb)
    };
    const Rows table[] = {
        {"empty", 0, false, 0},
        {"24 rows", 24, false, 0},
        {"25 rows", 25, false, 0},
        {"26 rows", 26, true, 36},
        {"50 rows", 50, true, 512},
    };
    for (const Rows& t : table) {
        SCOPED_TRACE(t.what);
        history.clear();
        AddLines(t.count / 2 - t.count % 2);
        if (t.count % 2) history.push_back({"あ\nい", ""});  // three rows
        const int start = frames;
        uint32_t thumbLow = 0, thumbHigh = 0, afterUp = 0, afterUpLow = 0;
        bool lastRowEmpty = false, rowAboveInk = false;
        const int lastShown = std::min(t.count, 25) - 1;
        After(start + 2, [&] {
            thumbLow = Screen(700, 540);
            thumbHigh = Screen(700, 40);
            // The last row shown is the newest message's empty row, its text above it.
            lastRowEmpty = !IsInk(Screen(kTextProbeX, RowY(lastShown)));
            rowAboveInk = lastShown > 0 && IsInk(Screen(kTextProbeX, RowY(lastShown - 1)));
            Hold(InputBit::Up);
        });
        After(start + 3, [&] { LetGo(InputBit::Up); });
        After(start + 5, [&] {
            afterUp = t.thumbAfterUp ? Screen(700, t.thumbAfterUp + 4) : 0;
            afterUpLow = Screen(700, 560);
        });
        const std::vector<SceneNode*> before = RootList();
        View(start + 7);
        EXPECT_EQ(RootList(), before);
        EXPECT_EQ(thumbLow == kThumb, t.thumb);
        EXPECT_EQ(thumbHigh, kTrack);
        if (t.count > 0) {
            EXPECT_TRUE(lastRowEmpty);
        }
        EXPECT_EQ(rowAboveInk, t.count > 0);
        if (t.thumbAfterUp) {
            EXPECT_EQ(afterUp, kThumb);
            EXPECT_EQ(afterUpLow, kTrack);
        } else {
            EXPECT_EQ(afterUpLow, kTrack) << "nothing to scroll";
        }
    }
}

TEST_F(HistoryViewerTest, TheArrowsScrollOneRowAPressAndStopAtTheEnds) {
    AddLines(13);  // 26 rows: one above the page
    std::vector<bool> firstRowInk;
    // Row 0 of the history holds text; at the start row 1 (empty) is at the top.
    auto look = [&] { firstRowInk.push_back(IsInk(Screen(kTextProbeX, RowY(0)))); };
    After(2, look);
    After(3, [&] { Click(700, 20); });  // up
    After(6, look);
    After(7, [&] { Click(700, 20); });  // up at the top: nothing
    After(10, look);
    After(11, [&] { Click(700, 570); });  // down
    After(14, look);
    After(15, [&] { Click(700, 570); });  // down at the bottom: nothing
    After(18, look);
    View(20);
    EXPECT_EQ(firstRowInk, (std::vector<bool>{false, true, true, false, false}));
}

TEST_F(HistoryViewerTest, DraggingTheThumbScrollsInProportion) {
    AddLines(30);  // 60 rows: the first shown runs from 0 to 35
    // Grabbed 10 pixels below its top at 542; moved up by 248 (half the way):
    // first row (248 - 0) * 35 / 496 = 17.
    std::vector<std::pair<uint32_t, bool>> seen;
    After(2, [&] {
        Move(700, 542);
        Hold(InputBit::MouseLeft);
    });
    After(4, [&] { Move(700, 294); });
    After(7, [&] { seen.emplace_back(Screen(700, 290), IsInk(Screen(kTextProbeX, RowY(0)))); });
    After(8, [&] { Move(700, 0); });  // beyond the top: held at 36
    After(11, [&] { seen.emplace_back(Screen(700, 40), IsInk(Screen(kTextProbeX, RowY(0)))); });
    After(12, [&] { LetGo(InputBit::MouseLeft); });
    After(13, [&] { Move(700, 560); });  // no longer dragging: the thumb stays
    After(16, [&] { seen.emplace_back(Screen(700, 40), IsInk(Screen(kTextProbeX, RowY(0)))); });
    View(18);
    EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, bool>>{{kThumb, false}, {kThumb, true}, {kThumb, true}}));
}

TEST_F(HistoryViewerTest, AMarkReplaysItsVoiceOnChannelThreeAndAClickElsewhereStopsIt) {
    history.push_back({"あ", "V0001"});
    history.push_back({"い\nう", ""});
    history.push_back({"え", "V0002"});
    // Rows: 0 あ, 1 -, 2 い, 3 う, 4 -, 5 え, 6 -: marks over rows 0-1 and 5-6.
    const std::pair<int32_t, int32_t> clicks[] = {
        {48, 24 * 5 + 30},  // the second row of the last mark
        {60, 10},           // the first mark: the other voice stops
        {700, 20},          // an arrow: no mark, the voice stops
        {71, 47},           // the first mark's last pixel
        {72, 10},           // beside it
        {24, 24 * 5},       // the last mark's first pixel
        {48, 24 * 7},       // just below it
        {30, 30},           // the first mark again; closing stops it
    };
    int at = 2;
    for (const auto& [x, y] : clicks) {
        After(at, [&, x, y] { Click(x, y); });
        at += 3;
    }
    heard.clear();
    View(at);
    std::vector<std::string> lines;
    for (const std::string& l : SoundLines())
        if (l.rfind("start 3", 0) == 0 || l == "stop 3") lines.push_back(l.substr(0, l.find(" once")));
    EXPECT_EQ(lines, (std::vector<std::string>{"start 3 voice/V0002.ogg", "stop 3", "start 3 voice/V0001.ogg", "stop 3",
                                               "start 3 voice/V0001.ogg", "stop 3", "start 3 voice/V0002.ogg", "stop 3",
                                               "start 3 voice/V0001.ogg", "stop 3"}));
}

TEST_F(HistoryViewerTest, AMarkIsDrawnBesideItsMessageButNotInTheLastVisibleRow) {
    history.push_back({"あ", "V0001"});      // rows 0, 1
    AddLines(11);                            // rows 2 .. 23
    history.push_back({"い\nう", "V0002"});  // rows 24, 25, 26
    // 27 rows: the first shown is row 2.
    std::vector<std::pair<bool, bool>> marks;  // first message's, last message's
    auto look = [&](int firstShown) {
        return [&, firstShown] {
            const int32_t firstMark = 24 * (0 - firstShown) + 12, lastMark = 24 * (24 - firstShown) + 12;
            marks.emplace_back(firstMark >= 0 && Screen(kMarkProbeX, firstMark) != kBlack,
                               lastMark < 600 && Screen(kMarkProbeX, lastMark) != kBlack);
        };
    };
    After(2, look(2));
    After(3, [&] { Click(700, 20); });
    After(6, look(1));
    After(7, [&] { Click(700, 20); });
    After(10, look(0));
    View(12);
    // At first row 0 is above; with row 0 at the top the last mark's row 24 is the last visible row.
    EXPECT_EQ(marks, (std::vector<std::pair<bool, bool>>{{false, true}, {false, true}, {true, false}}));
}

TEST_F(HistoryViewerTest, CancelClosesItAndARequestClosesItAndGoesOn) {
    AddLines(2);
    After(3, [&] { Hold(InputBit::Cancel); });
    After(4, [&] { LetGo(InputBit::Cancel); });
    const int start = frames;
    RunHistoryViewer();
    EXPECT_EQ(frames - start, 5) << "the frame of Cancel, then one more";

    history.push_back({"あ", "V0001"});
    const std::vector<SceneNode*> before = RootList();
    After(frames + 1, [&] { Click(48, 24 * 4 + 10); });  // its mark, below the two messages
    requests[frames + 4] = LoadPendingSlot;
    heard.clear();
    int kind = -1;
    try {
        RunHistoryViewer();
    } catch (const ScriptException& e) {
        kind = e.kind;
    }
    EXPECT_EQ(kind, LoadPendingSlot);
    EXPECT_EQ(RootList(), before);
    ASSERT_EQ(SoundLines().size(), 2u);
    EXPECT_EQ(SoundLines()[1], "stop 3") << "the voice stops on the way out";
}

}  // namespace
