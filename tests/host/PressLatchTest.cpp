/*
 * Plays presses, releases, focus losses and polls into a key latch and checks what each poll
 * reports. A press has to show in one poll even when its release came before that poll, so a quick
 * tap is not lost. Reading therefore changes the latch, and the order of events and polls decides
 * the result.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/PressLatch.h"

namespace {

using host::PressLatch;

// Plays events on key 5 of a latch: 'P' press, 'R' release, '|' a poll, 'C'
// the focus lost; returns what each poll saw: 'd' down, 'u' up.
std::string Play(const std::string& events) {
    PressLatch<8> latch;
    std::string seen;
    for (char e : events) {
        if (e == 'P') latch.Press(5);
        if (e == 'R') latch.Release(5);
        if (e == 'C') latch.Clear();
        if (e == '|') {
            uint8_t keys[8];
            latch.Read(keys);
            // Down is exactly 0x80 and up exactly 0; another value gives '?', which matches no
            // expected string.
            seen += keys[5] == 0x80 ? 'd' : keys[5] == 0 ? 'u' : '?';
        }
    }
    return seen;
}

TEST(PressLatch, EventsBetweenPolls) {
    struct Case {
        const char* name;
        const char* events;
        const char* seen;
    } cases[] = {
        {"nothing", "||", "uu"},
        {"a tap between two polls is seen once", "PR||", "du"},
        {"two taps between two polls: one press", "PRPR||", "du"},
        {"a tap and a press that stays", "PRP||", "dd"},
        {"a release after the poll saw the press is at once", "P|R|", "du"},
        {"held over several polls", "P||R|", "ddu"},
        {"repeated presses while held", "P|P|P|R|", "dddu"},
        {"released and pressed again between polls", "P|RP|R|", "ddu"},
        {"the focus lost drops a tap not yet seen", "PRC|", "u"},
        {"the focus lost releases a held key", "P|C|", "du"},
        {"a release without a press", "R|", "u"},
    };
    for (const Case& c : cases) EXPECT_EQ(Play(c.events), c.seen) << c.name;
}

TEST(PressLatch, KeysAreIndependentAndOutOfRangeIsIgnored) {
    PressLatch<4> latch;
    latch.Press(1);
    latch.Release(1);
    latch.Press(2);
    // With four keys, 4 is the first index out of range. It must neither write past the end nor
    // touch keys 0 to 3, which are checked below.
    latch.Press(4);  // past the end
    latch.Release(7);
    uint8_t keys[4];
    latch.Read(keys);
    EXPECT_EQ(keys[0], 0);
    EXPECT_EQ(keys[1], 0x80);
    EXPECT_EQ(keys[2], 0x80);
    EXPECT_EQ(keys[3], 0);
    latch.Read(keys);
    EXPECT_EQ(keys[1], 0) << "the tap is over";
    EXPECT_EQ(keys[2], 0x80) << "still held";
}

}  // namespace
