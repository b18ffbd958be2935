/*
 * Feeds hand-made byte sequences to DecodeLzss and compares the output, including input that
 * breaks off, output that runs out of room and ring contents left by an earlier call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Lzss.h"

namespace {

// Filled with 0x7F so that a byte counted but not written cannot pass for one of the zeros the
// ring supplies.
std::string Decode(const std::vector<uint8_t>& in, size_t outSize) {
    std::string out(outSize, '\x7F');
    size_t n = DecodeLzss(out.data(), outSize, in.data(), in.size());
    out.resize(n);
    return out;
}

TEST(Lzss, Table) {
    struct Case {
        const char* what;
        std::vector<uint8_t> in;
        size_t room;
        std::string expect;
    };
    // A flag byte covers eight items, lowest bit first, 1 for a literal. A reference is two bytes:
    // EE FF means position 0xFEE = 4078 and length 15 + 3 = 18. After the literal 'x' that gives
    // 19 bytes, each copied byte feeding the next.
    const std::vector<Case> cases = {
        {"eight literals", {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, 64, "abcdefgh"},
        {"a reference into the zeroed ring", {0x01, 0x41, 0x00, 0x00}, 64, std::string("A\0\0\0", 4)},
        // Position 4078 is where the literal went: r - 1 when the copy starts.
        {"a copy of the byte just written", {0x01, 'x', 0xEE, 0xFF}, 64, std::string(19, 'x')},
        {"nine items read a second flag byte",
         {0xFF, '1', '2', '3', '4', '5', '6', '7', '8', 0x01, '9'},
         64,
         "123456789"},
        {"input ends inside a reference", {0x00, 0x10}, 64, ""},
        {"input ends after a flag byte", {0xFF}, 64, ""},
        {"output bounds a literal run", {0xFF, 'a', 'b', 'c', 'd'}, 2, "ab"},
        {"output bounds a copy", {0x01, 'x', 0xEE, 0xFF}, 5, "xxxxx"},
        {"nothing to decode", {}, 64, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.in, c.room), c.expect);
    }
}

TEST(Lzss, EachCallStartsFromAFreshRing) {
    // Fill the whole ring, the last 18 bytes too, with 'Z'.
    std::vector<uint8_t> fill;
    // 600 groups of eight literals make 4800 bytes, more than the 4096 of the ring, so no zero is
    // left in it.
    for (int i = 0; i < 600; ++i) {
        fill.push_back(0xFF);
        fill.insert(fill.end(), 8, 'Z');
    }
    Decode(fill, 4800);
    // A reference to the ring's last 18 bytes reads zeros again.
    EXPECT_EQ(Decode({0x00, 0xEE, 0xFF}, 64), std::string(18, '\0'));
}

}  // namespace
