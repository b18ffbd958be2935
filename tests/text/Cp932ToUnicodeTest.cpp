#include <gtest/gtest.h>

#include <cstdint>

#include "host/FontRasterizer.h"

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

}  // namespace
