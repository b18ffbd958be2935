#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "draw/text/TextRecord.h"
#include "draw/text/TextWriter.h"

namespace {

std::string family = "Quendal";
std::string given = "Ferrin";

class ParseTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        family = "Quendal";
        given = "Ferrin";
        SetHeroNameSources([] { return family.c_str(); }, [] { return given.c_str(); });
    }
    void TearDown() override { SetHeroNameSources(nullptr, nullptr); }

    // The codes of the character records up to the end record.
    static std::vector<int32_t> Codes(const char* text, size_t capacity = kTextRecordCapacity) {
        std::vector<TextRecord> records(capacity);
        TextRecord* end = ParseTextRecords(records.data(), capacity, text);
        std::vector<int32_t> codes;
        for (TextRecord* r = records.data(); r != end; ++r) {
            if (r->kind == RecordEnd) {
                EXPECT_EQ(r + 1, end) << "the end record comes last";
                break;
            }
            EXPECT_EQ(r->kind, RecordChar);
            codes.push_back(r->value);
        }
        return codes;
    }
    static std::vector<int32_t> Bytes(const std::string& s) {
        std::vector<int32_t> codes;
        for (unsigned char c : s) codes.push_back(c);
        return codes;
    }
};

TEST_F(ParseTextTest, Table) {
    const int32_t sama = 0x976C;  // 様
    struct Case {
        std::string family, given, text;
        std::vector<int32_t> codes;
    } cases[] = {
        {"Quendal", "Ferrin", "#1様", {'Q', 'u', 'e', 'n', 'd', 'a', 'l', sama}},
        {"Quendal", "Ferrin", "#2", Bytes("Ferrin")},
        {"Quendal", "Ferrin", "#3", {'#', '3'}},
        {"Quendal", "Ferrin", "a#", {'a', '#'}},
        {"", "Ferrin", "#1", {}},
        {"Quendal", "Ferrin", "", {}},
        {"Quendal", "Ferrin", "a\x82", {'a'}},     // a lone lead byte is dropped
        {"#1x", "Ferrin", "#1", {'#', '1', 'x'}},  // a name is taken as it is
        {"#2", "#1", "#2#1", {'#', '1', '#', '2'}},
        {"様\x82", "Ferrin", "<#1>", {'<', sama, '>'}},  // the name's lone lead byte too
        {"Quendal", "Ferrin", "##1", {'#', 'Q', 'u', 'e', 'n', 'd', 'a', 'l'}},
        {"Quendal", "Ferrin", "ｱ#", {0xB1, '#'}},  // half-width katakana is one byte
    };
    for (const Case& c : cases) {
        family = c.family;
        given = c.given;
        EXPECT_EQ(Codes(c.text.c_str()), c.codes) << c.text;
    }
}

TEST_F(ParseTextTest, LongTextIsCutToTheRecords) {
    const std::string text(2000, 'a');
    const std::vector<int32_t> codes = Codes(text.c_str());
    EXPECT_EQ(codes.size(), kTextRecordCapacity - 1);
    // Names expanding past the end are cut too, and nothing is written after the array.
    family = std::string(50, 'n');
    std::vector<TextRecord> records(8);
    records[7] = TextRecord(RecordSpeed, 1234);  // outside the five records given
    TextRecord* end = ParseTextRecords(records.data(), 5, "#1#1");
    EXPECT_EQ(end, records.data() + 5);
    EXPECT_EQ(records[4].kind, RecordEnd);
    EXPECT_EQ(records[3].value, 'n');
    EXPECT_EQ(records[5].kind, RecordEnd);
    EXPECT_EQ(records[7].value, 1234);
}

TEST(TextRecordTest, BlockRecordsFreeTheirBlocks) {
    std::vector<TextRecord> records(3);
    records[0].SetBlock(std::malloc(64));
    records[1] = std::move(records[0]);
    EXPECT_EQ(records[0].kind, RecordEnd);
    EXPECT_EQ(records[1].kind, RecordBlock);
    records[1].SetBlock(std::malloc(16));  // the old block goes
    // The leak checker of the sanitizer build sees whether the blocks are freed.
}

}  // namespace
