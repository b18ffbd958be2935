/*
 * Checks the CP932 helpers, where a character is one byte or a lead byte plus a second byte that
 * may look like ASCII. The tests cover finding lead bytes, measuring characters, folding case, and
 * copying or formatting into a limited buffer without splitting a pair.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/Cp932.h"
#include "support/TestText.h"

using testing_support::Sjis;

// Plain literals are compiled to CP932 bytes.
TEST(Cp932, LiteralsAreCp932Bytes) {
    const char* text = "ＭＳ ゴシック";
    const unsigned char expected[] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x83, 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E, 0};
    ASSERT_EQ(std::strlen(text), sizeof expected - 1);
    EXPECT_EQ(0, std::memcmp(text, expected, sizeof expected));
}

// The cases sit on both sides of each range border: 0x81 to 0x9F and 0xE0 to 0xFC lead, while 0xA0
// to 0xDF between them do not.
TEST(Cp932, LeadBytes) {
    struct Case {
        unsigned char byte;
        bool lead;
    } cases[] = {{0x00, false}, {0x41, false}, {0x80, false}, {0x81, true}, {0x9F, true},  {0xA0, false},
                 {0xA1, false}, {0xDF, false}, {0xE0, true},  {0xFC, true}, {0xFD, false}, {0xFF, false}};
    for (const auto& c : cases) EXPECT_EQ(cp932::IsLeadByte(c.byte), c.lead) << int(c.byte);
}

// Counting two bytes here would step over the terminator, or past the end of the string_view,
// whose length is given explicitly as 2.
TEST(Cp932, LoneLeadByteAtEndIsOneByte) {
    const char text[] = {'\x82', '\0'};
    EXPECT_EQ(cp932::CharLength(text), 1u);
    std::string_view s("a\x82", 2);
    EXPECT_EQ(cp932::CharLength(s, 1), 1u);
}

TEST(Cp932, CaseFoldingIsAsciiOnlyAndSkipsSecondBytes) {
    // The second byte of "ア" (0x83 0x41) is 'A' and must not be folded.
    std::string upper = cp932::ToUpper("aアb");
    EXPECT_EQ(upper, "AアB");
    EXPECT_EQ(Sjis(u8"aアb"), "aアb");
    std::string lowerSecond = std::string("ア");
    lowerSecond[1] = 'a';  // 0x83 0x61 is another character, not a folded 'A'
    EXPECT_NE(cp932::CompareNoCase(std::string("ア"), lowerSecond), 0);
    EXPECT_EQ(cp932::CompareNoCase("Script\\DATA", "script\\data"), 0);
    EXPECT_LT(cp932::CompareNoCase("abc", "abd"), 0);
    EXPECT_GT(cp932::CompareNoCase("abcd", "ABC"), 0);
}

// The size includes the terminator. With size 4 there is room for three bytes, so one character
// fits and the odd byte stays unused; whole is true only at 7, six bytes plus the terminator.
TEST(Cp932, BoundedCopyNeverHalvesACharacter) {
    std::string s = std::string("あいう");  // six bytes
    struct Case {
        size_t size;
        std::string expected;
        bool whole;
    } cases[] = {{1, "", false},
                 {2, "", false},
                 {3, std::string("あ"), false},
                 {4, std::string("あ"), false},
                 {6, std::string("あい"), false},
                 {7, s, true}};
    for (const auto& c : cases) {
        char buf[16];
        EXPECT_EQ(cp932::CopyBounded(buf, c.size, s), c.whole) << c.size;
        EXPECT_EQ(std::string(buf), c.expected) << c.size;
        // As a field of a file: the same text, then zeros to the field's size.
        std::string field = "x";
        cp932::AppendBounded(field, c.size, s);
        EXPECT_EQ(field, "x" + c.expected + std::string(c.size - c.expected.size(), '\0')) << c.size;
    }
}

TEST(Cp932, BoundedFormatCutsAtBoundary) {
    // Four bytes of text fit. "aあい" needs five, and stopping at four would split the last
    // character, so three remain; "12345" has no pairs and keeps four.
    char buf[5];
    EXPECT_FALSE(cp932::FormatBounded(buf, sizeof buf, "%s%s", "a", "あい"));
    EXPECT_EQ(std::string(buf), "aあ");
    EXPECT_TRUE(cp932::FormatBounded(buf, sizeof buf, "%d", 1234));
    EXPECT_FALSE(cp932::FormatBounded(buf, sizeof buf, "%d", 12345));
    EXPECT_EQ(std::string(buf), "1234");
}
