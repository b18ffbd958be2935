/*
 * Checks how script text becomes tokens, in two layers. ScriptReader, once given a text with
 * StartReading, turns bytes into characters: CR, LF and CR LF all read as '\n', lines are counted,
 * and characters can be given back. LexToken draws on the reader to build commands, identifiers,
 * messages and comments. The reader tests call the first layer directly; the lexer tests run a
 * whole text through LexAll, many of them comparing the full list of type, value and line. That
 * line is the reader's position after the token, so a line break token normally carries the number
 * of the next line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "foundation/Cp932.h"
#include "textscript/ScriptError.h"
#include "textscript/ScriptLexer.h"

using namespace script_test;

namespace {

// The defaulted comparison covers the three members and lets EXPECT_EQ compare whole vectors of
// tokens.
struct Lexed {
    int token;
    std::string value;  // for IDENTIFIER, MESSAGE, CMT1, CMT2
    int line;           // the reader's line after the token
    bool operator==(const Lexed&) const = default;
};

// GoogleTest prints tokens of a failed comparison with this operator. It is found by
// argument-dependent lookup, so it has to stay in the same namespace as Lexed; otherwise the
// output would be raw bytes.
std::ostream& operator<<(std::ostream& os, const Lexed& t) {
    return os << "{" << TokenName(t.token) << "(" << t.token << "), \"" << t.value << "\", " << t.line << "}";
}

// LexAll asks this before it touches the value. For other tokens the pointer may still be null,
// and building a std::string from null is undefined behaviour.
bool HasValue(int token) {
    return token == ScriptToken::IDENTIFIER || token == ScriptToken::MESSAGE || token == ScriptToken::CMT1 ||
           token == ScriptToken::CMT2;
}

// Every token of the text up to and including the end of input.
std::vector<Lexed> LexAll(std::string_view text) {
    ExactText exact(text);
    ScriptReader reader;
    reader.SetFileName("test.txt");
    reader.StartReading(exact.view());
    std::vector<Lexed> out;
    // The limit ends the loop if the lexer fails to reach the end of the text. The list then lacks
    // its closing zero token and the comparison fails, where an open loop would hang the test.
    for (int guard = 0; guard < 1000; ++guard) {
        const char* value = nullptr;
        int token = LexToken(&value, reader);
        // The value is copied before the next LexToken call, so the list does not depend on how
        // long the lexer keeps its text. The zero token is stored before the loop ends, which is
        // why the expected lists close with it.
        out.push_back({token, HasValue(token) ? std::string(value) : "", reader.Line()});
        if (token == 0) break;
    }
    return out;
}

constexpr int ID = ScriptToken::IDENTIFIER;
constexpr int MSG = ScriptToken::MESSAGE;
constexpr int NL = ScriptToken::NL;

struct LexCase {
    const char* name;
    std::string text;
    std::vector<Lexed> tokens;
};

void RunCases(const std::vector<LexCase>& cases) {
    for (const LexCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LexAll(c.text), c.tokens);
    }
}

}  // namespace

TEST(ScriptReader, LineEndsEachCountOneLine) {
    struct Case {
        const char* name;
        std::string text;
        int linesAtEnd;
        int lineBreaks;
    } cases[] = {
        {"CR LF", "a\r\nb\r\nc\r\n", 4, 3},
        {"lone CR", "a\rb\rc\r", 4, 3},
        {"lone LF", "a\nb\nc\n", 4, 3},
        {"mixed", "a\r\n\rb\n\n", 5, 4},
        {"LF CR is two breaks", "a\n\rb", 3, 2},
        {"no final break", "a\r\nb", 2, 1},
        {"empty", "", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExactText exact(c.text);
        ScriptReader reader;
        reader.StartReading(exact.view());
        int breaks = 0;
        int ch;
        while ((ch = reader.ReadChar()) != 0) {
            // A carriage return must not come through, whichever kind of break it belongs to, so
            // callers can test for '\n' alone.
            EXPECT_NE(ch, '\r');
            if (ch == '\n') ++breaks;
        }
        EXPECT_EQ(reader.ReadChar(), 0);  // stays at the end
        EXPECT_EQ(breaks, c.lineBreaks);
        EXPECT_EQ(reader.Line(), c.linesAtEnd);
    }
}

TEST(ScriptReader, PushBackUncountsLineBreaks) {
    ExactText exact("a\r\nb");
    ScriptReader reader;
    reader.StartReading(exact.view());
    EXPECT_EQ(reader.ReadChar(), 'a');
    EXPECT_EQ(reader.ReadChar(), '\n');
    EXPECT_EQ(reader.Line(), 2);
    // Giving a break back lowers the line count and reading it again raises it. Code that looks
    // one character too far can therefore return it without upsetting the line number.
    reader.UnreadChar('\n');
    EXPECT_EQ(reader.Line(), 1);
    // A second character goes on top of the first, and they come back in reverse order. 'x' is not
    // at this place in the text: the reader returns what it was handed.
    reader.UnreadChar('x');
    EXPECT_EQ(reader.ReadChar(), 'x');
    EXPECT_EQ(reader.ReadChar(), '\n');
    EXPECT_EQ(reader.Line(), 2);
    EXPECT_EQ(reader.ReadChar(), 'b');
}

TEST(ScriptReader, StopsAtTheFirstZeroByte) {
    // The length is given because a std::string made from the literal alone would end at the zero
    // byte, and "cd" would not be in the text at all.
    std::string text("ab\0cd", 5);
    ExactText exact(text);
    ScriptReader reader;
    reader.StartReading(exact.view());
    EXPECT_EQ(reader.ReadChar(), 'a');
    EXPECT_EQ(reader.ReadChar(), 'b');
    EXPECT_EQ(reader.ReadChar(), 0);
    EXPECT_EQ(reader.ReadChar(), 0);
}

TEST(ScriptReader, HeaderIsSkippedWhenTheFirstByteIsZero) {
    // A zero byte normally ends the text, but as the first byte it announces a 128-byte header to
    // skip. The four bytes of "\0abc" are fewer than that, so nothing is left to read, and "abc"
    // must not appear as script.
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"header", WithHeader("xyz"), "xyz"},
        {"no header", "xyz", "xyz"},
        {"header shorter than 128 bytes", std::string("\0abc", 4), ""},
        {"exactly the header", std::string(128, '\0'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExactText exact(c.text);
        ScriptReader reader;
        reader.StartReading(exact.view());
        std::string read;
        for (int ch; (ch = reader.ReadChar()) != 0;) read += static_cast<char>(ch);
        EXPECT_EQ(read, c.expected);
    }
}

TEST(ScriptReader, HelpersReadRunsAndGiveBackTheRest) {
    ExactText exact("  \t12ab_@9+x\r\n\t \r\nnext//c\r\nz");
    ScriptReader reader;
    reader.StartReading(exact.view());
    char buffer[64];
    reader.SkipBlanks();
    // ReadDigits stops at 'a' and gives it back, so ReadWord can start there. A word may contain
    // '_', '@' and digits; '+' ends it and is still there for the next ReadChar.
    EXPECT_EQ(reader.ReadDigits(buffer, sizeof buffer), 2u);
    EXPECT_STREQ(buffer, "12");
    EXPECT_EQ(reader.ReadWord(buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "ab_@9");
    EXPECT_EQ(reader.ReadChar(), '+');
    reader.SkipLine();
    EXPECT_EQ(reader.Line(), 2);
    reader.SkipSpace();
    EXPECT_EQ(reader.Line(), 3);
    EXPECT_EQ(reader.ReadWord(buffer, sizeof buffer), 4u);
    EXPECT_EQ(reader.ReadCharNoComment(), '\n');  // the comment reads as its line break
    EXPECT_EQ(reader.ReadCharNoComment(), 'z');
    EXPECT_EQ(reader.ReadCharNoComment(), 0);
    reader.SkipLine();  // at the end the zero is given back
    EXPECT_EQ(reader.ReadChar(), 0);
}

TEST(ScriptReader, OverlongWordIsAnErrorNamingTheLine) {
    std::string text = "\r\n\r\n" + std::string(40, 'w');
    ExactText exact(text);
    ScriptReader reader;
    reader.StartReading(exact.view());
    reader.SkipSpace();
    char buffer[16];
    try {
        reader.ReadWord(buffer, sizeof buffer);
        FAIL() << "no error";
    } catch (const TextScript::ScriptError2& e) {
        EXPECT_EQ(e.line, 3);
        EXPECT_STREQ(e.text, "文字列が長すぎます。(15 バイトまで)");
    }
}

TEST(ScriptLexer, LineEndsAndHeader) {
    RunCases({
        {"three lines in CR LF end at line 4",
         ".DOF\r\n.TOF\r\n.SED\r\n",
         {{ScriptToken::DOF, "", 1},
          {NL, "", 2},
          {ScriptToken::TOF, "", 2},
          {NL, "", 3},
          {ScriptToken::SED, "", 3},
          {NL, "", 4},
          {0, "", 4}}},
        {"CR and LF",
         ".DOF\r.TOF\n",
         {{ScriptToken::DOF, "", 1}, {NL, "", 2}, {ScriptToken::TOF, "", 2}, {NL, "", 3}, {0, "", 3}}},
        {"header skipped", WithHeader(".DOF\r\n"), {{ScriptToken::DOF, "", 1}, {NL, "", 2}, {0, "", 2}}},
    });
}

// A message runs on over a line break when the next line begins with a lead byte, and the break
// stays in the value. The blank before "えお" therefore starts a new message and is not part of it.
// A lead byte without a second byte stands alone: 0x82 before CR LF must not take the CR as its
// partner.
TEST(ScriptLexer, MessagesJoinConsecutiveLeadByteLines) {
    RunCases({
        {"two lines, then a line that begins with a blank",
         ScriptText(u8"あいう\nかき\n えお\n"),
         {{MSG, Sjis(u8"あいう\nかき"), 2}, {NL, "", 3}, {MSG, Sjis(u8"えお"), 3}, {NL, "", 4}, {0, "", 4}}},
        {"a full-width number sign after a message line is message text",
         ScriptText(u8"あ\n＃い\n"),
         {{MSG, Sjis(u8"あ\n＃い"), 2}, {NL, "", 3}, {0, "", 3}}},
        {"message on the last line without a line break is still followed by NL",
         ScriptText(u8"あい"),
         {{MSG, Sjis(u8"あい"), 0}, {NL, "", 1}, {0, "", 1}}},
        {"message keeps case and ASCII inside",
         ScriptText(u8"「Abc」 x\n"),
         {{MSG, Sjis(u8"「Abc」 x"), 1}, {NL, "", 2}, {0, "", 2}}},
        {"lone lead byte at the very end is one byte",
         std::string("\x82"),
         {{MSG, "\x82", 0}, {NL, "", 1}, {0, "", 1}}},
        {"lone first byte of the number sign at the very end",
         std::string("\x81"),
         {{MSG, "\x81", 0}, {NL, "", 1}, {0, "", 1}}},
        {"lead byte before a line break",
         std::string("\x82\r\n.DOF\r\n"),
         {{MSG, "\x82", 1}, {NL, "", 2}, {ScriptToken::DOF, "", 2}, {NL, "", 3}, {0, "", 3}}},
    });
}

// In CP932 the full-width number sign is the byte pair 0x81 0x94. 0x81 also begins other
// characters, such as "、", so the second byte decides between a comment and a message.
TEST(ScriptLexer, Comments) {
    // The number of slashes decides: one is an ordinary character, two or three start a comment
    // that yields no token, and four start a CMT2 whose value is what follows them. In each
    // comment case the line break still comes through as NL.
    RunCases({
        {"full-width number sign line",
         ScriptText(u8"＃ note\n"),
         {{ScriptToken::CMT1, Sjis(u8" note"), 1}, {NL, "", 2}, {0, "", 2}}},
        {"indented comment line", ScriptText(u8"  ＃x\n"), {{ScriptToken::CMT1, "x", 1}, {NL, "", 2}, {0, "", 2}}},
        {"four slashes", "//// a note\r\n", {{ScriptToken::CMT2, " a note", 1}, {NL, "", 2}, {0, "", 2}}},
        {"five slashes keep the fifth", "/////x\n", {{ScriptToken::CMT2, "/x", 1}, {NL, "", 2}, {0, "", 2}}},
        {"two slashes after a command are dropped",
         ".CHR a01 // note\r\n",
         {{ScriptToken::CHR, "", 1}, {ID, "A01", 1}, {NL, "", 2}, {0, "", 2}}},
        {"three slashes are dropped", "/// x\n", {{NL, "", 2}, {0, "", 2}}},
        {"a single slash is a character", "/x\n", {{'/', "", 1}, {ID, "X", 1}, {NL, "", 2}, {0, "", 2}}},
        {"comment at the end of the text stands for its line break",
         "//// end",
         {{ScriptToken::CMT2, " end", 0}, {NL, "", 1}, {0, "", 1}}},
        {"dropped comment at the end", ".DOF // end", {{ScriptToken::DOF, "", 1}, {NL, "", 1}, {0, "", 1}}},
        {"0x81 not followed by 0x94 starts a message",
         ScriptText(u8"、あ\n"),
         {{MSG, Sjis(u8"、あ"), 1}, {NL, "", 2}, {0, "", 2}}},
    });
}

TEST(ScriptLexer, KeywordsWordsAndNumbers) {
    // A dot before a letter starts a command name, matched without regard to case; before a digit
    // or "=" it is simply dropped. Identifiers come out in upper case, so "bg01" becomes "BG01".
    // Digits and words are read as separate runs, which splits "12ab" in two.
    RunCases({
        {"keyword in lower case", ".grp bg01\n", {{ScriptToken::GRP, "", 1}, {ID, "BG01", 1}, {NL, "", 2}, {0, "", 2}}},
        {"four-letter keyword", ".End1 7\n", {{ScriptToken::END1, "", 1}, {ID, "7", 1}, {NL, "", 2}, {0, "", 2}}},
        {"dot and digit is an identifier", ".1\n", {{ID, "1", 1}, {NL, "", 2}, {0, "", 2}}},
        {"dot and other character drops the dot", ".=\n", {{'=', "", 1}, {NL, "", 2}, {0, "", 2}}},
        {"identifier with underscore", "abc_1\n", {{ID, "ABC_1", 1}, {NL, "", 2}, {0, "", 2}}},
        {"digits then letters are two identifiers", "12ab\n", {{ID, "12", 1}, {ID, "AB", 1}, {NL, "", 2}, {0, "", 2}}},
        {"at sign", "@v001\n", {{ScriptToken::VOI2, "", 1}, {ID, "V001", 1}, {NL, "", 2}, {0, "", 2}}},
        {"operators are themselves",
         "a=<>+-\n",
         {{ID, "A", 1}, {'=', "", 1}, {'<', "", 1}, {'>', "", 1}, {'+', "", 1}, {'-', "", 1}, {NL, "", 2}, {0, "", 2}}},
        {"tabs and blanks are skipped",
         "\t .PST\tx \t= 1\n",
         {{ScriptToken::PST, "", 1}, {ID, "X", 1}, {'=', "", 1}, {ID, "1", 1}, {NL, "", 2}, {0, "", 2}}},
    });
}

TEST(ScriptLexer, AllKeywordsMapToTheirTokens) {
    int count = 0;
    // The table ends with an entry whose name is null, and the loop relies on it.
    for (const KeywordEntry* k = KeywordTable; k->name; ++k, ++count) {
        SCOPED_TRACE(k->name);
        // Just the first letter is put in lower case, so each keyword is tried in mixed case,
        // "GRP" as ".gRP".
        std::string text = std::string(".") + cp932::ToLowerAscii(k->name[0]) + (k->name + 1) + "\n";
        auto tokens = LexAll(text);
        ASSERT_GE(tokens.size(), 1u);
        EXPECT_EQ(tokens[0].token, k->token);
        // The way back must agree too: two entries with different names but the same token would
        // fail here.
        EXPECT_STREQ(TokenName(k->token), k->name);
    }
    // This number has to change along with the table when a keyword is added or removed.
    EXPECT_EQ(count, 35);
}

TEST(ScriptLexer, ErrorsNameTheLine) {
    struct Case {
        const char* name;
        std::string text;
        int line;
        const char* message;
    } cases[] = {
        {"unknown command", "\r\n.GRPX a\r\n", 2, "コマンド名が違います。"},
        {"command that is a prefix of none", ".G\n", 1, "コマンド名が違います。"},
        {"overlong message", "\n\n" + Sjis(u8"あ") + std::string(1100, 'x') + "\n", 3,
         "文字列が長すぎます。(1023 バイトまで)"},
        {"overlong joined message",
         "\n" + std::string(Sjis(u8"あいうえおかきくけこ")) + "\n" +
             [] {
                 std::string s;
                 for (int i = 0; i < 60; ++i) s += Sjis(u8"あいうえおかきくけこ") + "\n";
                 return s;
             }(),
         50, "文字列が長すぎます。(1023 バイトまで)"},
        {"overlong comment", "//// " + std::string(1030, 'c') + "\n", 1, "文字列が長すぎます。(1023 バイトまで)"},
        {"overlong identifier", "\n.JMP " + std::string(1024, 'L') + "\n", 2, "文字列が長すぎます。(1023 バイトまで)"},
        {"overlong number", ".IVG " + std::string(1500, '7') + "\n", 1, "文字列が長すぎます。(1023 バイトまで)"},
    };
    // ".GRPX" shows that a known name followed by another letter is not accepted as GRP, and ".G"
    // that the beginning of a name is not enough.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            LexAll(c.text);
            ADD_FAILURE() << "no error";
        } catch (const TextScript::ScriptError2& e) {
            EXPECT_EQ(e.line, c.line);
            EXPECT_STREQ(e.text, c.message);
        }
    }
}

TEST(ScriptLexer, MessageOfExactlyTheBufferSizeFits) {
    // The kana takes 2 bytes, and 2 + 1021 = 1023 is the longest value accepted. The three tokens
    // are the message, NL and the end.
    std::string line = Sjis(u8"あ") + std::string(1021, 'x');  // 1023 bytes
    auto tokens = LexAll(line + "\r\n");
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].value, line);
}
