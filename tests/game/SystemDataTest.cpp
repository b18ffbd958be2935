/*
 * Pins down the layout of save00.dat, how it is read and written, and what becomes of damaged
 * input. Record and List build the expected bytes on their own: slot, two name fields and page
 * map, then the scene flags and the CG prefixes as lists. Reading sets the global SystemData but
 * appends to the two lists, so tests that read afresh clear all three first. A part that cannot be
 * read leaves the value already in memory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "PlayerFiles.h"
#include "draw/text/TextRecord.h"
#include "foundation/LittleEndian.h"
#include "script/GuiScriptStateGroup.h"
#include "script/SystemData.h"

using namespace game_test;

namespace {

class SystemDataTest : public PlayerFilesTest {};

// A system file's record part: the slot, the two name fields as given
// (padded with zeros to their size; longer ones are kept whole, to lie), the map.
std::string Record(int32_t slot, std::string family = "Quendal", std::string given = "Ferrin",
                   std::vector<int> pages = {}) {
    std::string s;
    AppendLe32(s, static_cast<uint32_t>(slot));
    // Shorter names are padded with zeros here. A name of exactly kHeroNameSize bytes fills the
    // field and leaves no terminator, which the damage cases rely on.
    family.resize(kHeroNameSize, '\0');
    given.resize(kHeroNameSize, '\0');
    s += family.substr(0, kHeroNameSize) + given.substr(0, kHeroNameSize);
    std::string map(kPageCount / 8, '\0');
    // Page 9 sets 0x40 in byte 1, since 9 / 8 is 1 and 0x80 >> 1 is 0x40.
    for (int page : pages) map[page / 8] = static_cast<char>(map[page / 8] | (0x80 >> (page % 8)));
    return s + map;
}

// Each name ends in a zero byte and an empty name ends the list, so an empty list is a single
// zero.
std::string List(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += n + '\0';
    return s + '\0';
}

TEST_F(SystemDataTest, PageBitsAreMostSignificantFirstAndPagesOutsideTheMapAreIgnored) {
    struct Case {
        int page;
        int byte;  // -1: nothing may change
        uint8_t mask;
    };
    // 16383 is the last page: it falls in byte 2047, and the remainder 7 gives the mask 0x01. -1
    // and 16384 lie just outside.
    const Case cases[] = {{0, 0, 0x80}, {9, 1, 0x40}, {16383, 2047, 0x01}, {-1, -1, 0}, {16384, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ResetSystemData();
        MarkPageRead(c.page);
        for (int b = 0; b < kPageCount / 8; ++b)
            EXPECT_EQ(SystemData.PageReadMap[b], b == c.byte ? c.mask : 0) << "byte " << b;
        EXPECT_EQ(IsPageRead(c.page), c.byte >= 0 ? 1 : 0);
        if (c.byte >= 0) {
            EXPECT_EQ(IsPageRead(c.page + 1), 0);
            EXPECT_EQ(IsPageRead(c.page - 1), 0);
        }
        // The slot and the names share the struct with the map, so a write outside the map could
        // show up here.
        EXPECT_EQ(SystemData.LastSaveSlot, kNoSaveSlot);
        EXPECT_STREQ(SystemData.HeroGivenName, "Ferrin");
    }
    // Every page of the map answers for itself.
    ResetSystemData();
    // A step of 3 shares no factor with 8, so across the bytes each bit position is met both set
    // and clear.
    for (int page = 0; page < kPageCount; page += 3) MarkPageRead(page);
    for (int page = 0; page < kPageCount; ++page) ASSERT_EQ(IsPageRead(page), page % 3 == 0 ? 1 : 0) << page;
}

TEST_F(SystemDataTest, AFirstStartWritesTheDefaultsAtOnce) {
    ASSERT_FALSE(Exists("save00.dat"));
    EXPECT_EQ(host->ReadSystemData(), 1);
    const std::string file = Bytes("save00.dat");
    // 4 bytes of slot, two name fields of 64, 2048 bytes of map and one zero for each empty list
    // make 2182. The names therefore start at 4 and 68 and the map at 132.
    ASSERT_EQ(file.size(), 2182u);
    EXPECT_TRUE(SameBytes(file, Record(-1) + List({}) + List({})));
    EXPECT_EQ(ReadLe32(file.data()), 0xFFFFFFFFu);
    EXPECT_EQ(file.substr(4, 8), std::string("Quendal\0", 8));
    EXPECT_EQ(file.substr(68, 7), std::string("Ferrin\0", 7));
    EXPECT_EQ(file.find_first_not_of('\0', 132), std::string::npos) << "nothing read yet, empty lists";
}

TEST_F(SystemDataTest, WhatAPassWritesTheNextOneReads) {
    SystemData.LastSaveSlot = 98;
    std::strcpy(SystemData.HeroFamilyName, "桐島");
    // Copying a shorter name leaves the old tail in memory: the field now holds Ada, a zero, and
    // the last two letters of Ferrin. The writer must not let that tail reach the file.
    std::strcpy(SystemData.HeroGivenName, "Ada");
    for (int page : {1, 77, kCompletedPage}) MarkPageRead(page);
    host->sceneFlags = {"AJ01", "BK07"};
    *SeenCgPrefixes = {"BGA", "CGB"};
    ASSERT_EQ(host->WriteSystemData(), 1);
    // The bytes after a name's terminator are zeros, whatever the field held before.
    EXPECT_TRUE(SameBytes(Bytes("save00.dat"), Record(98, "桐島", "Ada", {1, 77, kCompletedPage}) +
                                                   List({"AJ01", "BK07"}) + List({"BGA", "CGB"})));

    // Memory is emptied so that the values can only come from the file and the appended names do
    // not double.
    ResetSystemData();
    host->ClearSceneFlags();
    SeenCgPrefixes->clear();
    ASSERT_EQ(host->ReadSystemData(), 1);
    EXPECT_EQ(SystemData.LastSaveSlot, 98);
    EXPECT_STREQ(SystemData.HeroFamilyName, "桐島");
    EXPECT_STREQ(SystemData.HeroGivenName, "Ada");
    for (int page = 0; page < kPageCount; ++page)
        ASSERT_EQ(IsPageRead(page), page == 1 || page == 77 || page == kCompletedPage) << page;
    EXPECT_EQ(host->sceneFlags, (std::vector<std::string>{"AJ01", "BK07"}));
    EXPECT_EQ(host->HasSceneFlag("aj01"), 1);
    EXPECT_EQ(*SeenCgPrefixes, (std::vector<std::string>{"BGA", "CGB"}));
    EXPECT_EQ(IsCgSeen("cgb"), 1);
    EXPECT_EQ(IsCgSeen("CGC"), 0);
}

TEST_F(SystemDataTest, ReadingAppendsToTheListsAndNeverRewritesAnExistingFile) {
    const std::string file = Record(3) + List({"AJ01"}) + List({"BGA"});
    Put("save00.dat", file);
    host->sceneFlags = {"ZZ99"};
    *SeenCgPrefixes = {"XYZ"};
    ASSERT_EQ(host->ReadSystemData(), 1);
    EXPECT_EQ(host->sceneFlags, (std::vector<std::string>{"ZZ99", "AJ01"}));
    EXPECT_EQ(*SeenCgPrefixes, (std::vector<std::string>{"XYZ", "BGA"}));
    EXPECT_TRUE(SameBytes(Bytes("save00.dat"), file));
}

TEST_F(SystemDataTest, DamagedPartsLeaveTheValuesInMemory) {
    const std::string overlong(kHeroNameSize, 'N');  // no terminator inside the field
    // 31 bytes is the longest list name kept; one of 32 is skipped and reading goes on with the
    // next.
    const std::string name31(31, 'L');
    const std::string name32(32, 'M');
    struct Case {
        const char* what;
        std::string file;
        int32_t slot;
        const char* family;
        const char* given;
        bool page9;
        std::vector<std::string> flags;
        std::vector<std::string> prefixes;
    };
    // The record is 2180 bytes long. With one byte less nothing of it is taken, while a bad slot
    // or name loses only that field.
    const std::string whole = Record(4, "Aya", "Mio", {9});
    // 98 is the highest slot taken here; 99 and -2 leave the -1 in memory. A list name cut off by
    // the end of the file is dropped, and the whole ones before it stay.
    const Case cases[] = {
        {"empty", "", -1, "Quendal", "Ferrin", false, {}, {}},
        {"one byte short of the record", whole.substr(0, 2179), -1, "Quendal", "Ferrin", false, {}, {}},
        {"the record alone", whole, 4, "Aya", "Mio", true, {}, {}},
        {"slot 98", Record(98) + List({}) + List({}), 98, "Quendal", "Ferrin", false, {}, {}},
        {"slot 99", Record(99) + List({}) + List({}), -1, "Quendal", "Ferrin", false, {}, {}},
        {"slot -2", Record(-2) + List({}) + List({}), -1, "Quendal", "Ferrin", false, {}, {}},
        {"unterminated family name", Record(4, overlong, "Mio"), 4, "Quendal", "Mio", false, {}, {}},
        {"unterminated given name", Record(4, "Aya", overlong, {9}), 4, "Aya", "Ferrin", true, {}, {}},
        {"cut inside a flag", whole + "AJ01" + '\0' + "BK", 4, "Aya", "Mio", true, {"AJ01"}, {}},
        {"cut after the flags", whole + List({"AJ01"}), 4, "Aya", "Mio", true, {"AJ01"}, {}},
        {"cut inside a prefix", whole + List({"AJ01"}) + "BG", 4, "Aya", "Mio", true, {"AJ01"}, {}},
        {"names over 31 bytes skipped",
         whole + List({name32, name31}) + List({name32, "BGA"}),
         4,
         "Aya",
         "Mio",
         true,
         {name31},
         {"BGA"}},
        {"bytes after the lists",
         whole + List({"AJ01"}) + List({"BGA"}) + "junk",
         4,
         "Aya",
         "Mio",
         true,
         {"AJ01"},
         {"BGA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSystemData();
        host->ClearSceneFlags();
        SeenCgPrefixes->clear();
        Put("save00.dat", c.file);
        host->ReadSystemData();
        EXPECT_EQ(SystemData.LastSaveSlot, c.slot);
        EXPECT_STREQ(SystemData.HeroFamilyName, c.family);
        EXPECT_STREQ(SystemData.HeroGivenName, c.given);
        EXPECT_EQ(IsPageRead(9), c.page9 ? 1 : 0);
        EXPECT_EQ(host->sceneFlags, c.flags);
        EXPECT_EQ(*SeenCgPrefixes, c.prefixes);
        EXPECT_TRUE(SameBytes(Bytes("save00.dat"), c.file)) << "a damaged file is not rewritten by reading it";
    }
}

TEST_F(SystemDataTest, TheWriterLeavesOutNamesItsReaderWouldSkip) {
    // The empty name has to go too: written out, its lone zero would end the list early.
    host->sceneFlags = {std::string(32, 'A'), "AJ01", ""};
    EXPECT_TRUE(
        SameBytes(BuildSystemFile(SystemData, host->sceneFlags, nullptr), Record(-1) + List({"AJ01"}) + List({})));
}

TEST_F(SystemDataTest, WithoutAListOfPrefixesNoneIsSeen) {
    delete SeenCgPrefixes;
    SeenCgPrefixes = nullptr;
    EXPECT_EQ(IsCgSeen("BGA"), 0);
    // With no list to go to, the prefix in this file is dropped while the flag is still read, and
    // the write below puts an empty list in its place.
    Put("save00.dat", Record(1) + List({"AJ01"}) + List({"BGA"}));
    EXPECT_EQ(host->ReadSystemData(), 1);
    EXPECT_EQ(host->sceneFlags, (std::vector<std::string>{"AJ01"}));
    EXPECT_EQ(host->WriteSystemData(), 1);
    EXPECT_TRUE(SameBytes(Bytes("save00.dat"), Record(1) + List({"AJ01"}) + List({})));
    // Other tests dereference this pointer, so a list is put back.
    SeenCgPrefixes = new std::vector<std::string>;
}

TEST_F(SystemDataTest, TheTextLayerTypesTheHerosNamesFromTheSystemData) {
    std::strcpy(SystemData.HeroFamilyName, "Vale");
    std::vector<TextRecord> records(kTextRecordCapacity);
    // #2 gives the given name and #1 the family name, so the given one is typed first; Ferrin is
    // the default, left unchanged.
    TextRecord* end = ParseTextRecords(records.data(), records.size(), "#2 #1");
    std::string typed;
    for (TextRecord* r = records.data(); r != end && r->kind == RecordChar; ++r) typed += static_cast<char>(r->value);
    EXPECT_EQ(typed, "Ferrin Vale");
}

TEST_F(SystemDataTest, AFileInTheWayIsNeitherReadNorReplaced) {
    // A directory where the file would be: no read, no rename over it.
    ASSERT_EQ(mkdir(dir.File("save00.dat").c_str(), 0755), 0);
    SystemData.LastSaveSlot = 7;
    EXPECT_EQ(host->ReadSystemData(), 0);
    EXPECT_EQ(SystemData.LastSaveSlot, 7);
    EXPECT_EQ(host->WriteSystemData(), 0);
    // A write that fails must not leave a temporary file behind.
    for (const std::string& name : Files("")) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

}  // namespace
