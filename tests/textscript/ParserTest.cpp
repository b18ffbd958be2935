/*
 * Compiles small script texts and checks the node list, variables and error records they leave
 * behind. Describe flattens a compiled ScriptStateGroup into one string per node, so that whole
 * scripts can be compared at once. Failing scripts go through CompileFailure, and the tests then
 * look both at the ExceptionHandle and at the line written to the debugger. Line numbers follow
 * one rule throughout: they tell how far the text had been read when the node or error was made,
 * not where the command began.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "textscript/ScriptLexer.h"

using namespace script_test;

namespace {

// "TYPE[op] arg arg @line", one per node.
std::vector<std::string> Describe(const ScriptStateGroup& group) {
    std::vector<std::string> out;
    // Starts at First() and follows Next() to the null end, so the closing RETURN node is listed
    // too.
    for (ScriptState* s = group.First(); s; s = s->Next()) {
        std::string d = CommandName(s->type);
        // A node without an operator holds 0 here and prints no brackets, which keeps "PST[-] A 3"
        // apart from "CHR A".
        if (s->op) d += std::string("[") + s->op + "]";
        // ArgText gives null past the last argument, and that alone ends the loop.
        for (int i = 0; s->ArgText(i); ++i) d += std::string(" ") + s->ArgText(i);
        // The number is printed just for PAGE nodes; PageBreaksAreNumberedInOrder checks that the
        // other nodes hold 0.
        if (s->type == ScriptCommand::PAGE) d += " #" + std::to_string(s->page);
        d += " @" + std::to_string(s->line);
        out.push_back(d);
    }
    return out;
}

class ParserTest : public ScriptTest {};

}  // namespace

TEST_F(ParserTest, StatementsBuildTheirNodes) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> nodes;
    } cases[] = {
        {"empty script", "", {"RETURN @1"}},
        {"message", ScriptText(u8"あいう\nえお\n"), {"MESSAGE " + Sjis(u8"あいう\nえお") + " @3", "RETURN @3"}},
        {"PST with minus", ".PST A - 3\r\n", {"PST[-] A 3 @2", "RETURN @2"}},
        {"PJP", ".PJP X > 10 L1\r\n", {"PJP[>] X 10 L1 @2", "RETURN @2"}},
        {"at sign and VOI build the same node", "@v001\r\n.VOI v001\r\n", {"VOI V001 @2", "VOI V001 @3", "RETURN @3"}},
        {"GRP with one and two names", ".GRP a\n.GRP a b\n", {"GRP A @2", "GRP A B @3", "RETURN @3"}},
        {"END forms", ".END\n.END1 3\n.END2\n", {"END @2", "END1 3 @3", "END2 @4", "RETURN @4"}},
        {"SEL", ScriptText(u8".SEL 1 はい\n"), {"SEL 1 " + Sjis(u8"はい") + " @2", "RETURN @2"}},
        {"RMS and CLM",
         ScriptText(u8".RMS あ\n.CLM い\n"),
         {"RMS " + Sjis(u8"あ") + " @2", "CLM " + Sjis(u8"い") + " @3", "RETURN @3"}},
        {"commands without arguments",
         ".S1M\n.S2M\n.DOF\n.TOF\n.SED\n",
         {"S1M @2", "S2M @3", "DOF @4", "TOF @5", "SED @6", "RETURN @6"}},
        {"commands with one name",
         ".CHR a\n.CHL b\n.LGR c\n.WAV d\n.S1A e\n.S1B f\n.S2A g\n.S2B h\n.FLS i\n.JMP j\n.RJP k\n.RSP l\n.SFS m\n"
         ".DGR n\n.DON o\n.IVG p\n.SSL q\n.LAB r\n.RST s\n.RSX t\n",
         {"CHR A @2",  "CHL B @3",  "LGR C @4",  "WAV D @5",  "S1A E @6",  "S1B F @7",  "S2A G @8",
          "S2B H @9",  "FLS I @10", "JMP J @11", "RJP K @12", "RSP L @13", "SFS M @14", "DGR N @15",
          "DON O @16", "IVG P @17", "SSL Q @18", "LAB R @19", "RST S @20", "RSX T @21", "RETURN @21"}},
        {"a node records the line after a command's last line",
         "\n\n.CHR a // note\n",
         {"PAGE #1 @3", "CHR A @4", "RETURN @4"}},
        {"a run of empty and comment lines is one page break",
         ScriptText(u8".DOF\n\n\n\n＃ c\n//// d\n\n.TOF\n"),
         {"DOF @2", "PAGE #1 @8", "TOF @9", "RETURN @9"}},
        {"a page break at the end records the last line", ".DOF\r\n\r\n\r\n", {"DOF @2", "PAGE #1 @4", "RETURN @4"}},
        {"a page break before a message records the message's line",
         ScriptText(u8"\n\nあ\n"),
         {"PAGE #1 @3", "MESSAGE " + Sjis(u8"あ") + " @4", "RETURN @4"}},
        {"comment at the end of the text", ScriptText(u8".DOF\n＃ end"), {"DOF @2", "PAGE #1 @2", "RETURN @2"}},
        {"a number sign comment after two slashes is dropped",
         ScriptText(u8".CHR a // ＃x\n"),
         {"CHR A @2", "RETURN @2"}},
        {"header skipped", WithHeader(".DOF\r\n"), {"DOF @2", "RETURN @2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new group, so page numbers start again at 1.
        ScriptStateGroup group;
        Compile(group, c.text);
        EXPECT_EQ(Describe(group), c.nodes);
    }
}

// The text has three breaks: the empty line after the message, the two empty lines after the
// label, which count once, and the empty line joined with the comment line at the end. Because the
// third break closes the text, the node after it is RETURN, and a fourth page is not found.
TEST_F(ParserTest, PageBreaksAreNumberedInOrder) {
    ScriptStateGroup group;
    Compile(group, ScriptText(u8"あ\n\n.CHR a\n.LAB x\n\n\n.JMP x\n\n＃\n"));
    std::vector<int> pages;
    for (ScriptState* s = group.First(); s; s = s->Next())
        if (s->type == ScriptCommand::PAGE)
            pages.push_back(s->page);
        else
            EXPECT_EQ(s->page, 0);
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(group.Last()->type, ScriptCommand::RETURN);
    EXPECT_EQ(group.FindPage(3)->Next()->type, ScriptCommand::RETURN);
    EXPECT_EQ(group.FindPage(4), nullptr);
}

// PST, PJP, RSP and DON declare the names they use, and PJP does so on both sides of its operator.
// The numerals 7 and 5, the label L and the arguments of RST and JMP create nothing. The second
// PST on a finds the variable already there, so A is listed once, and the table is walked in order
// of declaration.
TEST_F(ParserTest, DeclaringCommandsCreateVariables) {
    ScriptStateGroup group;
    Compile(group, ".PST a = 1\n.PJP B < 7 L\n.PJP 5 = c L\n.RSP d\n.DON e\n.RST f\n.JMP g\n.PST a + 2\n");
    std::vector<std::string> names;
    for (ScriptVariable* v = ScriptVariables.First(); v; v = ScriptVariableTable::Next(v)) {
        names.push_back(v->name);
        EXPECT_EQ(v->value, 0);  // declared, not yet set
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "D", "E"}));
}

TEST_F(ParserTest, SyntaxErrorsReportTheirMessages) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
        int line;
    } cases[] = {
        {"GRP without a name", ".GRP\r\n", "parse error, unexpected NL, expecting IDENTIFIER", 2},
        {"GRP with three names", ".GRP a b c\r\n", "parse error, unexpected IDENTIFIER, expecting NL", 1},
        {"identifier alone", "\r\nabc\r\n", "parse error, unexpected IDENTIFIER", 2},
        {"command on the last line without a line break", ".CHR a", "parse error, unexpected $, expecting NL", 1},
        {"comment after a command", ScriptText(u8".CHR a ＃x\n"), "parse error, unexpected CMT1, expecting NL", 1},
        {"four-slash comment after a command", ".CHR a ////x\n", "parse error, unexpected CMT2, expecting NL", 1},
        {"END with an operator", ".END =\n", "parse error, unexpected '=', expecting IDENTIFIER or NL", 1},
        {"GRP name and operator", ".GRP a +\n", "parse error, unexpected '+', expecting IDENTIFIER or NL", 1},
        {"SEL without id", ".SEL\n", "parse error, unexpected NL, expecting IDENTIFIER", 2},
        {"SEL without message", ".SEL 1 abc\n", "parse error, unexpected IDENTIFIER, expecting MESSAGE", 1},
        {"RMS without message", ".RMS\n", "parse error, unexpected NL, expecting MESSAGE", 2},
        {"CLM with a name", ".CLM x\n", "parse error, unexpected IDENTIFIER, expecting MESSAGE", 1},
        {"PJP without operator", ".PJP a b\n", "parse error, unexpected IDENTIFIER, expecting '=' or '<' or '>'", 1},
        {"PJP with plus", ".PJP a + b c\n", "parse error, unexpected '+', expecting '=' or '<' or '>'", 1},
        {"PJP without operand", ".PJP a =\n", "parse error, unexpected NL, expecting IDENTIFIER", 2},
        {"PJP without label", ".PJP a = 1\n", "parse error, unexpected NL, expecting IDENTIFIER", 2},
        {"PJP with extra word", ".PJP a = 1 l m\n", "parse error, unexpected IDENTIFIER, expecting NL", 1},
        {"PST with less", ".PST a < 1\n", "parse error, unexpected '<', expecting '=' or '+' or '-'", 1},
        {"PST without value", ".PST a =\n", "parse error, unexpected NL, expecting IDENTIFIER", 2},
        {"at sign alone", "@\n", "parse error, unexpected NL, expecting IDENTIFIER", 2},
        {"command without arguments given one", ".DOF x\n", "parse error, unexpected IDENTIFIER, expecting NL", 1},
        {"LAB without name", "\n\n.LAB\n", "parse error, unexpected NL, expecting IDENTIFIER", 4},
        {"undefined character", "#1\n", "parse error, unexpected $undefined.", 1},
        {"operator at the start", "=\n", "parse error, unexpected '='", 1},
        {"half-width katakana starts no message", "\xB1\n", "parse error, unexpected $undefined.", 1},
        {"lone dot", ".\n", "parse error, unexpected $undefined.", 2},
        {"RST with two letters", ".RST AB\n", "変数名は１文字にして下さい", 2},
        {"RSX with two letters", "\n.RSX ab\n", "変数名は１文字にして下さい", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded debugger output belongs to the fixture and outlives a case; without
        // clearing it, All() would also return the lines of earlier cases.
        debug.lines.clear();
        ScriptStateGroup group;
        ExceptionHandle e = CompileFailure(group, c.text);
        EXPECT_STREQ(e.Message, c.message);
        EXPECT_EQ(e.Line, c.line);
        EXPECT_STREQ(e.Source, "test.txt");
        // Script errors carry type 0; the quit error in OtherErrorsPassThrough carries 1.
        EXPECT_EQ(e.Type, 0);
        // The debugger line carries -1 in place of the line.
        EXPECT_EQ(debug.All(), std::string("test.txt(-1): ") + c.message + "\n");
    }
}

TEST_F(ParserTest, EachKeywordExpectsItsOwnArguments) {
    // What each command accepts right after its keyword, shown by the
    // message for a token that none of them accepts there.
    struct Case {
        std::vector<const char*> keywords;
        const char* expecting;
    } cases[] = {
        {{"SEL", "GRP", "CHR", "CHL", "LGR", "WAV", "VOI", "JMP", "RJP", "PJP", "PST", "RSP", "RST",
          "RSX", "SFS", "DON", "IVG", "SSL", "DGR", "LAB", "FLS", "S1A", "S1B", "S2A", "S2B"},
         "IDENTIFIER"},
        {{"END", "END1", "END2"}, "IDENTIFIER or NL"},
        {{"RMS", "CLM"}, "MESSAGE"},
        {{"S1M", "S2M", "DOF", "TOF", "SED"}, "NL"},
    };
    size_t total = 0;
    for (const Case& c : cases) {
        for (const char* keyword : c.keywords) {
            SCOPED_TRACE(keyword);
            ++total;
            ScriptStateGroup group;
            ExceptionHandle e = CompileFailure(group, std::string("\r\n.") + keyword + " =\r\n");
            EXPECT_EQ(std::string(e.Message), std::string("parse error, unexpected '=', expecting ") + c.expecting);
            EXPECT_EQ(e.Line, 2);
        }
    }
    // 25 + 3 + 2 + 5 keywords; the sum catches one dropped from the table by accident.
    EXPECT_EQ(total, 35u);
}

TEST_F(ParserTest, LexerErrorsAreCompileErrors) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
        int line;
    } cases[] = {
        {"unknown command", "\r\n.DOF\r\n.GRPX a\r\n", "コマンド名が違います。", 3},
        {"overlong message", "\n" + Sjis(u8"あ") + std::string(2000, 'x') + "\n",
         "文字列が長すぎます。(1023 バイトまで)", 2},
        {"overlong label", ".LAB " + std::string(3000, 'x') + "\n", "文字列が長すぎます。(1023 バイトまで)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        debug.lines.clear();
        ScriptStateGroup group;
        ExceptionHandle e = CompileFailure(group, c.text);
        EXPECT_STREQ(e.Message, c.message);
        EXPECT_EQ(e.Line, c.line);
        EXPECT_STREQ(e.Source, "test.txt");
        EXPECT_EQ(debug.All(), "test.txt(" + std::to_string(c.line) + "): Compile Error: " + c.message + "\n");
        EXPECT_EQ(group.lastErrorText.line, c.line);
        EXPECT_STREQ(group.lastErrorText.text, c.message);
    }
}

// Each character takes two bytes, so the name is 100 bytes long. The 78 bytes that remain are 39
// whole characters, and both the group and the error must show the same shortened name.
TEST_F(ParserTest, LongScriptNameIsCutAtACharacterBoundary) {
    std::string name;
    for (int i = 0; i < 50; ++i) name += Sjis(u8"あ");
    ScriptStateGroup group;
    ExactText exact(".X\n");
    try {
        // Compiled directly, because the test has to pass its own script name.
        group.Compile(exact.view(), name.c_str());
        FAIL();
    } catch (const ExceptionHandle& e) {
        EXPECT_EQ(std::string(group.FileName()), name.substr(0, 78));
        EXPECT_EQ(std::string(e.Source), name.substr(0, 78));
    }
}

TEST_F(ParserTest, NodesHoldLinesBeyondSixteenBits) {
    std::string text(70000, '\n');
    text += ".CHR a\n";
    ScriptStateGroup group;
    Compile(group, text);
    // First() is the one page break made from all the empty lines; the CHR node follows it.
    EXPECT_EQ(group.First()->Next()->line, 70002);
}
