#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/TextConvert.h"

namespace {

// The code page's own mappings where it differs from plain Shift-JIS (the
// wave dash, the minus sign, the vendor rows), the half-width katakana the
// narrow glyphs come from, and codes that stand for no character.
TEST(Cp932ToUnicodeTest, Table) {
    const struct {
        uint32_t code;
        char32_t unicode;
    } cases[] = {
        {'A', U'A'},      {'\\', U'\\'},    {'~', U'~'},        {0xA1, 0xFF61},   {0xB1, 0xFF71},
        {0xDF, 0xFF9F},   {0x8140, 0x3000}, {0x82A0, 0x3042},   {0x815F, 0xFF3C}, {0x8160, 0xFF5E},
        {0x817C, 0xFF0D}, {0x8740, 0x2460}, {0xFA40, 0x2170},   {0x976C, 0x69D8}, {0, 0},
        {0x81, 0},        {0x8120, 0},      {0x10000 + 'A', 0}, {0xFFFFFFFF, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(host::Cp932ToUnicode(c.code)), static_cast<uint32_t>(c.unicode))
            << std::hex << c.code;
}

TEST(TextConvertTest, Utf8RoundTrip) {
    const std::string utf8 = reinterpret_cast<const char*>(u8"ｱｲｳ 全角～①");  // half-width kana and Windows extensions
    std::string sjis;
    ASSERT_TRUE(host::Cp932FromUtf8(utf8, sjis));
    std::string back;
    ASSERT_TRUE(host::Utf8FromCp932(sjis, back));
    EXPECT_EQ(back, utf8);
    EXPECT_EQ(host::Cp932FromUtf8(back), sjis);
}

// A character that does not convert becomes one '?', and the text after it
// still converts: a CP932 lead byte takes its trail byte with it, a byte
// that is no CP932 character or no UTF-8 goes alone.
TEST(TextConvertTest, BadCharactersBecomeQuestionMarks) {
    const struct {
        bool fromCp932;
        std::string in;
        std::string out;
    } cases[] = {
        {true, std::string("a\x82", 2), "a?"},        // a lead byte cut off at the end
        {true, std::string("a\x85\x40z", 4), "a?z"},  // an unassigned pair
        {true, std::string("a\x80z", 3), "a?z"},      // a byte that is no character
        {false, std::string("a\xFFz", 3), "a?z"},     // not UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        std::string out;
        EXPECT_FALSE(c.fromCp932 ? host::Utf8FromCp932(c.in, out) : host::Cp932FromUtf8(c.in, out));
        EXPECT_EQ(out, c.out);
    }
}

}  // namespace
