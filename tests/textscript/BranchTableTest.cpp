/*
 * Feeds small branch tables to ScriptStateGroup::ReadBranchTable and checks both the parsed
 * records and the label that a key leads to. A table is twenty default lines followed by rule
 * blocks, and Table() supplies the default lines so that a test spells out just its rules.
 * SelectBranch tries the rules with the given key in file order and takes the first whose
 * conditions hold; failing that, it uses the default line the key counts to. To pick a branch, a
 * test reads the table, compiles a script with the labels, sets the variables and then asks. The
 * last tests reach the same code through a running .IVG command.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "textscript/BranchTable.h"

using namespace script_test;

namespace {

// Twenty default lines D00 ... D19 with a note each, then the rule blocks.
std::string Table(std::string_view rules) {
    std::string text;
    // The blanks, the lower-case name, the tab and the comment are there for the reader to deal
    // with: "  d00\tnote 0 // c" has to come out as label "D00" and rest "note 0 ".
    for (int i = 0; i < 20; ++i)
        text +=
            "  d" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\tnote " + std::to_string(i) + " // c\r\n";
    return text + std::string(rules);
}

// A script with a page break and label for every name, each label followed
// by a CHR command that names it.
std::string Labels(const std::vector<std::string>& names) {
    // The label and its .CHR carry the same name, which lets Pick read that name from the state
    // after the one it is given.
    std::string s = ".DOF\n";
    for (const std::string& n : names) s += "\n.LAB " + n + "\n.CHR " + n + "\n";
    return s;
}

// GoogleTest builds a new fixture object for each test, so group starts without a table. Tests
// that loop over several tables make a ScriptStateGroup per case for the same reason.
class BranchTableTest : public ScriptTest {
protected:
    void Read(std::string_view text) {
        ExactText exact(text);
        group.ReadBranchTable(exact.view(), "iv.txt");
    }
    ExceptionHandle ReadFailure(std::string_view text) {
        ExactText exact(text);
        try {
            group.ReadBranchTable(exact.view(), "iv.txt");
        } catch (const ExceptionHandle& e) {
            return e;
        }
        ADD_FAILURE() << "read without error";
        return ExceptionHandle();
    }
    // The label that SelectBranch picks for key.
    std::string Pick(int key) {
        // The result is a state of the compiled script, so Compile must have run on group first. A
        // null result becomes an empty string, which shows up as a plain mismatch instead of a
        // crash.
        ScriptState* page = group.SelectBranch(key);
        return page ? page->Next()->ArgText(0) : "";
    }

    ScriptStateGroup group;
};

}  // namespace

TEST_F(BranchTableTest, DefaultLines) {
    // The header in front must not be counted as a default line: the first record is still D00 and
    // the count stays 20.
    Read(WithHeader(Table("")));
    ASSERT_EQ(group.branchDefaults.count, 20);
    auto* first = static_cast<BranchDefault*>(group.branchDefaults.At(0));
    EXPECT_EQ(first->label, "D00");
    EXPECT_EQ(first->rest, "note 0 ");  // the comment is removed
    EXPECT_EQ(group.branchRules.count, 0);
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) names.push_back((i < 10 ? "D0" : "D") + std::to_string(i));
    Compile(group, Labels(names));
    // A negative key counts back from the end of the default lines: -1 becomes 20 - 1 = 19 and
    // gives D19, -20 becomes 0 and gives D00.
    struct Case {
        int key;
        const char* label;
    } cases[] = {{0, "D00"}, {5, "D05"}, {19, "D19"}, {-1, "D19"}, {-20, "D00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Pick(c.key), c.label);
    }
    // Keys beyond the default lines on either side have none.
    for (int key : {20, -21, INT32_MIN}) {
        SCOPED_TRACE(key);
        // 20 is one past the last index, 19, and -21 would become -1. INT32_MIN tries the far end
        // of the int range.
        try {
            group.SelectBranch(key);
            ADD_FAILURE() << "no error";
        } catch (const TextScript::ScriptError2& e) {
            // The message quotes the key as it was passed, not the index worked out from it.
            // Called directly, SelectBranch throws ScriptError2; during a run the same text
            // arrives as an ExceptionHandle with a line and a source.
            EXPECT_EQ(std::string(e.text), "分岐の番号が範囲を超えています。[" + std::to_string(key) + "]");
        }
    }
}

TEST_F(BranchTableTest, RulesAreTriedInFileOrder) {
    // Blank lines and comment lines do not end a block, so "b <> 0" still belongs to the first #1
    // rule. Text after the number in "#1 rest of the line" is ignored, and a second #1 block is a
    // rule of its own, tried when the first one fails.
    Read(
        Table("#1\r\n  first\r\n a >= 3\r\n\r\n// a comment line\r\n b <> 0 // note\r\n"
              "#1 rest of the line\r\nsecond\r\n"
              "\r\n#2\r\nalways // no conditions\r\n"
              "#3\r\nthird\r\nA == 3\r\nB << 2\r\nc <= 0\r\nNOBODY == 0\r\n3 >> B\r\n"
              "#4\r\nfourth\r\nA<>3\r\n"
              "#5\r\nfifth\r\nA>=3\r\n"));
    ASSERT_EQ(group.branchRules.count, 6);
    auto* rule = static_cast<BranchRule*>(group.branchRules.At(0));
    EXPECT_EQ(rule->key, 1);
    EXPECT_EQ(rule->label, "FIRST");
    ASSERT_EQ(rule->conditionCount, 2);
    EXPECT_EQ(rule->conditions[0].left, "A");
    // A two-character operator is kept as a single character: ">=" as ']' and "<>" as '!'.
    EXPECT_EQ(rule->conditions[0].op, ']');
    EXPECT_EQ(rule->conditions[0].right, "3");
    EXPECT_EQ(rule->conditions[1].op, '!');

    Compile(group, Labels({"FIRST", "SECOND", "ALWAYS", "THIRD", "FOURTH", "FIFTH", "D01", "D03", "D04", "D05"}));
    // C and NOBODY are set nowhere in this test and count as 0, so their conditions hold. With A =
    // 3 and B = 1, "B << 2" and "3 >> B" hold too and key 3 gives THIRD. With B = 2, "B << 2"
    // fails, no other rule has key 3, and the default D03 is taken.
    struct Case {
        const char* name;
        int a, b;
        int key;
        const char* label;
    } cases[] = {
        {"first holds", 3, 1, 1, "FIRST"},
        {"first fails on its second condition", 3, 0, 1, "SECOND"},
        {"first fails on its first condition", 2, 1, 1, "SECOND"},
        {"a rule without conditions holds", 0, 0, 2, "ALWAYS"},
        {"all of five conditions hold", 3, 1, 3, "THIRD"},
        {"one of five fails: the default", 3, 2, 3, "D03"},
        {"A <> 3 fails with A at 3", 3, 0, 4, "D04"},
        {"A <> 3 holds with A at 4", 4, 0, 4, "FOURTH"},
        {"A >= 3 holds with A at 3", 3, 0, 5, "FIFTH"},
        {"A >= 3 fails with A at 2", 2, 0, 5, "D05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptVariables.SetNumber("A", c.a);
        ScriptVariables.SetNumber("B", c.b);
        EXPECT_EQ(Pick(c.key), c.label);
    }
}

TEST_F(BranchTableTest, Operators) {
    // The condition on line 23 of the table, with A = 1, 2, 3 in turn.
    const std::string kEqualNotDoubled = "iv.txt(23): 「=」の次が「=」ではありません。「==」として読みます。\n";
    const std::string kNoOperator = "iv.txt(23): 比較の記号が違います。この条件は成り立ちません。\n";
    // The character after '<' or '>' is used up as the operator's second, just as after '='. So "A
    // > 2" loses the blank and keeps the operand "2", while "A>2" loses the 2 and is left with an
    // empty operand.
    struct Case {
        const char* condition;
        // Zero stands for no recognised operator. Such a condition still counts in conditionCount,
        // so it blocks its rule instead of being skipped.
        char stored;
        const char* right;
        bool holdsAt1, holdsAt2, holdsAt3;
        // For "" a temporary std::string is bound here. It lives as long as the array because the
        // aggregate is initialised with braces; a constructor taking the reference would not
        // extend its life.
        const std::string& debugLine;
    } cases[] = {
        {"A == 2", '=', "2", false, true, false, ""},
        {"A >> 2", '>', "2", false, false, true, ""},
        {"A >= 2", ']', "2", false, true, true, ""},
        {"A << 2", '<', "2", true, false, false, ""},
        {"A <= 2", '[', "2", true, true, false, ""},
        {"A <> 2", '!', "2", true, false, true, ""},
        {"A<=2", '[', "2", true, true, false, ""},
        // After "=" the next character is the operator's second, whatever it is.
        {"A =< 2", '=', "2", false, true, false, kEqualNotDoubled},
        {"A => 2", '=', "2", false, true, false, kEqualNotDoubled},
        {"A = 2", '=', "2", false, true, false, kEqualNotDoubled},
        {"A=2", '=', "", false, false, false, kEqualNotDoubled},      // A against an empty operand, 0
        {"A =＝ 2", '=', "2", false, true, false, kEqualNotDoubled},  // a two-byte second character
        // Anything else leaves the condition without an operator: it never holds.
        {"A > 2", 0, "2", false, false, false, kNoOperator},
        {"A < 2", 0, "2", false, false, false, kNoOperator},
        {"A>2", 0, "", false, false, false, kNoOperator},
        {"A >< 2", 0, "2", false, false, false, kNoOperator},
        {"A != 2", 0, "", false, false, false, kNoOperator},
        {"A 2", 0, "", false, false, false, kNoOperator},
        {"A", 0, "", false, false, false, kNoOperator},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        // The debug output belongs to the fixture and would otherwise still hold the messages of
        // earlier cases.
        debug.lines.clear();
        ScriptStateGroup g;
        ExactText exact(Table("#0\r\nyes\r\n" + std::string(c.condition) + "\r\n"));
        g.ReadBranchTable(exact.view(), "iv.txt");
        ASSERT_EQ(g.branchRules.count, 1);
        auto* rule = static_cast<BranchRule*>(g.branchRules.At(0));
        ASSERT_EQ(rule->conditionCount, 1);
        EXPECT_EQ(rule->conditions[0].left, "A");
        EXPECT_EQ(rule->conditions[0].op, c.stored);
        EXPECT_EQ(rule->conditions[0].right, c.right);
        const bool expected[3] = {c.holdsAt1, c.holdsAt2, c.holdsAt3};
        for (int a = 1; a <= 3; ++a) {
            // The condition is parsed once and looks A up at each call of Holds(), so its answer
            // follows the variable.
            ScriptVariables.SetNumber("A", a);
            EXPECT_EQ(rule->conditions[0].Holds(), expected[a - 1]) << "A = " << a;
        }
        // Compared after three calls of Holds(): the message is written once, by the reading, and
        // evaluation adds nothing.
        EXPECT_EQ(debug.All(), c.debugLine);
    }
}

// Conditions that look wrong still load with the meaning the reader gives
// them; only the block structure and the table's limits are format errors.
TEST_F(BranchTableTest, OddConditionsLoad) {
    struct Case {
        const char* name;
        std::string rules;
        const char* left;
        const char* right;
        char op;
    } cases[] = {
        {"operand that begins with a digit", "#0\r\nL\r\nA == 12B\r\n", "A", "12B", '='},
        {"left operand that begins with a digit", "#0\r\nL\r\n3X == 1\r\n", "3X", "1", '='},
        {"empty right operand", "#0\r\nL\r\nA == // none\r\n", "A", "", '='},
        {"empty right operand at the end", "#0\r\nL\r\nA ==", "A", "", '='},
        {"empty left operand", "#0\r\nL\r\n== 1\r\n", "", "1", '='},
        // The label line is missing: the reader takes the next line for it.
        {"block without label", "#0\r\n#1\r\nL\r\n", "L", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptStateGroup g;
        ExactText exact(Table(c.rules));
        g.ReadBranchTable(exact.view(), "iv.txt");
        // In the last case "#1" is taken as the label of block #0, which leaves "L" as a condition
        // without an operator. Hence one rule with one condition, not two rules.
        ASSERT_EQ(g.branchRules.count, 1);
        auto* rule = static_cast<BranchRule*>(g.branchRules.At(0));
        ASSERT_EQ(rule->conditionCount, 1);
        EXPECT_EQ(rule->conditions[0].left, c.left);
        EXPECT_EQ(rule->conditions[0].right, c.right);
        EXPECT_EQ(rule->conditions[0].op, c.op);
    }
    // A number operand is read digit by digit, whatever follows: 12B is 12 * 10 + ('B' - '0').
    ExactText exact(Table("#0\r\nL\r\nA == 12B\r\n"));
    group.ReadBranchTable(exact.view(), "iv.txt");
    // In ASCII 'B' is 66 and '0' is 48, so the operand is worth 120 + 18 = 138.
    ScriptVariables.SetNumber("A", 138);
    EXPECT_TRUE(static_cast<BranchRule*>(group.branchRules.At(0))->conditions[0].Holds());
}

TEST_F(BranchTableTest, FormatErrorsNameTheLine) {
    std::string nine;
    for (int i = 0; i < 9; ++i) nine += "A == " + std::to_string(i) + "\r\n";
    struct Case {
        const char* name;
        std::string text;
        int line;
        const char* message;
    } cases[] = {
        {"block without #", Table("\r\nlabel\r\n"), 22, "書式が違います"},
        {"nine conditions", Table("#0\r\nL\r\n" + nine), 31, "書式が違います"},
        {"fewer than 20 default lines", "a\r\nb\r\n", 3, "書式が違います"},
        {"overlong rest of a default line", std::string(2000, 'x'), 1, "文字列が長すぎます。(1023 バイトまで)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        debug.lines.clear();
        ScriptStateGroup g;
        ExactText exact(c.text);
        try {
            g.ReadBranchTable(exact.view(), "iv.txt");
            ADD_FAILURE() << "read without error";
        } catch (const ExceptionHandle& e) {
            EXPECT_STREQ(e.Message, c.message);
            EXPECT_EQ(e.Line, c.line);
            EXPECT_STREQ(e.Source, "iv.txt");
            // One error shows in three places, the exception, the debug output and lastErrorText,
            // and they have to agree on the message.
            EXPECT_EQ(debug.All(), "iv.txt(" + std::to_string(c.line) + "): Compile Error: " + c.message + "\n");
            EXPECT_STREQ(g.lastErrorText.text, c.message);
        }
    }
}

TEST_F(BranchTableTest, ReadingAgainReplacesTheTable) {
    Read(Table("#1\r\nA\r\n"));
    // If the second reading added to the first, there would be 40 default lines and 3 rules.
    Read(Table("#2\r\nB\r\n#3\r\nC\r\n"));
    EXPECT_EQ(group.branchDefaults.count, 20);
    EXPECT_EQ(group.branchRules.count, 2);
}

TEST_F(BranchTableTest, EightConditionsFit) {
    std::string eight;
    // Eight is the most a rule can hold; FormatErrorsNameTheLine covers the ninth.
    for (int i = 0; i < 8; ++i) eight += "A >= " + std::to_string(i) + "\r\n";
    Read(Table("#0\r\nL\r\n" + eight));
    EXPECT_EQ(static_cast<BranchRule*>(group.branchRules.At(0))->conditionCount, 8);
}

TEST_F(BranchTableTest, IvgJumpsAndItsErrorsNameTheNode) {
    RecordingGroup run;
    ExactText exact(Table("#7\r\nrule7\r\nSCORE >= 10\r\nHIDDEN == 0\r\n"));
    run.ReadBranchTable(exact.view(), "iv.txt");
    // SCORE is exactly 10 and HIDDEN, not set by the script, counts as 0, so rule 7 holds. The
    // jump passes over ".CHR no", which is why the trace has no CHR entry. After the label k
    // becomes 99 and the second .IVG fails.
    Compile(run, ".PST score = 10\n.PST k = 7\n.IVG k\n.CHR no\n\n.LAB rule7\n.PST k = 99\n.IVG k\n");
    // Names used only in the table are declared when the run begins.
    EXPECT_EQ(ScriptVariables.Find(ScriptVariable::kNumber, "HIDDEN"), nullptr);
    try {
        run.Run(-1);
        FAIL() << "no error";
    } catch (const ExceptionHandle& e) {
        // Key 99 has neither a rule nor a default line.
        EXPECT_STREQ(e.Message, "分岐の番号が範囲を超えています。[99]");
        EXPECT_EQ(e.Line, 9);
        EXPECT_STREQ(e.Source, "test.txt");
    }
    EXPECT_NE(ScriptVariables.Find(ScriptVariable::kNumber, "HIDDEN"), nullptr);
    // The failing command is the last entry, so a command is recorded before its failure ends the
    // run.
    EXPECT_EQ(run.Trace(),
              (std::vector<std::string>{"PST SCORE 10", "PST K 7", "IVG K", "LAB RULE7", "PST K 99", "IVG K"}));
}

TEST_F(BranchTableTest, MissingLabelIsARuntimeErrorOfTheNode) {
    RecordingGroup run;
    ExactText exact(Table(""));
    run.ReadBranchTable(exact.view(), "iv.txt");
    Compile(run, "\n.IVG 3\n");
    try {
        run.Run(-1);
        FAIL() << "no error";
    } catch (const ExceptionHandle& e) {
        EXPECT_STREQ(e.Message, "ラベルが見つかりません。[D03]");
        EXPECT_EQ(e.Line, 3);
        EXPECT_STREQ(e.Source, "test.txt");
    }
}
