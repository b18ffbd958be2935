/*
 * Checks how a command line is cut into arguments: quotes and backslashes, the 255-byte limit, and
 * response files named with "@". Table cases go through Tokens, which calls Next until it gives
 * null. The missing-file tests first put a scripted message box and an exit handler in place,
 * because Next reports such a file through both. Literals are CP932 bytes, so the second byte of a
 * character can equal a backslash.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ArgTokenizer.h"
#include "foundation/ProgramExit.h"
#include "host/MessageBoxHost.h"
#include "host/headless/ScriptedMessageBox.h"
#include "support/TestText.h"

using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Copies each argument before asking for the next, so the result does not depend on how long a
// returned pointer stays valid. An empty argument is a non-null "" and does not end the loop.
std::vector<std::string> Tokens(const std::string& text) {
    ArgTokenizer tokenizer(text.c_str());
    std::vector<std::string> out;
    while (const char* t = tokenizer.Next()) {
        out.emplace_back(t);
        if (out.size() > 100) break;  // a tokenizer that never ends
    }
    EXPECT_EQ(tokenizer.Next(), nullptr);  // stays finished
    return out;
}

using V = std::vector<std::string>;

}  // namespace

// Quotes may open and close inside an argument: a"b c"d gives the single argument ab cd, and ""
// alone gives an empty one. A backslash is special only directly before a quote, where the pair
// gives a plain quote; elsewhere it stays, which keeps Windows paths intact.
TEST(ArgTokenizer, QuotingTable) {
    const std::string hyo = "表";  // 0x95 0x5C: its second byte is a backslash
    // Stops the test if literals are not CP932: in UTF-8 this character is three bytes without
    // 0x5C, and the cases below would prove nothing.
    ASSERT_EQ(hyo, std::string("\x95\x5C"));
    struct Case {
        std::string text;
        V tokens;
    } cases[] = {
        {R"(a "b c" d\"e f\g)", {"a", "b c", "d\"e", "f\\g"}},
        {"", {}},
        {" \t ", {}},
        {"  lead and trail  ", {"lead", "and", "trail"}},
        {"a\tb", {"a", "b"}},
        {R"("" x)", {"", "x"}},
        {R"(a"b c"d)", {"ab cd"}},
        {R"("open quote)", {"open quote"}},
        {R"("a\b" "c\d")", {"a\\b", "c\\d"}},
        {R"(\\")", {"\\\""}},  // a backslash stays; the next one and the quote give a quote
        {R"(x\)", {"x\\"}},
        {R"(-x "C:\Program Files\game.exe")", {"-x", "C:\\Program Files\\game.exe"}},
        // A two-byte character ending in 0x5C does not escape the quote after it.
        {hyo + "\"x y\"", {hyo + "x y"}},
        {hyo + "\\\"", {hyo + "\""}},
        {"\"" + hyo + "\" z", {hyo, "z"}},
        {"ゲーム \"セーブ データ\"", {"ゲーム", "セーブ データ"}},
        {"@", {"@"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

// 253 letters and a two-byte character make exactly 255 bytes and stay whole. With 254 letters the
// sum is 256, so the entire character goes and 254 bytes remain. The cut bytes do not become
// another argument.
TEST(ArgTokenizer, LongArgumentsAreCutAtACharacterBoundary) {
    struct Case {
        std::string arg;
        std::string kept;
    } cases[] = {
        {std::string(255, 'x'), std::string(255, 'x')},
        {std::string(300, 'x'), std::string(255, 'x')},
        {std::string(254, 'x') + "表", std::string(254, 'x')},
        {std::string(253, 'x') + "表", std::string(253, 'x') + "表"},
        {"\"" + std::string(400, ' ') + "\"", std::string(255, ' ')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tokens(c.arg + " next"), (V{c.kept, "next"})) << c.arg.size();
    }
}

// The file's arguments take the place of the "@" argument, and the rest of the text follows them.
// An "@" inside the file is an ordinary character, so response files do not nest.
TEST(ArgTokenizer, ResponseFilesTable) {
    TempDir dir;
    const std::string file = dir.File("args.txt");
    struct Case {
        std::string text;  // '#' stands for "@" and the file's name
        std::string content;
        V tokens;
    } cases[] = {
        {"a # b", "x y\n\"p q\"\n", {"a", "x", "y", "p q", "b"}},
        {"a #", "x y\n\"p q\"\n", {"a", "x", "y", "p q"}},
        {"#", "only", {"only"}},
        {"# ", "only\n", {"only"}},
        {"a # b", "", {"a", "b"}},
        {"a # b", "\n\n  \t k\n\n", {"a", "k", "b"}},
        {"#", "\"first one\"\n\"second one\"\n", {"first one", "second one"}},
        {"#", "\"open\nnext\n", {"open", "next"}},  // a quote left open ends at the line end
        {"#", "one\r\ntwo three\r\n", {"one", "two", "three"}},
        {"#", "@nested x", {"@nested", "x"}},
        {"#", "d\\\"e f\\g", {"d\"e", "f\\g"}},
        {"#", "表\"a b\"", {"表a b"}},
        {"#", std::string(300, 'y') + "\nz", {std::string(255, 'y'), "z"}},
        {"# #", "r", {"r", "r"}},
    };
    for (const auto& c : cases) {
        WriteFile(file, c.content);
        std::string text;
        for (char ch : c.text) text += ch == '#' ? "@" + file : std::string(1, ch);
        EXPECT_EQ(Tokens(text), c.tokens) << c.text << " / " << c.content;
    }
}

namespace {
struct ExitCalled {
    int code;
};
}  // namespace

// A directory opens for reading on Linux but holds no arguments: it is not
// found either, rather than read as an empty response file.
TEST(ArgTokenizer, MissingResponseFileShowsTheBoxAndExits) {
    TempDir dir;
    for (const std::string& name : {std::string("no/such/file.txt"), dir.path()}) {
        SCOPED_TRACE(name);
        host::ScriptedMessageBox box;
        host::ScopedMessageBoxHost boxGuard(&box);
        // Throwing takes control out of Next; a handler that returned would let the tokenizer go
        // on to the next argument.
        ScopedExitHandler exitGuard([](int code) { throw ExitCalled{code}; });
        const std::string text = "first @" + name + " last";
        ArgTokenizer tokenizer(text.c_str());
        EXPECT_STREQ(tokenizer.Next(), "first");
        try {
            tokenizer.Next();
            FAIL() << "the program did not end";
        } catch (const ExitCalled& e) {
            EXPECT_EQ(e.code, 1);
        }
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].text, "File not found '" + name + "'");
        EXPECT_EQ(box.shown[0].caption, "Error");
        EXPECT_EQ(box.shown[0].flags, host::mb::Ok | host::mb::IconWarning);
    }
}

TEST(ArgTokenizer, ExitHandlerThatReturnsSkipsTheArgument) {
    host::ScriptedMessageBox box;
    host::ScopedMessageBoxHost boxGuard(&box);
    std::vector<int> codes;
    ScopedExitHandler exitGuard([&](int code) { codes.push_back(code); });
    EXPECT_EQ(Tokens("a @missing-1 b @missing-2"), (V{"a", "b"}));
    EXPECT_EQ(codes, (std::vector<int>{1, 1}));
    EXPECT_EQ(box.shown.size(), 2u);
}

TEST(ArgTokenizer, SetTextStartsOver) {
    ArgTokenizer tokenizer("one");
    EXPECT_STREQ(tokenizer.Next(), "one");
    EXPECT_EQ(tokenizer.Next(), nullptr);
    tokenizer.SetText("two three");
    EXPECT_STREQ(tokenizer.Next(), "two");
    EXPECT_STREQ(tokenizer.Next(), "three");
    EXPECT_EQ(tokenizer.Next(), nullptr);
}
