/*
 * Checks how the text of a replay input becomes ReplayEvents, first line by line through
 * ParseReplayLine, then as a whole through ParseReplayInput, and how key names become scan codes.
 * The helpers start from a default ReplayEvent and set just the fields an event form uses;
 * ExpectSame then compares the other fields too, so a value parsed into the wrong field shows up.
 * A fault is a false return with an error text, to which the whole-input parser adds the line
 * number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/InputState.h"
#include "host/MessageBoxHost.h"
#include "platform/Input.h"
#include "tools/replay/ReplayInput.h"

namespace {

// UTF-8 text as the input file holds it.
std::string U8(std::u8string_view text) {
    // Copies the bytes one for one, so the text stays UTF-8 whatever encoding plain literals are
    // compiled to.
    return std::string(text.begin(), text.end());
}

struct GoodLine {
    std::string line;
    ReplayEvent expected;
};

// Leaves the remaining fields at their defaults, which is what the parser must leave in them as
// well.
ReplayEvent Make(int frame, ReplayEvent::Kind kind) {
    ReplayEvent e;
    e.frame = frame;
    e.kind = kind;
    return e;
}

ReplayEvent KeyEvent(int frame, uint8_t code, bool down) {
    ReplayEvent e = Make(frame, ReplayEvent::Key);
    e.scanCode = code;
    e.down = down;
    return e;
}

// Button 0 is left and 1 is right. A move names no button and is expected to keep 0.
ReplayEvent Pointer(int frame, ReplayEvent::Kind kind, int x, int y, int button = 0) {
    ReplayEvent e = Make(frame, kind);
    e.x = x;
    e.y = y;
    e.button = button;
    return e;
}

// Wheel notches, menu command ids and message box answers share the one value field; the kind
// tells them apart.
ReplayEvent WithValue(int frame, ReplayEvent::Kind kind, int value) {
    ReplayEvent e = Make(frame, kind);
    e.value = value;
    return e;
}

// Used for the name of a snap. The text of a dialog event goes into dialog.text instead.
ReplayEvent WithText(int frame, ReplayEvent::Kind kind, const std::string& text) {
    ReplayEvent e = Make(frame, kind);
    e.text = text;
    return e;
}

// The defaults matter for the comparison: an event that is not a key event must still carry
// DialogKey::Return, value 0 and an empty text to match.
ReplayEvent DialogEvent(int frame, int id, host::DialogEvent::Kind kind, int value = 0, const std::string& text = "",
                        host::DialogKey key = host::DialogKey::Return) {
    ReplayEvent e = Make(frame, ReplayEvent::Dialog);
    e.dialog.id = id;
    e.dialog.kind = kind;
    e.dialog.value = value;
    e.dialog.text = text;
    e.dialog.key = key;
    return e;
}

// The line number of the event is left out here, as the expected events have none; the caller
// checks it. The text of the input line is printed with each mismatch to show which table row
// failed.
void ExpectSame(const ReplayEvent& got, const ReplayEvent& want, const std::string& line) {
    EXPECT_EQ(got.frame, want.frame) << line;
    EXPECT_EQ(got.kind, want.kind) << line;
    EXPECT_EQ(got.scanCode, want.scanCode) << line;
    EXPECT_EQ(got.down, want.down) << line;
    EXPECT_EQ(got.x, want.x) << line;
    EXPECT_EQ(got.y, want.y) << line;
    EXPECT_EQ(got.button, want.button) << line;
    EXPECT_EQ(got.value, want.value) << line;
    EXPECT_EQ(got.dialog.id, want.dialog.id) << line;
    EXPECT_EQ(got.dialog.kind, want.dialog.kind) << line;
    EXPECT_EQ(got.dialog.value, want.dialog.value) << line;
    EXPECT_EQ(got.dialog.text, want.dialog.text) << line;
    EXPECT_EQ(got.dialog.key, want.dialog.key) << line;
    EXPECT_EQ(got.text, want.text) << line;
}

TEST(ReplayInput, EveryEventFormReads) {
    // Besides one row or more per event form, the rows fix the loose points of the syntax: tabs
    // separate words like blanks, a trailing carriage return is dropped, key names match in either
    // case (f12, z), coordinates may be negative, and '#' starts a comment except within a dialog
    // text.
    const GoodLine lines[] = {
        {"0 key RETURN down", KeyEvent(0, 0x1C, true)},
        {"12 key f12 up", KeyEvent(12, 0x58, false)},
        {"3 key LCONTROL down", KeyEvent(3, 0x1D, true)},
        {"3 key z down", KeyEvent(3, 0x2C, true)},
        {"\t4\tkey\tSPACE\tdown\r", KeyEvent(4, 0x39, true)},
        {"5 press 10 20 left", Pointer(5, ReplayEvent::Press, 10, 20, 0)},
        {"5 release -1 599 right", Pointer(5, ReplayEvent::Release, -1, 599, 1)},
        {"7 move 799 0", Pointer(7, ReplayEvent::Move, 799, 0)},
        {"8 wheel -3", WithValue(8, ReplayEvent::Wheel, -3)},
        {"9 menu 40004", WithValue(9, ReplayEvent::Menu, 40004)},
        {"10 answer yes", WithValue(10, ReplayEvent::Answer, host::answer::Yes)},
        {"10 answer no", WithValue(10, ReplayEvent::Answer, host::answer::No)},
        {"10 answer ok", WithValue(10, ReplayEvent::Answer, host::answer::Ok)},
        {"10 answer cancel", WithValue(10, ReplayEvent::Answer, host::answer::Cancel)},
        {"11 snap title-1.a_b", WithText(11, ReplayEvent::Snap, "title-1.a_b")},
        {"12 close   # the close box", Make(12, ReplayEvent::Close)},
        {"13 dialog 1 press   # OK", DialogEvent(13, 1, host::DialogEvent::Press)},
        {"13 dialog 1001 check 1", DialogEvent(13, 1001, host::DialogEvent::Check, 1)},
        {"13 dialog 1002 select 0", DialogEvent(13, 1002, host::DialogEvent::Select, 0)},
        {"13 dialog 1003 value -5", DialogEvent(13, 1003, host::DialogEvent::Value, -5)},
        {"13 dialog 0 key ESCAPE", DialogEvent(13, 0, host::DialogEvent::Key, 0, "", host::DialogKey::Escape)},
        // The text runs to the end of the line, '#' and blanks included, and
        // comes in UTF-8 (plain literals here are CP932 already).
        {U8(u8"13 dialog 1004 text 山田 #1 "), DialogEvent(13, 1004, host::DialogEvent::Text, 0, "山田 #1 ")},
        {"13 dialog 1004 text", DialogEvent(13, 1004, host::DialogEvent::Text, 0, "")},
    };
    for (const GoodLine& g : lines) {
        ReplayEvent e;
        // Starts at the opposite of what is expected, so the parser has to set it.
        bool hasEvent = false;
        std::string error;
        ASSERT_TRUE(ParseReplayLine(g.line, 7, e, hasEvent, error)) << g.line << ": " << error;
        ASSERT_TRUE(hasEvent) << g.line;
        // The 7 passed in above is an arbitrary line number; it must come back in the event
        // unchanged.
        EXPECT_EQ(e.line, 7);
        ExpectSame(e, g.expected, g.line);
    }
}

TEST(ReplayInput, BlankAndCommentLinesHoldNoEvent) {
    for (const char* line : {"", "   ", "\r", "# a comment", "  \t# indented comment"}) {
        ReplayEvent e;
        // Starts true, so the parser has to clear it. A line without an event is a success, not a
        // fault, and hasEvent is the one sign that there is nothing to take from it.
        bool hasEvent = true;
        std::string error;
        EXPECT_TRUE(ParseReplayLine(line, 1, e, hasEvent, error)) << line;
        EXPECT_FALSE(hasEvent) << line;
    }
}

TEST(ReplayInput, BadLinesSayWhatIsWrong) {
    struct BadLine {
        const char* line;
        const char* fault;
    };
    // Event words must be lower case, though key names need not be. Numbers out of range are
    // refused rather than cut down: 99999999999 does not fit a 32-bit int, 40000 is above the
    // signed 16-bit limit of 32767, and 70000 is above 65535. A snap name may hold dots, as in
    // title-1.a_b, but not start with one or contain a slash.
    const BadLine lines[] = {
        {"x key A down", "'x' is not a frame number"},
        {"-1 close", "'-1' is not a frame number"},
        {"99999999999 close", "is not a frame number"},
        {"5", "an event must follow the frame"},
        {"5 # nothing", "an event must follow the frame"},
        {"5 jump", "'jump' is not an event"},
        {"5 KEY A down", "'KEY' is not an event"},
        {"5 key", "key needs a key name and down or up"},
        {"5 key A", "key needs a key name and down or up"},
        {"5 key FOO down", "'FOO' is not a key name"},
        {"5 key A sideways", "'sideways' is not down or up"},
        {"5 key A down now", "key: too many arguments"},
        {"5 press 1 2", "press needs left or right"},
        {"5 release 1 2 middle", "release needs left or right"},
        {"5 move 1", "move needs X and Y"},
        {"5 move 1 40000", "are not client coordinates"},
        {"5 move a b", "are not client coordinates"},
        {"5 wheel 0", "wheel needs a number of notches"},
        {"5 wheel", "wheel needs a number of notches"},
        {"5 menu 0", "menu needs a command id"},
        {"5 menu 70000", "menu needs a command id"},
        {"5 menu save", "menu needs a command id"},
        {"5 answer maybe", "answer needs yes, no, ok or cancel"},
        {"5 answer", "answer needs yes, no, ok or cancel"},
        {"5 answer yes no", "answer: too many arguments"},
        {"5 snap", "snap needs a name"},
        {"5 snap ../up", "snap needs a name"},
        {"5 snap a/b", "snap needs a name"},
        {"5 snap .hidden", "snap needs a name"},
        {"5 close now", "close: too many arguments"},
        // The dialog layer reads the rest; its faults come with the line.
        {"5 dialog", "dialog: a dialog event starts with a control id"},
        {"5 dialog 3 poke", "dialog: unknown dialog event 'poke'"},
        {"5 dialog 3 check 2", "dialog: check needs 0 or 1"},
        {"5 dialog 3 press 1", "dialog: press takes nothing after it"},
    };
    for (const BadLine& b : lines) {
        ReplayEvent e;
        bool hasEvent = false;
        std::string error;
        EXPECT_FALSE(ParseReplayLine(b.line, 1, e, hasEvent, error)) << b.line;
        // Looks for a part of the message, since some rows give only its end and leave out the
        // quoted words before it.
        EXPECT_NE(error.find(b.fault), std::string::npos) << b.line << " gave: " << error;
    }
}

TEST(ReplayInput, AWholeInputKeepsItsLineNumbers) {
    std::vector<ReplayEvent> events;
    std::string error;
    ASSERT_TRUE(ParseReplayInput("# start\r\n0 snap a\r\n\r\n5 close\r\n5 answer yes\r\n9 key F12 down", events, error))
        << error;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].line, 2);
    EXPECT_EQ(events[1].line, 4);
    EXPECT_EQ(events[2].line, 5);
    EXPECT_EQ(events[3].line, 6) << "the last line needs no line break";
    EXPECT_EQ(events[3].frame, 9);
}

TEST(ReplayInput, AFaultNamesItsLine) {
    struct BadInput {
        const char* text;
        const char* error;
    };
    // Equal frames may follow each other, so the second input fails at its third line, where 3
    // comes after 5, and not at its second. In the third input the carriage return is not taken
    // for the missing argument of "key A".
    const BadInput inputs[] = {
        {"0 close\n\n# c\n4 bogus\n", "line 4: 'bogus' is not an event"},
        {"5 close\n5 close\n3 close\n", "line 3: frame 3 comes before frame 5 of an earlier line"},
        {"1 key A down\r\n2 key A\r\n", "line 2: key needs a key name and down or up"},
    };
    for (const BadInput& b : inputs) {
        std::vector<ReplayEvent> events;
        std::string error;
        EXPECT_FALSE(ParseReplayInput(b.text, events, error)) << b.text;
        // Compares the whole message this time, so the "line N: " prefix and the wording after it
        // are both fixed.
        EXPECT_EQ(error, b.error);
    }
}

// The names reach the keys the program's own bindings read.
TEST(ReplayInput, KeyNamesGiveTheBindingsScanCodes) {
    struct Named {
        const char* name;
        uint32_t bit;
    };
    const Named keys[] = {
        {"RETURN", InputBit::Ok},
        {"NUMPADENTER", InputBit::Ok},
        {"ESCAPE", InputBit::Cancel},
        {"NUMPAD0", InputBit::Cancel},
        {"UP", InputBit::Up},
        {"DOWN", InputBit::Down},
        {"LEFT", InputBit::Left},
        {"RIGHT", InputBit::Right},
        {"NUMPAD8", InputBit::Up},
        {"NUMPAD1", InputBit::Pad1},
        {"NUMPAD3", InputBit::Pad3},
        {"LSHIFT", InputBit::LeftShift},
        {"RSHIFT", InputBit::RightShift},
        {"NUMPAD9", InputBit::RightShift},
        {"F12", InputBit::Quit},
    };
    for (const Named& k : keys) {
        const uint8_t code = ScanCodeOfKeyName(k.name);
        // 0 stands for an unknown name, so going on with it would only test the bindings against
        // no key.
        ASSERT_NE(code, 0) << k.name;
        uint32_t bits = 0;
        // Gathers the bits of every binding with this scan code. A key bound a second time to some
        // other bit would therefore fail, while different keys may share one bit, as UP and
        // NUMPAD8 do.
        for (const KeyBinding& b : BuiltInKeyBindings) {
            if (b.scanCode == code) bits |= b.bits;
        }
        EXPECT_EQ(bits, k.bit) << k.name;
    }
    EXPECT_EQ(ScanCodeOfKeyName("space"), 0x39) << "the program's own table binds it to cancel";
    // An empty name and a name outside the table both give 0 instead of a scan code.
    EXPECT_EQ(ScanCodeOfKeyName(""), 0);
    EXPECT_EQ(ScanCodeOfKeyName("F13"), 0);
}

}  // namespace
