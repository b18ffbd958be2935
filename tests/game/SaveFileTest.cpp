/*
 * Checks the game's save files byte by byte: their layout, loading back, thumbnails, comments,
 * refusal of damaged data and the ring of quick saves. Tests write a file through the save
 * functions or build one from the list helpers, then compare the bytes on disk or the globals a
 * load changes. SetState supplies the state to save and SetOtherState a different one, so a load
 * that did nothing, or changed something before failing, shows. The quick-save tests add a hook in
 * the file layer that makes a chosen step fail, to see what remains on disk.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "PlayerFiles.h"
#include "draw/surface/DibSurface.h"
#include "foundation/LittleEndian.h"
#include "host/Clock.h"
#include "host/SafeFile.h"
#include "main/state/DataSources.h"
#include "script/GameScreen.h"
#include "script/GuiScriptStateGroup.h"
#include "script/HistoryList.h"
#include "script/SaveFile.h"
#include "script/SceneEntry.h"
#include "textscript/ScriptVariable.h"

using namespace game_test;

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

std::string Entry(const SceneEntry& e) {
    return std::to_string(e.kind) + " " + std::string(e.Name());
}

// Follows the order in which the file stores the five entries, so a whole scene compares as one
// list.
std::vector<std::string> Entries() {
    std::vector<std::string> out;
    for (const SceneEntry* e : {&SceneDisplay, &SceneChl, &SceneBgm, &SceneSe1, &SceneSe2}) out.push_back(Entry(*e));
    return out;
}

// Keeps the table's own order; the expected lists in the tests rely on it.
std::vector<std::string> Variables(const ScriptVariableTable& table) {
    std::vector<std::string> out;
    for (ScriptVariable* v = table.First(); v; v = ScriptVariableTable::Next(v))
        out.push_back(v->name + "=" + std::to_string(v->value));
    return out;
}

std::vector<std::string> History() {
    std::vector<std::string> out;
    for (const HistoryEntry& e : *HistoryList) out.push_back(e.text + (e.voice.empty() ? "" : "/" + e.voice));
    return out;
}

// The cast keeps the two's complement bits, so -3 becomes the bytes FD FF FF FF.
std::string Le32(int32_t v) {
    std::string s;
    AppendLe32(s, static_cast<uint32_t>(v));
    return s;
}

// A list of the file: the strings, each with its terminator, and the empty one.
std::string List(const std::vector<std::string>& items) {
    std::string s;
    // Adding '\0' as a character appends a real zero byte. List({"msg"}) gives m, s, g, 0, 0, and
    // an empty list is just the closing 0.
    for (const std::string& item : items) s += item + '\0';
    return s + '\0';
}

std::string VariableList(const std::vector<std::pair<std::string, int32_t>>& vars) {
    std::string s;
    // The value is four raw bytes after the name's terminator, so zeros inside it end nothing; the
    // list ends where a name would be empty. {"A", 1} gives 'A', 0, 1, 0, 0, 0 and the closing 0.
    for (const auto& [name, value] : vars) s += name + '\0' + Le32(value);
    return s + '\0';
}

// The pixel (x, y), counted from the top, of a thumbnail block, as ARGB.
uint32_t ThumbnailPixel(const std::string& block, int32_t x, int32_t y) {
    // Rows are stored bottom first: y = 0 is stored row 104 and y = 104 is row 0, each row taking
    // 140 * 4 = 560 bytes.
    return ReadLe32(block.data() + kThumbnailInfoSize + (kThumbnailHeight - 1 - y) * kThumbnailWidth * 4 + x * 4);
}

// The scenario the pages of the saves refer to: page breaks 1 to 4.
constexpr std::u8string_view kScript = u8"一\n\n二\n\n三\n\n四\n\n";

// Adds a compiled script and, on request, a screen to the player's directory. The script is needed
// because a load checks the saved page against the pages of the current host.
class SaveFileTest : public PlayerFilesTest {
protected:
    void SetUp() override {
        PlayerFilesTest::SetUp();
        Compile(kScript);
    }
    void TearDown() override {
        // The fixture owns the screen that MakeScreen puts in the global. Deleting null is
        // allowed, so tests without a screen need no check, and the reset keeps the next test from
        // seeing a dead surface.
        delete ScreenSurface;
        ScreenSurface = nullptr;
        PlayerFilesTest::TearDown();
    }

    // An 800 x 600 screen: red on the left half, green on the right, a blue
    // band over the bottom quarter.
    void MakeScreen() {
        // The old pointer is overwritten, not freed: a test that makes a second screen deletes the
        // first one before the call.
        ScreenSurface = new DibSurface(32);
        ASSERT_EQ(ScreenSurface->Create(kScreenWidth, kScreenHeight), 1);
        ScreenSurface->FillRect(0, 0, 400, 600, kRed);
        ScreenSurface->FillRect(400, 0, 400, 600, kGreen);
        ScreenSurface->FillRect(0, 450, 800, 150, kBlue);
    }

    // A moment of play: every scene entry set, page 2, two snapshot variables
    // (and a live one the save must not take).
    static void SetState() {
        SetSceneEntry(SceneDisplay, SceneBackground, "BGA0001");
        SetSceneEntry(SceneChl, SceneOn, "A000100");
        SetSceneEntry(SceneBgm, SceneOn, "THEME");
        SetSceneEntry(SceneSe1, EffectLooping, "RAIN");
        SetSceneEntry(SceneSe2, EffectOnce, "DOOR");
        CurrentPage = 2;
        // A save takes its variables from the snapshot, not from the live table, which is why LIVE
        // below must be missing after a load.
        VariableSnapshot.SetNumber("FLAG", 7);
        VariableSnapshot.SetNumber("残り", -3);
        ScriptVariables.SetNumber("LIVE", 1);
    }

    // Something else in every part of the live state, to see what a load
    // changes.
    static void SetOtherState() {
        // Kind 0 with the name X reads back as "0 X" from Entries, which no save made by SetState
        // can produce.
        for (SceneEntry* e : {&SceneDisplay, &SceneChl, &SceneBgm, &SceneSe1, &SceneSe2}) SetSceneEntry(*e, 0, "X");
        ScriptVariables.Clear();
        VariableSnapshot.Clear();
        ScriptVariables.SetNumber("OTHER", 9);
        VariableSnapshot.SetNumber("OTHER", 8);
        HistoryList->assign({HistoryEntry{"old", "V01"}});
        // No page of the script has this number, so 77 afterwards means that the load left
        // ResumePage alone.
        ResumePage = 77;
    }

    // A save file written of SetState, its lists replaced by `lists`.
    std::string SavedWith(const std::string& lists) {
        // The writer leaves the message list empty, so messages can only be tested by cutting a
        // real file at the start of its lists and appending others. This overwrites slot 1 and the
        // live state; callers set the state they need afterwards.
        SetState();
        EXPECT_EQ(SaveToSlot(1, "c"), 1);
        return Bytes("save/save01.dat").substr(0, kSaveListsOffset) + lists;
    }

    std::vector<std::string> SaveFiles() { return Files("save"); }
};

// Reads each field at a literal offset instead of through the parser, so that a writer and reader
// which moved a field together would still be caught. Only then is the same file given to
// ParseSaveFile.
TEST_F(SaveFileTest, TheFileLaysOutEveryFieldInItsPlace) {
    SetState();
    // The save takes its time from the clock, so the test can only bracket it between a reading
    // before and one after.
    const host::CalendarTime before = host::LocalCalendarTime();
    ASSERT_EQ(SaveToSlot(3, "テスト"), 1);
    const host::CalendarTime after = host::LocalCalendarTime();
    const std::string file = Bytes("save/save03.dat");
    // The leading zero byte is the empty message list; each variable then takes its name, a
    // terminator and four bytes, which is 9 bytes for FLAG.
    const std::string tail = std::string(1, '\0') + VariableList({{"FLAG", 7}, {"残り", -3}});
    ASSERT_EQ(file.size(), kSaveListsOffset + tail.size());

    EXPECT_EQ(ReadLe32(file.data()), 0u);
    std::string comment = "テスト";
    comment.resize(36, '\0');
    EXPECT_EQ(file.substr(4, 36), comment);
    // The tuple compares from the year down to the milliseconds. The day of the week is left out
    // because it does not grow with time: it wraps from 6 to 0 within a month.
    auto when = [](const host::CalendarTime& t) {
        return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, t.milliseconds);
    };
    auto at = [&](size_t offset) { return ReadLe16(file.data() + offset); };
    // Eight 16-bit words fill bytes 40 to 55, taken in the member order of CalendarTime; the page
    // number follows at 56.
    const host::CalendarTime saved{at(40), at(42), at(44), at(46), at(48), at(50), at(52), at(54)};
    EXPECT_LE(when(before), when(saved));
    EXPECT_LE(when(saved), when(after));
    EXPECT_LE(saved.dayOfWeek, 6);
    EXPECT_EQ(ReadLe32(file.data() + 56), 2u) << "the page";

    // Without a picture or a screen the block holds no thumbnail.
    EXPECT_EQ(file.find_first_not_of('\0', 60), 65636u);

    // Five entries of 32 bytes each, a kind byte and 31 bytes of name padded with zeros, which
    // puts the lists at 65636 + 160 = 65796.
    const std::string entries = file.substr(65636, 160);
    auto entry = [](uint8_t kind, std::string name) {
        name.resize(31, '\0');
        return std::string(1, static_cast<char>(kind)) + name;
    };
    EXPECT_TRUE(SameBytes(
        entries, entry(2, "BGA0001") + entry(1, "A000100") + entry(1, "THEME") + entry(2, "RAIN") + entry(1, "DOOR")));
    EXPECT_TRUE(SameBytes(file.substr(65796), tail)) << "an empty message list, then the snapshot's variables";

    // The reader takes each field from where the writer put it.
    SaveFileContents contents;
    // A null result means that the parse succeeded.
    ASSERT_EQ(ParseSaveFile(file.data(), file.size(), host.get(), contents), nullptr);
    EXPECT_STREQ(contents.comment, "テスト");
    EXPECT_EQ(when(contents.time), when(saved));
    EXPECT_EQ(contents.time.dayOfWeek, saved.dayOfWeek);
    EXPECT_EQ(contents.page, 2);
    EXPECT_EQ(Entry(contents.scene[4]), "1 DOOR");
    EXPECT_TRUE(contents.messages.empty());
    EXPECT_EQ(contents.variables, (std::vector<std::pair<std::string, int32_t>>{{"FLAG", 7}, {"残り", -3}}));

    // No variables: the size the format gives.
    VariableSnapshot.Clear();
    ASSERT_EQ(SaveToSlot(3, ""), 1);
    // 65796 bytes before the lists, plus one closing zero for each of the two empty lists. No
    // complete file can be shorter, which QuickSaveTest uses to recognise a real save.
    EXPECT_EQ(Bytes("save/save03.dat").size(), 65798u);
}

// Saves one state, replaces it with another and loads, so that each value checked must have come
// from the file.
TEST_F(SaveFileTest, WhatIsSavedLoadsBack) {
    MakeScreen();
    SetState();
    ASSERT_EQ(SaveToSlot(12, "x"), 1);
    SetOtherState();

    std::string error;
    ASSERT_EQ(CheckSaveFile(12, &error), 1) << error;
    ASSERT_EQ(LoadSaveFile(12, &error), 1) << error;
    EXPECT_EQ(Entries(), (std::vector<std::string>{"2 BGA0001", "1 A000100", "1 THEME", "2 RAIN", "1 DOOR"}));
    EXPECT_EQ(Variables(ScriptVariables), (std::vector<std::string>{"FLAG=7", "残り=-3"}));
    // The load fills the snapshot as well as the live table, so saving again at once would keep
    // the same variables.
    EXPECT_EQ(Variables(VariableSnapshot), Variables(ScriptVariables));
    EXPECT_TRUE(HistoryList->empty()) << "the writer's message list is empty";
    EXPECT_EQ(ResumePage, 2);

    // A save before the first page break starts from the first node.
    CurrentPage = 0;
    ASSERT_EQ(SaveToSlot(12, "x"), 1);
    ASSERT_EQ(LoadSaveFile(12, &error), 1) << error;
    EXPECT_EQ(ResumePage, -1);
}

// Of 62 messages the load keeps the last 60: m3 to m61 and the one of 127 characters, which is the
// longest a message may be. The entry SetOtherState put in the history must be gone too.
TEST_F(SaveFileTest, MessagesOfTheFileGoToTheHistoryNewestSixtyKept) {
    std::vector<std::string> messages;
    for (int i = 1; i <= 61; ++i) messages.push_back("m" + std::to_string(i));
    messages.push_back(std::string(127, 'L'));
    Put("save/save02.dat", SavedWith(List(messages) + VariableList({{"A", 1}})));
    SetOtherState();
    std::string error;
    ASSERT_EQ(LoadSaveFile(2, &error), 1) << error;
    std::vector<std::string> expected(messages.end() - 60, messages.end());
    EXPECT_EQ(History(), expected);
    EXPECT_EQ(Variables(ScriptVariables), (std::vector<std::string>{"A=1"}));
}

// Each case saves with a different archive, scene and screen, then samples the stored pixels to
// tell which source was used. By the cases, the background BGA0001 looks for thumb/GBGA_1.tif and
// the character A000100 for thumb/GA00_1.tif, whatever the letter case. A black scene uses no
// picture even when the name has one.
TEST_F(SaveFileTest, TheThumbnailIsTheTifPictureOfTheBackgroundOrElseTheScreen) {
    // The picture: white with a red top-left quarter and a blue bottom-right one.
    FlatPicture thumb;
    thumb.width = 280;
    thumb.height = 210;
    thumb.color = kWhite;
    // An area is given by its left, top, right and bottom edges, not by a size. The picture is
    // twice the thumbnail's 140 x 105 in each direction.
    thumb.areas = {{{0, 0, 140, 105}, kRed}, {{140, 105, 280, 210}, kBlue}};
    const std::string tif = TiffOf(thumb);
    struct Case {
        const char* what;
        DataFiles files;
        uint8_t kind;
        const char* name;
        bool screen;       // a screen to fall back on
        bool fromPicture;  // else from the screen, or none
    };
    const Case cases[] = {
        {"a background's picture", {{"thumb/GBGA_1.tif", tif}}, SceneBackground, "BGA0001", true, true},
        {"a character's picture", {{"thumb/GA00_1.tif", tif}}, SceneCharacter, "A000100", true, true},
        {"the name in other case", {{"THUMB/gbga_1.TIF", tif}}, SceneBackground, "bga0001", true, true},
        {"another prefix", {{"thumb/GBGB_1.tif", tif}}, SceneBackground, "BGA0001", true, false},
        {"only as .png", {{"thumb/GBGA_1.png", PngOf(thumb)}}, SceneBackground, "BGA0001", true, false},
        {"a damaged picture", {{"thumb/GBGA_1.tif", "II*\0broken"}}, SceneBackground, "BGA0001", true, false},
        {"a black screen", {{"thumb/GBGA_1.tif", tif}}, SceneBlack, "BGA0001", true, false},
        {"no screen either", {{"other.txt", "x"}}, SceneBlack, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseScriptArchive(c.files);
        // The surface goes before each case so that a case without a screen has nothing to fall
        // back on, and MakeScreen does not lose the previous one.
        delete ScreenSurface;
        ScreenSurface = nullptr;
        if (c.screen) MakeScreen();
        SetSceneEntry(SceneDisplay, c.kind, c.name);
        ASSERT_EQ(SaveToSlot(4, ""), 1) << "a picture that fails never fails the save";
        const std::string block = Bytes("save/save04.dat").substr(60, kSaveThumbnailSize);
        uint8_t read[kSaveThumbnailSize];
        ASSERT_EQ(ReadSaveThumbnail(4, read), 1);
        EXPECT_TRUE(SameBytes(std::string(reinterpret_cast<char*>(read), sizeof read), block));
        // With neither source the block is all zeros, header included, so there are no header
        // fields or pixels to check.
        if (!c.screen) {
            EXPECT_EQ(block.find_first_not_of('\0'), std::string::npos);
            continue;
        }
        EXPECT_EQ(ReadLe32(block.data()), 40u);
        EXPECT_EQ(ReadLe32(block.data() + 4), 140u);
        EXPECT_EQ(ReadLe32(block.data() + 8), 105u);
        EXPECT_EQ(ReadLe16(block.data() + 12), 1u);
        EXPECT_EQ(ReadLe16(block.data() + 14), 32u);
        // The search starts after the bit count and must first stop at the pixels. This works
        // because the first stored pixel is the bottom left one, white or blue, whose lowest byte
        // is FF; a red one would begin with two zero bytes.
        EXPECT_EQ(block.find_first_not_of('\0', 16), 40u) << "every other header field is 0";
        // The pixels take 140 * 105 * 4 = 58800 bytes and end at 58840 in the block; the rest of
        // its fixed size stays zero.
        EXPECT_EQ(block.find_first_not_of('\0', 40 + kThumbnailPixelBytes), std::string::npos);
        struct Probe {
            int32_t x, y;
            uint32_t picture, screen;
        };
        // The points keep clear of the colour edges, where scaling may mix colours. The picture's
        // edges fall at x = 70 and y = 52.5, so rows 51 and 53 are used, not 52; the screen's blue
        // band begins at 450 * 105 / 600 = 78.75. Points where the two sources differ, such as
        // (71, 51), identify the source.
        const Probe probes[] = {
            {0, 0, kRed, kRed},       {69, 51, kRed, kRed},    {71, 51, kWhite, kGreen},
            {139, 0, kWhite, kGreen}, {0, 104, kWhite, kBlue}, {69, 53, kWhite, kRed},
            {139, 104, kBlue, kBlue}, {71, 53, kBlue, kGreen}, {100, 80, kBlue, kBlue},
        };
        for (const Probe& p : probes)
            EXPECT_EQ(ThumbnailPixel(block, p.x, p.y), c.fromPicture ? p.picture : p.screen)
                << "(" << p.x << ", " << p.y << ")";
    }
}

// The comment field has 36 bytes, one of them for the terminator. A comment that is too long is
// shortened, but a variable name that is too long fails the whole save, since a file with such a
// name would be refused on loading.
TEST_F(SaveFileTest, CommentsAreCutAtACharacterBoundaryAndNamesTooLongFailTheSave) {
    struct Case {
        std::string comment;
        std::string stored;
    };
    const std::string kana = "あ";  // two bytes
    std::string kanas18;
    for (int i = 0; i < 18; ++i) kanas18 += kana;
    // With two-byte characters, 36 bytes would be cut to 35 in the middle of the 18th, so only 17
    // characters, 34 bytes, stay. One leading letter shifts the boundary: 1 + 17 * 2 = 35 fits
    // exactly.
    const Case cases[] = {
        {std::string(35, 'a'), std::string(35, 'a')},
        {std::string(40, 'a'), std::string(35, 'a')},
        {"a" + kanas18, "a" + kanas18.substr(0, 34)},  // 37 bytes: 35 fit
        {kanas18, kanas18.substr(0, 34)},              // 36 bytes: the last character does not fit
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SaveToSlot(6, c.comment.c_str()), 1);
        std::string field = c.stored;
        // The padding is compared too, so a longer comment of an earlier case must not leave bytes
        // behind the terminator.
        field.resize(36, '\0');
        EXPECT_EQ(Bytes("save/save06.dat").substr(4, 36), field) << c.comment;
    }

    // 127 bytes is the longest name that is accepted; with its terminator it takes 128.
    VariableSnapshot.SetNumber(std::string(127, 'V'), 1);
    ASSERT_EQ(SaveToSlot(6, "kept"), 1);
    const std::string kept = Bytes("save/save06.dat");
    std::string error;
    EXPECT_EQ(CheckSaveFile(6, &error), 1) << error;
    // The snapshot keeps this name, so both the slot save and the quick save below must fail,
    // leaving the file from before as it was and adding no other to "save".
    VariableSnapshot.SetNumber(std::string(128, 'W'), 1);
    EXPECT_EQ(SaveToSlot(6, "lost"), 0);
    EXPECT_EQ(QuickSave(), 0);
    EXPECT_TRUE(SameBytes(Bytes("save/save06.dat"), kept));
    EXPECT_EQ(SaveFiles(), (std::vector<std::string>{"save06.dat"}));
}

// Feeds the loader files that are each wrong in one way and checks that not one part of the game
// state moved. The file is therefore judged as a whole before anything is applied; a loader that
// applied fields while reading would fail at the cases cut late in the lists.
TEST_F(SaveFileTest, DamagedSavesAreRefusedAndTheGameStaysAsItWas) {
    MakeScreen();
    const std::string good = SavedWith(List({"msg"}) + VariableList({{"FLAG", 7}}));
    const std::string head = good.substr(0, kSaveListsOffset);
    // Overwrites bytes in place and keeps the length, so a case is refused for the changed field
    // and not for its size.
    auto with = [&](size_t at, const std::string& bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    const size_t thumb = kSaveThumbnailOffset;
    // The music entry is the third one, after display and character; its name begins one byte
    // further, after the kind.
    const size_t bgm = kSaveFileHeaderSize + 2 * 32;
    struct Case {
        const char* what;
        std::string file;
    };
    // The cuts go through the file in order, then come strings one byte over the limit, fields
    // filled to the end without a terminator, scene codes of the wrong length, thumbnail headers
    // of another format and pages outside the script. For the short background code the seven
    // bytes replace the whole of BGA0001, so no old digits remain behind it.
    const Case cases[] = {
        {"empty", ""},
        {"cut in the slot header", good.substr(0, 50)},
        {"cut before the page", good.substr(0, 58)},
        {"cut in the thumbnail", good.substr(0, 1000)},
        {"cut in the scene entries", good.substr(0, 65700)},
        {"cut before the lists", head},
        {"cut in a message", head + "ms"},
        {"cut after the messages", head + List({"msg"})},
        {"cut in a variable name", head + List({}) + "FL"},
        {"cut in a value", head + List({}) + "FLAG" + '\0' + std::string("\x07\x00", 2)},
        {"no end of the variables", head + List({}) + "FLAG" + '\0' + Le32(7)},
        {"a message too long", head + List({std::string(128, 'm')}) + VariableList({})},
        {"a variable name too long", head + List({}) + VariableList({{std::string(128, 'V'), 1}})},
        {"an unterminated comment", with(4, std::string(36, 'c'))},
        {"an unterminated scene name", with(bgm + 1, std::string(31, 'n'))},
        {"a background code too short", with(kSaveFileHeaderSize + 1, std::string("BGA\0\0\0\0", 7))},
        {"a character code too long", with(kSaveFileHeaderSize + 32 + 1, "A0001000")},
        {"a thumbnail of another width", with(thumb + 4, Le32(141))},
        {"a top-down thumbnail", with(thumb + 8, Le32(-105))},
        {"a thumbnail of 24 bits", with(thumb + 14, std::string("\x18\x00", 2))},
        {"a thumbnail header of 44 bytes", with(thumb, Le32(44))},
        {"a compressed thumbnail", with(thumb + 16, Le32(3))},
        {"a thumbnail with a colour table", with(thumb + 32, Le32(9477))},
        {"a page the script lacks", with(kSavePageOffset, Le32(5))},
        {"a negative page", with(kSavePageOffset, Le32(-1))},
    };
    // Proves the premise of the page cases: 4 is the last page of the script, so 5 is refused for
    // being absent from it.
    ASSERT_NE(host->FindPage(4), nullptr);
    ASSERT_EQ(host->FindPage(5), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put("save/save05.dat", c.file);
        // Set again for each case, so that an earlier load that went wrong cannot spoil the next
        // comparison.
        SetOtherState();
        std::string error;
        EXPECT_EQ(CheckSaveFile(5, &error), 0);
        EXPECT_EQ(LoadSaveFile(5, &error), 0);
        // A search backwards from position 0 can only match at the start, so the message must
        // begin with the path of the file.
        EXPECT_EQ(error.rfind("save/save05.dat: ", 0), 0u) << error;
        EXPECT_EQ(Entries(), (std::vector<std::string>(5, "0 X")));
        EXPECT_EQ(Variables(ScriptVariables), (std::vector<std::string>{"OTHER=9"}));
        EXPECT_EQ(Variables(VariableSnapshot), (std::vector<std::string>{"OTHER=8"}));
        EXPECT_EQ(History(), (std::vector<std::string>{"old/V01"}));
        EXPECT_EQ(ResumePage, 77);
    }

    // What is within the format loads.
    const Case accepted[] = {
        {"the file as written", good},
        {"no thumbnail", with(thumb, std::string(kSaveThumbnailSize, '\0'))},
        {"bytes after the variables", good + "trailing"},
        {"the longest strings", head + List({std::string(127, 'm')}) + VariableList({{std::string(127, 'V'), 1}})},
        {"a scene kind that names nothing", with(kSaveFileHeaderSize, "\x09")},
        {"another first word", with(0, Le32(5))},
    };
    for (const Case& c : accepted) {
        SCOPED_TRACE(c.what);
        Put("save/save05.dat", c.file);
        SetOtherState();
        std::string error;
        EXPECT_EQ(LoadSaveFile(5, &error), 1) << error;
        // 2 is the page SavedWith stored; SetOtherState had put 77 there, so the load must have
        // been carried out.
        EXPECT_EQ(ResumePage, 2);
    }

    // No file, a number outside the slots, or no scenario: nothing happens either.
    SetOtherState();
    // Slot numbers run from 1 to 99, so 0 and 100 lie just outside, while slot 7 is valid but has
    // no file.
    std::string error;
    EXPECT_EQ(LoadSaveFile(7, &error), 0);
    EXPECT_EQ(LoadSaveFile(0, &error), 0);
    EXPECT_EQ(LoadSaveFile(100, &error), 0);
    CurrentScriptHost = nullptr;
    EXPECT_EQ(LoadSaveFile(5, &error), 0);
    // Slot 5 still holds a file that loads, so the refusal above came from the missing host. It is
    // put back before the rest of the test.
    CurrentScriptHost = host.get();
    EXPECT_EQ(ResumePage, 77);
    EXPECT_EQ(Variables(ScriptVariables), (std::vector<std::string>{"OTHER=9"}));
}

// These functions read only a part of the file and judge only that part: a header can be read from
// a file whose thumbnail is cut off. On failure they clear the caller's buffer, so old bytes are
// not shown as a save.
TEST_F(SaveFileTest, TheDialogsReadersCheckWhatTheyHandOn) {
    MakeScreen();
    SetState();
    ASSERT_EQ(SaveToSlot(8, "はじめ"), 1);
    const std::string file = Bytes("save/save08.dat");

    uint8_t header[kSaveSlotHeaderSize];
    ASSERT_EQ(ReadSaveHeader(8, header), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header), sizeof header), file.substr(0, 56));
    uint8_t thumbnail[kSaveThumbnailSize];
    ASSERT_EQ(ReadSaveThumbnail(8, thumbnail), 1);
    EXPECT_EQ(ThumbnailPixel(std::string(reinterpret_cast<char*>(thumbnail), sizeof thumbnail), 0, 0), kRed);

    // A comment rewritten keeps every other byte.
    ASSERT_EQ(RewriteSaveComment(8, "つぎ"), 1);
    std::string rewritten = file;
    std::string comment = "つぎ";
    comment.resize(36, '\0');
    rewritten.replace(4, 36, comment);
    EXPECT_TRUE(SameBytes(Bytes("save/save08.dat"), rewritten));

    // A lying thumbnail reads as none; an unterminated comment as no header.
    std::string lying = rewritten;
    // Offset 4 of the thumbnail is its width. The read still reports 1 but gives zeros, the same
    // as for a save without a thumbnail.
    lying.replace(60 + 4, 4, Le32(1000));
    Put("save/save08.dat", lying);
    ASSERT_EQ(ReadSaveThumbnail(8, thumbnail), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(thumbnail), sizeof thumbnail), std::string(kSaveThumbnailSize, '\0'));
    lying.replace(4, 36, std::string(36, 'c'));
    Put("save/save08.dat", lying);
    EXPECT_EQ(ReadSaveHeader(8, header), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header), sizeof header), std::string(56, '\0'));
    // Rewriting does not need a valid old comment, so it can make a header readable again.
    ASSERT_EQ(RewriteSaveComment(8, "mended"), 1);
    EXPECT_EQ(ReadSaveHeader(8, header), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(header + 4), "mended");

    // Too short for its parts.
    Put("save/save08.dat", file.substr(0, 1000));
    EXPECT_EQ(ReadSaveHeader(8, header), 1);
    // Filled with a non-zero pattern first, so that the zeros below must come from the failing
    // read.
    std::memset(thumbnail, 0xAB, sizeof thumbnail);
    EXPECT_EQ(ReadSaveThumbnail(8, thumbnail), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(thumbnail), sizeof thumbnail), std::string(kSaveThumbnailSize, '\0'));
    // One byte less than the 56 of the slot header: now the header fails too, and a rewrite must
    // leave the short file untouched.
    Put("save/save08.dat", file.substr(0, 55));
    EXPECT_EQ(ReadSaveHeader(8, header), 0);
    EXPECT_EQ(RewriteSaveComment(8, "x"), 0);
    EXPECT_EQ(Bytes("save/save08.dat"), file.substr(0, 55));

    EXPECT_EQ(SaveSlotExists(8), 1);
    EXPECT_EQ(DeleteSaveSlot(8), 1);
    EXPECT_EQ(SaveSlotExists(8), 0);
    EXPECT_EQ(DeleteSaveSlot(8), 0);
    for (int n : {0, 100, -1}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(SaveFilePath(n), "");
        EXPECT_EQ(SaveToSlot(n, ""), 0);
        EXPECT_EQ(ReadSaveHeader(n, header), 0);
        EXPECT_EQ(ReadSaveThumbnail(n, thumbnail), 0);
        EXPECT_EQ(RewriteSaveComment(n, ""), 0);
        EXPECT_EQ(SaveSlotExists(n), 0);
        EXPECT_EQ(DeleteSaveSlot(n), 0);
    }
    EXPECT_EQ(SaveFilePath(1), "save/save01.dat");
    EXPECT_EQ(SaveFilePath(99), "save/save99.dat");
    // Slot 8 was deleted above, so an empty folder also shows that the numbers outside the slots
    // created nothing.
    EXPECT_EQ(SaveFiles(), (std::vector<std::string>{}));
}

// What the ring holds: file number -> "new" (the quick save just made) or
// the old file's own mark.
using Ring = std::map<int, std::string>;

// Describes the quick-save files 91 to 99 as a map from number to content, so a state before and
// after can be written as a table. A number missing from the map is a file missing on disk.
class QuickSaveTest : public SaveFileTest {
protected:
    void PutRing(const Ring& ring) {
        // Clears the whole range first; otherwise files of the previous case would fill the gaps a
        // case wants.
        for (int n = kFirstQuickSave; n <= kLastQuickSave; ++n) DeleteSaveSlot(n);
        for (const auto& [n, mark] : ring) Put(SaveFilePath(n), mark);
    }
    Ring ReadRing() const {
        Ring ring;
        for (int n = kFirstQuickSave; n <= kLastQuickSave; ++n) {
            if (!Exists(SaveFilePath(n))) continue;
            const std::string bytes = Bytes(SaveFilePath(n));
            // The size tells them apart: a complete save has at least 65798 bytes, while a mark
            // such as "old91" has five.
            ring[n] = bytes.size() >= 65798 ? "new" : bytes;
        }
        return ring;
    }
    static Ring Full() {
        Ring ring;
        for (int n = kFirstQuickSave; n <= kLastQuickSave; ++n) ring[n] = "old" + std::to_string(n);
        return ring;
    }
};

// A quick save is written to its own file first, then the ring is shifted from the top down and
// the new file moved to 91. Going down from 98 means that each target is already free, so no
// rename lands on a save. A failed step stops the shift with a hole in the ring but with each
// remaining save kept under some number.
TEST_F(QuickSaveTest, TheRingShiftsOneUpAndNeverOverwritesASave) {
    struct Case {
        const char* what;
        Ring before;
        // The step of the file layer that fails, and which one of its kind.
        host::FileStep failing;
        int failingAt;  // 0: none fails
        int result;
        Ring after;
        int newest;
    };
    using host::FileStep;
    // The gap stays a gap, one number higher: 94 moves to 95 and 96 to 97, so 96 is the empty one
    // afterwards.
    Ring gap = Full();
    gap.erase(95);
    const Case cases[] = {
        {"empty", {}, FileStep::Rename, 0, 1, {{91, "new"}}, 90},
        {"full",
         Full(),
         FileStep::Rename,
         0,
         1,
         {{91, "new"},
          {92, "old91"},
          {93, "old92"},
          {94, "old93"},
          {95, "old94"},
          {96, "old95"},
          {97, "old96"},
          {98, "old97"},
          {99, "old98"}},
         90},
        {"one gap",
         gap,
         FileStep::Rename,
         0,
         1,
         {{91, "new"},
          {92, "old91"},
          {93, "old92"},
          {94, "old93"},
          {95, "old94"},
          {97, "old96"},
          {98, "old97"},
          {99, "old98"}},
         90},
        {"a save from the dialog inside the ring",
         {{93, "old93"}},
         FileStep::Rename,
         0,
         1,
         {{91, "new"}, {94, "old93"}},
         90},
        {"save99 that cannot be removed", Full(), FileStep::Remove, 1, 0, Full(), 90},
        {"a shift that fails",
         Full(),
         FileStep::Rename,
         3,
         0,
         {{91, "old91"},
          {92, "old92"},
          {93, "old93"},
          {94, "old94"},
          {95, "old95"},
          {96, "old96"},
          {98, "old97"},
          {99, "old98"}},
         90},
        {"the last move that fails", {{92, "old92"}}, FileStep::Rename, 2, 0, {{93, "old92"}}, 92},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutRing(c.before);
        int seen = 0;
        host::SetFileFaultHook([&](host::FileStep step) {
            // The quick.dat written first renames too: count only the ring's moves.
            if (step == FileStep::Rename && !Exists(kQuickSavePath)) return false;
            // The third ring move of a full ring is 96 to 97. By then 98 has gone to 99 and 97 to
            // 98, so a failure there leaves 97 empty and 91 to 96 in place.
            return c.failingAt != 0 && step == c.failing && ++seen == c.failingAt;
        });
        EXPECT_EQ(QuickSave(), c.result);
        host::SetFileFaultHook(nullptr);
        EXPECT_EQ(ReadRing(), c.after);
        // The result is the lowest number present less one: 90 for save91, 92 when save93 comes
        // first, and -1 for an empty ring.
        EXPECT_EQ(FindNewestQuickSave(), c.newest);
        // A failed quick save can leave this file behind. It would make the hook of the next case
        // count the rename that belongs to the writing.
        std::remove(kQuickSavePath);
    }
    PutRing({});
    EXPECT_EQ(FindNewestQuickSave(), -1);
    PutRing({{97, "old97"}});
    EXPECT_EQ(FindNewestQuickSave(), 96);
}

// The order of the steps of one operation; each one is made to fail in turn.
struct Counted {
    host::FileStep step;
    int count;
};

// Runs each operation once without a fault to learn how often it uses each kind of step, then once
// more for each of those steps with just that one failing. An operation that uses three renames is
// thus run three times with a failing rename. This follows the code: a step added later is tested
// without a change here.
TEST_F(QuickSaveTest, AFileLayerFailingAnyStepLeavesTheOldFilesWholeAndReportsIt) {
    using host::FileStep;
    MakeScreen();
    SetState();
    struct Operation {
        const char* what;
        std::function<void()> prepare;
        std::function<int()> run;
        std::function<void()> check;  // after a failure
    };
    std::string oldSlot, oldSystem;
    Ring ringBefore;
    const Operation operations[] = {
        {"a save over a slot", [&] { Put("save/save05.dat", oldSlot = "old slot"); },
         [] { return SaveToSlot(5, "new"); }, [&] { EXPECT_EQ(Bytes("save/save05.dat"), oldSlot); }},
        {"a comment rewritten",
         [&] {
             // Needs a real save, unlike the plain text used for the slot above, because a rewrite
             // refuses a file shorter than its header.
             ASSERT_EQ(SaveToSlot(5, "old"), 1);
             oldSlot = Bytes("save/save05.dat");
         },
         [] { return RewriteSaveComment(5, "new"); },
         [&] { EXPECT_TRUE(SameBytes(Bytes("save/save05.dat"), oldSlot)); }},
        {"the system file", [&] { Put("save00.dat", oldSystem = "old system"); },
         [this] { return host->WriteSystemData(); }, [&] { EXPECT_EQ(Bytes("save00.dat"), oldSystem); }},
        {"a quick save into a full ring", [&] { PutRing(ringBefore = Full()); }, [] { return QuickSave(); },
         [&] {
             // Every old save is still there, but for save99 once it was removed.
             Ring after = ReadRing();
             // A failed shift may leave a save under its old number or one higher, so the marks
             // are compared without their numbers. The multiset also shows a save that exists
             // twice.
             std::multiset<std::string> marks;
             for (const auto& [n, mark] : after) marks.insert(mark);
             for (const auto& [n, mark] : ringBefore)
                 if (n != kLastQuickSave) {
                     EXPECT_EQ(marks.count(mark), 1u) << mark;
                 }
             // A quick save that reports failure must not have put its file into the ring.
             EXPECT_EQ(marks.count("new"), 0u);
             std::remove(kQuickSavePath);
         }},
    };
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.what);
        // The steps a run takes when nothing fails.
        op.prepare();
        std::vector<Counted> steps;
        host::SetFileFaultHook([&](FileStep step) {
            // The comma expression counts the step and returns false, which lets it go ahead; a
            // kind not seen before is added with a count of 1.
            for (Counted& c : steps)
                if (c.step == step) return ++c.count, false;
            steps.push_back({step, 1});
            return false;
        });
        ASSERT_EQ(op.run(), 1);
        host::SetFileFaultHook(nullptr);
        // Without recorded steps the loops below would do nothing and the test would pass
        // unproved.
        ASSERT_FALSE(steps.empty());
        for (const Counted& kind : steps) {
            for (int n = 1; n <= kind.count; ++n) {
                SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(kind.step) << " #" << n);
                // The start is built anew before each run and before the hook is set, so the
                // preparation's own file steps neither fail nor count.
                op.prepare();
                int seen = 0;
                // The count rises only for the chosen kind, so exactly its n-th step fails and
                // later ones go through, clean-up steps among them.
                host::SetFileFaultHook([&](FileStep step) { return step == kind.step && ++seen == n; });
                EXPECT_EQ(op.run(), 0);
                host::SetFileFaultHook(nullptr);
                op.check();
                // Both folders are searched because the slots lie in "save" and the system file
                // beside it; a temporary file must not outlive a failure in either.
                for (const std::string& name : Files("save")) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
                for (const std::string& name : Files("")) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
            }
        }
    }
}

}  // namespace
