// The save/load dialog over real slot files, driven through the scripted
// view, and the menu commands that open it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "DialogWorld.h"
#include "foundation/Cp932.h"
#include "foundation/LittleEndian.h"
#include "host/MessageBoxHost.h"
#include "host/SafeFile.h"
#include "main/state/MenuCommand.h"
#include "main/state/ShellState.h"
#include "script/GameMenuCommands.h"
#include "script/GuiScriptStateGroup.h"
#include "script/SaveFile.h"
#include "script/SaveLoadDialog.h"
#include "script/SystemData.h"

using namespace game_test;

namespace {

using Lines = std::vector<std::string>;

// The event strings spell these ids out as digits: "1021 select 0" acts on kList and "1025 press"
// on kDelete. Changing a number here therefore means changing the strings in the tests as well.
constexpr int kList = 1021, kComment = 1023, kRewrite = 1024, kDelete = 1025, kPreview = 1058;
// Alpha, red, green, blue from the high byte down, all opaque. Written with WriteLe32 they lie in
// a file as blue, green, red, alpha.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kGrey = 0xFF808080, kBlack = 0xFF000000;
constexpr int kSave = 0, kLoad = 1;

// FileLine prints this as 2024/03/05 07:08:09, so the third value, 2, is not part of the printed
// date. It fits the weekday: 5 March 2024 was a Tuesday, counting from Sunday as 0.
const host::CalendarTime kTime{2024, 3, 2, 5, 7, 8, 9, 0};
const std::string kEmptyLine = "----/--/-- --:--:-- --------------------";

// The line of slot file n as the list shows it.
std::string FileLine(char mark, int n, const char* comment) {
    // The comment column is padded in bytes, and these narrow literals hold two bytes a kana:
    // "はじめ" takes 6 and gets 24 blanks. The blank after the column belongs to the line too, since
    // the tests compare whole strings.
    return cp932::Format("%c%02d 2024/03/05 07:08:09 %-30s ", mark, n, comment);
}
// Unlike a file's line this one ends with the dashes, without padding. Here n is the file number
// from 1, so the line for n is item n - 1 of the list.
std::string EmptyLine(char mark, int n) {
    return cp932::Format("%c%02d ", mark, n) + kEmptyLine;
}

class SaveLoadDialogTest : public DialogFilesTest {
protected:
    void SetUp() override {
        DialogFilesTest::SetUp();
        Compile(u8"一\n\n二\n\n");
    }
    // The request is a global that outlives the fixture, and the load command sets it. Without the
    // reset it could reach the next test.
    void TearDown() override {
        PendingScriptRequest = RequestNone;
        DialogFilesTest::TearDown();
    }

    // A slot file with a comment, kTime, and a thumbnail red on its left half
    // and green on its right (or none).
    void PutSlot(int n, const char* comment, bool thumbnail = true) {
        // On the heap because the thumbnail alone is 40 + 140 x 105 x 4 = 58840 bytes.
        auto header = std::make_unique<SaveFileHeader>();
        // The zeros matter: they fill the comment field behind its text, and with thumbnail false
        // they leave a block whose header says nothing, which the dialog shows as grey.
        std::memset(header.get(), 0, sizeof *header);
        cp932::CopyBounded(header->comment, sizeof header->comment, comment);
        header->time = kTime;
        if (thumbnail) {
            uint8_t* t = header->thumbnail;
            // A Windows bitmap header of 40 bytes: width at 4, height at 8, one plane at 12, 32
            // bits a pixel at 14. The positive height means that rows run from the bottom up. The
            // compression field stays zero, which is plain uncompressed pixels.
            WriteLe32(t, 40);
            WriteLe32(t + 4, kThumbnailWidth);
            WriteLe32(t + 8, kThumbnailHeight);
            WriteLe16(t + 12, 1);
            WriteLe16(t + 14, 32);
            // The colour depends on x alone (red for x below 70 of 140), so these slots cannot
            // show whether the picture is upside down. The test with the four quarters does that.
            for (int y = 0; y < kThumbnailHeight; ++y)
                for (int x = 0; x < kThumbnailWidth; ++x)
                    WriteLe32(t + 40 + (y * kThumbnailWidth + x) * 4, x < kThumbnailWidth / 2 ? kRed : kGreen);
        }
        std::string bytes;
        // A failing ASSERT leaves just this helper, not the test that called it, so the test would
        // go on without the file.
        ASSERT_TRUE(BuildSaveFile(*header, bytes));
        Put(SaveFilePath(n), bytes);
    }
    // Once the queued events are used up the scripted view closes the dialog with Esc, which gives
    // -1. An empty list of events thus opens the dialog, fills it and cancels it. Any other result
    // is the chosen line, counted from 0.
    int Open(int load, const Lines& events) {
        Queue(events);
        return ShowSaveLoadDialog(load);
    }
    const Lines& ListLines() const { return Control(kSaveLoadDialog, kList).items; }
    // The preview at a fraction of its size.
    uint32_t Preview(int x4, int y4) const {
        // The arguments are quarters of the picture's width and height: 1 and 3 land in the middle
        // of the left and right halves, 0 on the frame. A 4 would be one past the end, hence the
        // clamp to the last pixel. An empty picture gives 0, which equals none of the colours
        // above, as they are all opaque.
        const auto& p = Control(kSaveLoadDialog, kPreview).picture;
        if (p.Empty()) return 0;
        return p.At(std::min(p.Width() - 1, p.Width() * x4 / 4), std::min(p.Height() - 1, p.Height() * y4 / 4));
    }
    bool Enabled(int id) const { return Control(kSaveLoadDialog, id).enabled; }
};

// Opens the dialog in both modes. The last saved slot must be marked with '>' and selected, and
// the captions and buttons must follow the mode.
TEST_F(SaveLoadDialogTest, TheListShowsEverySlotAndMarksTheLastSaved) {
    PutSlot(1, "はじめ");
    PutSlot(3, "");
    SystemData.LastSaveSlot = 2;
    EXPECT_EQ(Open(kLoad, {}), -1);
    const auto& d = Last(kSaveLoadDialog);
    EXPECT_EQ(d.caption, "ロード");
    ASSERT_EQ(ListLines().size(), 99u);
    EXPECT_EQ(ListLines()[0], FileLine(' ', 1, "はじめ"));
    EXPECT_EQ(ListLines()[1], EmptyLine(' ', 2));
    EXPECT_EQ(ListLines()[2], FileLine('>', 3, ""));
    EXPECT_EQ(ListLines()[98], EmptyLine(' ', 99));
    EXPECT_EQ(Control(kSaveLoadDialog, kList).selection, 2) << "the last slot saved";
    // The comment field in the file has 36 bytes, so 30 leave room for the ending zero and also
    // fit the list's column.
    EXPECT_EQ(Control(kSaveLoadDialog, kComment).limit, 30);
    EXPECT_NE(Last(kSaveLoadDialog).Find(kRewrite), nullptr) << "load mode keeps the rewrite button";

    // -1 means that nothing has been saved yet, and then no line is selected on opening.
    SystemData.LastSaveSlot = -1;
    Open(kSave, {});
    EXPECT_EQ(Last(kSaveLoadDialog).caption, "セーブ");
    EXPECT_EQ(Control(kSaveLoadDialog, kList).selection, -1);
    EXPECT_EQ(Control(kSaveLoadDialog, host::kIdOk).text, "セーブ");
    EXPECT_EQ(Last(kSaveLoadDialog).Find(kRewrite), nullptr) << "save mode removes it";
}

TEST_F(SaveLoadDialogTest, ASelectedSlotShowsItsCommentButtonsAndThumbnail) {
    PutSlot(1, "ひとつめ");
    PutSlot(2, "絵なし", false);
    struct Case {
        const char* what;
        int load;
        int line;
        bool buttons;
        const char* comment;
        uint32_t left, right;  // the preview's halves
    };
    // The mode matters for the empty slot alone: loading has nothing to work on there, so the
    // buttons are off, while saving needs OK on. Delete goes along with OK in both modes.
    const Case cases[] = {
        {"a file with a thumbnail", kLoad, 0, true, "ひとつめ", kRed, kGreen},
        {"a file without one", kLoad, 1, true, "絵なし", kGrey, kGrey},
        {"an empty slot in load mode", kLoad, 5, false, "", kGrey, kGrey},
        {"an empty slot in save mode", kSave, 5, true, "", kGrey, kGrey},
        {"a file in save mode", kSave, 0, true, "ひとつめ", kRed, kGreen},
    };
    for (const Case& c : cases) {
        Open(c.load, {"1021 select " + std::to_string(c.line)});
        for (int id : {host::kIdOk, kDelete}) EXPECT_EQ(Enabled(id), c.buttons) << c.what << " " << id;
        // Save mode removes the rewrite button, so there is no control to ask about.
        if (c.load) {
            EXPECT_EQ(Enabled(kRewrite), c.buttons) << c.what;
        }
        EXPECT_EQ(Control(kSaveLoadDialog, kComment).text, c.comment) << c.what;
        EXPECT_EQ(Preview(1, 2), c.left) << c.what;
        EXPECT_EQ(Preview(3, 2), c.right) << c.what;
        EXPECT_EQ(Preview(0, 0), kBlack) << c.what << ": the frame";
    }
    // Before anything is chosen the preview is grey.
    SystemData.LastSaveSlot = -1;
    // With no last slot the dialog opens without a selection, so this is the preview before any
    // line was picked.
    Open(kLoad, {});
    EXPECT_EQ(Preview(2, 2), kGrey);
}

TEST_F(SaveLoadDialogTest, LoadClosesOnlyWithAFileThatChecksOut) {
    PutSlot(2, "ok");
    // The file exists, so its slot can be chosen and OK pressed; the failure comes from reading
    // it.
    Put(SaveFilePath(4), "too short");
    struct Case {
        const char* what;
        Lines events;
        int result;
        Lines boxes;
    };
    const Case cases[] = {
        {"OK on a file", {"1021 select 1", "1 press"}, 1, {}},
        {"a double click on a file", {"1021 select 1", "1021 press"}, 1, {}},
        {"a double click on an empty slot", {"1021 select 0", "1021 press"}, -1, {}},
        {"OK on an empty slot does nothing", {"1021 select 0", "1 press"}, -1, {}},
        {"a damaged file is said and not loaded",
         {"1021 select 3", "1 press"},
         -1,
         {"エラー: 4番のデータをロードできません。\nsave/save04.dat: ファイルが途中で切れています。"}},
        {"cancel", {"1021 select 1", "2 press"}, -1, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Open(kLoad, c.events), c.result) << c.what;
        // TakeBoxes also empties the record, so each case sees just its own boxes.
        EXPECT_EQ(TakeBoxes(), c.boxes) << c.what;
        EXPECT_EQ(SystemData.LastSaveSlot, -1) << c.what << ": loading is not saving";
    }
}

// Return in the comment field must act as the rewrite button and not as the default button, which
// would load the slot and close with 0.
TEST_F(SaveLoadDialogTest, EnterInTheCommentRewritesItInsteadOfLoading) {
    PutSlot(1, "古い");
    const std::string before = Bytes(SaveFilePath(1));
    EXPECT_EQ(Open(kLoad, {"1021 select 0", "1023 text " + U8(u8"新しいコメント"), "1023 key RETURN"}), -1);
    EXPECT_EQ(ListLines()[0], FileLine(' ', 1, "新しいコメント"));
    EXPECT_EQ(Control(kSaveLoadDialog, kList).selection, 0);
    EXPECT_EQ(Last(kSaveLoadDialog).log.back(), "close -1") << "still open until the end of the events";
    const std::string after = Bytes(SaveFilePath(1));
    // The comment field is bytes 4 to 39. The new text has seven characters of two bytes, 14 in
    // all, and the other 22 must be zeros.
    EXPECT_EQ(after.substr(4, 36), std::string("新しいコメント") + std::string(36 - 14, '\0'));
    // This part holds the time and the thumbnail, so a new comment does not make the save look
    // newer.
    EXPECT_EQ(after.substr(40), before.substr(40)) << "the rest of the file untouched";

    // The button does the same; the focus was left in the list.
    EXPECT_EQ(Open(kLoad, {"1021 select 0", "1023 text x", "1024 press", "1 press"}), 0)
        << "OK after the rewrite loads: the focus is no longer in the comment";
    EXPECT_EQ(ListLines()[0], FileLine(' ', 1, "x"));
}

TEST_F(SaveLoadDialogTest, DeleteAsksAndLeavesTheDashes) {
    struct Case {
        int answer;
        bool gone;
    };
    // The Yes case comes first and removes the file; PutSlot at the top of the loop puts it back
    // for No.
    for (const Case& c : {Case{host::answer::Yes, true}, Case{host::answer::No, false}}) {
        PutSlot(3, "消す");
        // The answer has to wait in the queue before Open, because the question comes up while the
        // dialog runs.
        boxes.answers.push_back(c.answer);
        Open(kLoad, {"1021 select 2", "1025 press"});
        EXPECT_EQ(TakeBoxes(), Lines{"削除: 3番のデータを削除してもよろしいですか？"});
        EXPECT_EQ(SaveSlotExists(3), c.gone ? 0 : 1);
        EXPECT_EQ(ListLines()[2], c.gone ? EmptyLine(' ', 3) : FileLine(' ', 3, "消す"));
        EXPECT_EQ(Control(kSaveLoadDialog, kList).selection, c.gone ? -1 : 2);
    }
    // Nothing to delete: no question.
    Open(kLoad, {"1021 select 5", "1025 press"});
    EXPECT_TRUE(TakeBoxes().empty());
}

// Saves over save05.dat twice, first refused and then confirmed, then into an empty slot, and last
// with nothing selected.
TEST_F(SaveLoadDialogTest, SavingOverAFileAsksWithItsNumber) {
    PutSlot(5, "前");
    struct Case {
        int answer;
        int result;
        const char* comment;  // of save05 afterwards
    };
    // The order matters. The No case expects the old comment and LastSaveSlot still at -1; run
    // after the Yes case it would find the new comment and 4.
    for (const Case& c : {Case{host::answer::No, -1, "前"}, Case{host::answer::Yes, 4, "上書き後"}}) {
        boxes.answers.push_back(c.answer);
        const int slot = Open(kSave, {"1021 select 4", "1023 text " + U8(u8"上書き後"), "1 press"});
        EXPECT_EQ(slot, c.result);
        EXPECT_EQ(TakeBoxes(), Lines{"上書き: 5番のデータに上書きしてもよろしいですか？"});
        uint8_t header[kSaveSlotHeaderSize];
        ASSERT_EQ(ReadSaveHeader(5, header), 1);
        // The comment starts 4 bytes into the raw header, and comparing it as a C string relies on
        // its ending zero.
        EXPECT_STREQ(reinterpret_cast<const char*>(header + 4), c.comment);
        EXPECT_EQ(SystemData.LastSaveSlot, c.result);
    }
    // An empty slot is saved without a question; the next dialog marks it.
    EXPECT_EQ(Open(kSave, {"1021 select 7", "1 press"}), 7);
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(SaveSlotExists(8), 1);
    Open(kLoad, {});
    EXPECT_EQ(ListLines()[7].substr(0, 3), ">08");
    EXPECT_EQ(Control(kSaveLoadDialog, kList).selection, 7);
    // Nothing chosen, nothing saved.
    SystemData.LastSaveSlot = -1;
    EXPECT_EQ(Open(kSave, {"1 press"}), -1);
}

TEST_F(SaveLoadDialogTest, AFailingSaveKeepsTheDialogOpenWithItsReason) {
    PutSlot(2, "残す");
    const std::string before = Bytes(SaveFilePath(2));
    // A hook that returns true makes that step fail. Here it is the writing of the data, after the
    // overwrite question has been answered with Yes.
    host::SetFileFaultHook([](host::FileStep step) { return step == host::FileStep::Write; });
    boxes.answers.push_back(host::answer::Yes);
    EXPECT_EQ(Open(kSave, {"1021 select 1", "1 press"}), -1);
    // Taken out before the checks: the hook is global, and an ASSERT that ends the test early
    // would leave it in place for the next one.
    host::SetFileFaultHook(nullptr);
    const Lines shown = TakeBoxes();
    // First the overwrite question, then the error.
    ASSERT_EQ(shown.size(), 2u);
    // rfind with position 0 tests how the text begins. What follows, such as the system's own
    // reason, is left open.
    EXPECT_EQ(shown[1].rfind("エラー: 2番のデータをセーブできませんでした。\ncannot write", 0), 0u) << shown[1];
    EXPECT_NE(shown[1].find("save/save02.dat"), std::string::npos) << shown[1];
    // A save that fails must leave the older file byte for byte as it was.
    EXPECT_EQ(Bytes(SaveFilePath(2)), before);
    EXPECT_EQ(SystemData.LastSaveSlot, -1) << "no slot is claimed";
    EXPECT_EQ(Last(kSaveLoadDialog).log.back(), "close -1") << "closed by the Esc after the events";
}

// Two dialogs with a different fault each: the rewrite fails at its rename and the delete at its
// remove. Both must show an error box, and the slot must keep its old comment.
TEST_F(SaveLoadDialogTest, FailingRewritesAndDeletesAreSaid) {
    PutSlot(1, "a");
    host::SetFileFaultHook([](host::FileStep step) { return step == host::FileStep::Rename; });
    Open(kLoad, {"1021 select 0", "1023 text b", "1024 press"});
    host::SetFileFaultHook([](host::FileStep step) { return step == host::FileStep::Remove; });
    boxes.answers.push_back(host::answer::Yes);
    Open(kLoad, {"1021 select 0", "1025 press"});
    host::SetFileFaultHook(nullptr);
    const Lines shown = TakeBoxes();
    // The rewrite's error, the delete question, the delete's error. The question in the middle is
    // checked by the delete test, not here.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].rfind("エラー: 1番のデータを修正できませんでした。\n", 0), 0u) << shown[0];
    EXPECT_EQ(shown[2].rfind("エラー: 1番のデータを削除できませんでした。\ncannot remove", 0), 0u) << shown[2];
    EXPECT_EQ(ListLines()[0], FileLine(' ', 1, "a"));
}

// What a damaged file holds is not shown; its slot is still there to be
// deleted or saved over.
TEST_F(SaveLoadDialogTest, DamagedHeadersAndThumbnailsAreShownSafely) {
    PutSlot(1, "x");
    std::string unterminated = Bytes(SaveFilePath(1));
    // Fills all 36 bytes of the comment, so no ending zero is left and reading it as a C string
    // would run on into the time behind it.
    std::memset(unterminated.data() + 4, 'A', 36);
    Put(SaveFilePath(1), unterminated);
    PutSlot(2, "lying");
    std::string lying = Bytes(SaveFilePath(2));
    // The thumbnail block starts at byte 60, with its width 4 bytes in. At 5000 pixels a row, 105
    // rows would need 2100000 bytes. The comment is still sound, so the line keeps its text and
    // just the picture turns grey.
    WriteLe32(lying.data() + 60 + 4, 5000);  // a width the block cannot hold
    Put(SaveFilePath(2), lying);
    Put(SaveFilePath(3), "short");

    Open(kLoad, {"1021 select 0"});
    EXPECT_EQ(ListLines()[0], EmptyLine(' ', 1));
    EXPECT_EQ(Control(kSaveLoadDialog, kComment).text, "");
    // Delete stays on although the line shows dashes, since the file does exist.
    EXPECT_TRUE(Enabled(kDelete));
    Open(kLoad, {"1021 select 1"});
    EXPECT_EQ(ListLines()[1], FileLine(' ', 2, "lying"));
    EXPECT_EQ(Preview(1, 2), kGrey);
    EXPECT_EQ(Preview(3, 2), kGrey);
    Open(kLoad, {"1021 select 2"});
    EXPECT_EQ(ListLines()[2], EmptyLine(' ', 3));
    EXPECT_EQ(Preview(1, 2), kGrey);
}

// The thumbnail stands upright in the preview, its quarters where they
// belong; a block of any other layout than the one the game writes (140 x
// 105, 32 bits, rows from the bottom) is shown as no thumbnail.
TEST_F(SaveLoadDialogTest, TheThumbnailStandsUprightAndOtherLayoutsShowGrey) {
    constexpr uint32_t kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
    // The colour of a pixel, by its place from the top left.
    using Paint = uint32_t (*)(int x, int y);
    struct Case {
        const char* what;
        int bits;
        int32_t width, height;  // a negative height: rows from the top
        Paint paint;
        uint32_t topLeft, topRight, bottomLeft, bottomRight;  // of the preview
    };
    const Paint halves = [](int x, int) { return x < kThumbnailWidth / 2 ? kRed : kGreen; };
    // Painted by place from the top left: red over green on the left, blue over white on the
    // right. A preview drawn upside down would swap red with green and blue with white.
    const Paint quarters = [](int x, int y) {
        return x < kThumbnailWidth / 2 ? (y < kThumbnailHeight / 2 ? kRed : kGreen)
                                       : (y < kThumbnailHeight / 2 ? kBlue : kWhite);
    };
    const Case cases[] = {
        {"the game's own", 32, kThumbnailWidth, kThumbnailHeight, quarters, kRed, kBlue, kGreen, kWhite},
        {"rows from the top", 32, kThumbnailWidth, -kThumbnailHeight, quarters, kGrey, kGrey, kGrey, kGrey},
        {"24 bits", 24, kThumbnailWidth, kThumbnailHeight, quarters, kGrey, kGrey, kGrey, kGrey},
        {"8 bits with a colour table", 8, kThumbnailWidth, kThumbnailHeight, quarters, kGrey, kGrey, kGrey, kGrey},
        // Four bytes a pixel over these rows would read past the block.
        {"8 bits, 4000 wide", 8, 4000, 16, halves, kGrey, kGrey, kGrey, kGrey},
        {"another size", 32, 200, 80, halves, kGrey, kGrey, kGrey, kGrey},
    };
    for (const Case& c : cases) {
        // A fresh file for each case, with its thumbnail block all zeros, so nothing of the
        // previous layout remains in it.
        PutSlot(1, "絵", false);
        std::string file = Bytes(SaveFilePath(1));
        uint8_t* t = reinterpret_cast<uint8_t*>(file.data()) + kSaveThumbnailOffset;
        const int32_t rowCount = c.height < 0 ? -c.height : c.height;
        // The position in this list is the pixel value of the 8-bit pictures: red 0, green 1, blue
        // 2, white 3.
        const std::vector<uint32_t> palette = {kRed, kGreen, kBlue, kWhite};
        WriteLe32(t, 40);
        WriteLe32(t + 4, static_cast<uint32_t>(c.width));
        WriteLe32(t + 8, static_cast<uint32_t>(c.height));
        WriteLe16(t + 12, 1);
        WriteLe16(t + 14, static_cast<uint16_t>(c.bits));
        uint8_t* pixels = t + 40;
        if (c.bits == 8) {
            // Offset 32 holds the number of colours used. The table follows the 40-byte header
            // with 4 bytes an entry, so the pixels start at 40 + 16 = 56.
            WriteLe32(t + 32, static_cast<uint32_t>(palette.size()));
            // The fourth byte of a colour table entry is reserved and stays zero, so the alpha is
            // masked off.
            for (size_t i = 0; i < palette.size(); ++i) WriteLe32(t + 40 + 4 * i, palette[i] & 0xFFFFFF);
            pixels += 4 * palette.size();
        }
        // Bitmap rows are padded to a multiple of 4 bytes. With 24 bits a row of 140 pixels takes
        // 420 bytes, which already is one.
        const size_t stride = (static_cast<size_t>(c.width) * c.bits / 8 + 3) / 4 * 4;
        // Guards the raw writes below, which have no bounds of their own. The largest case is the
        // one 4000 wide: 56 + 4000 x 16 = 64056 bytes.
        ASSERT_LE(pixels - t + stride * static_cast<size_t>(rowCount), kSaveThumbnailSize) << c.what;
        // Here y counts from the top, as the paint functions do. For the game's own layout of 105
        // rows, y = 0 is therefore stored as row 104, the last one in the block.
        for (int32_t y = 0; y < rowCount; ++y) {
            // Row y from the top lies at the start of the rows only in a top-down picture.
            uint8_t* row = pixels + stride * static_cast<size_t>(c.height < 0 ? y : rowCount - 1 - y);
            for (int32_t x = 0; x < c.width; ++x) {
                const uint32_t colour = c.paint(x, y);
                if (c.bits == 8) {
                    // The paint functions return just the four colours in the palette, so the
                    // search finds its entry.
                    row[x] = static_cast<uint8_t>(std::find(palette.begin(), palette.end(), colour) - palette.begin());
                } else {
                    // Low byte first: blue, green, red, and with 32 bits the alpha as fourth.
                    for (int k = 0; k < c.bits / 8; ++k)
                        row[x * (c.bits / 8) + k] = static_cast<uint8_t>(colour >> 8 * k);
                }
            }
        }
        Put(SaveFilePath(1), file);
        Open(kLoad, {"1021 select 0"});
        EXPECT_EQ(Preview(1, 1), c.topLeft) << c.what;
        EXPECT_EQ(Preview(3, 1), c.topRight) << c.what;
        EXPECT_EQ(Preview(1, 3), c.bottomLeft) << c.what;
        EXPECT_EQ(Preview(3, 3), c.bottomRight) << c.what;
        EXPECT_EQ(Preview(0, 0), kBlack) << c.what << ": the frame";
    }
}

// The menu's save and load commands.
TEST_F(SaveLoadDialogTest, TheMenuCommandsSaveWithANoticeAndAskForALoad) {
    PutSlot(6, "load me");
    // Another slot than the one to be chosen, so that the 5 below must come from the command.
    SetPendingLoadSlot(0);
    Queue({"1021 select 5", "1 press"});
    RunGameMenuCommand(CommandLoad);
    EXPECT_EQ(GetPendingLoadSlot(), 5);
    // The command itself does not load. It leaves the slot, from 0, and a request behind.
    EXPECT_EQ(PendingScriptRequest, RequestLoad);

    PendingScriptRequest = RequestNone;
    // The event queue is empty here, so the dialog closes with -1.
    RunGameMenuCommand(CommandLoad);  // cancelled
    EXPECT_EQ(PendingScriptRequest, RequestNone);

    const int before = frames;
    RunGameMenuCommand(CommandSave);  // cancelled: no notice
    EXPECT_EQ(frames, before);
    Queue({"1021 select 0", "1 press"});
    RunGameMenuCommand(CommandSave);
    EXPECT_EQ(SaveSlotExists(1), 1);
    EXPECT_EQ(SystemData.LastSaveSlot, 0);
    // At 16 ms a frame, 2000 ms make 125 frames. The cancelled save above took none, so the frames
    // belong to the notice.
    EXPECT_GE(frames - before, 2000 / 16) << "the notice stood for its two seconds";
    EXPECT_EQ(PendingScriptRequest, RequestNone);
}

}  // namespace
