/*
 * Checks script variables through the live table, its snapshot and the parsing of decimal texts.
 * Each test starts from empty tables, because the fixture clears both before and after it. The
 * helper walks a table from its first item into "name=value" strings, so one comparison covers
 * names, values and order together.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ScriptTestSupport.h"

using namespace script_test;

namespace {

class VariableTest : public ScriptTest {};

std::vector<std::string> Names(const ScriptVariableTable& table) {
    std::vector<std::string> out;
    for (ScriptVariable* v = table.First(); v; v = ScriptVariableTable::Next(v))
        out.push_back(v->name + "=" + std::to_string(v->value));
    return out;
}

}  // namespace

TEST_F(VariableTest, FindAndSetIgnoreAsciiCase) {
    ScriptVariable* flag = ScriptVariables.SetNumber("flag", 3);
    EXPECT_EQ(ScriptVariables.Find(ScriptVariable::kNumber, "FLAG"), flag);
    // Setting an existing name in another case must update the same item, so pointers held to it
    // stay valid and the count stays 1.
    EXPECT_EQ(ScriptVariables.SetNumber("Flag", 4), flag);
    EXPECT_EQ(flag->value, 4);
    EXPECT_EQ(flag->name, "flag");  // kept as first written
    // The kind is part of the lookup: the same name under kind 1 is not found.
    EXPECT_EQ(ScriptVariables.Find(1, "FLAG"), nullptr);
    EXPECT_EQ(ScriptVariables.count, 1);
}

TEST_F(VariableTest, SecondBytesOfTwoByteNamesAreNotFolded) {
    // "ア" is 0x83 0x41: its second byte is 'A' and must not match 'a'.
    std::string upper = Sjis(u8"ア");
    std::string lower = upper;
    // Gives 0x83 0x61, which folding byte by byte would take for the same name.
    lower[1] = 'a';
    ScriptVariables.SetNumber(upper, 1);
    EXPECT_EQ(ScriptVariables.Find(ScriptVariable::kNumber, lower), nullptr);
    EXPECT_NE(ScriptVariables.Find(ScriptVariable::kNumber, upper), nullptr);
}

// The fallback is used only for a name that does not exist. A decimal text gives its own value
// even when that is 0, and "a" reaches the variable "A".
TEST_F(VariableTest, GetVariableValueAndParseDecimal) {
    ScriptVariables.SetNumber("A", 42);
    struct Case {
        const char* text;
        int32_t fallback;
        int32_t expected;
    } cases[] = {
        {"12", 5, 12},
        {"0", 5, 0},
        {"NOBODY", 5, 5},
        {"a", 5, 42},
        {"2147483647", 0, INT32_MAX},
        {"2147483648", 0, INT32_MIN},  // wraps like a 32-bit integer
        {"4294967297", 0, 1},
        {"99999999999999999999", 0, static_cast<int32_t>(1661992959u)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GetVariableValue(c.text, c.fallback), c.expected);
    }
    // The empty text parses to 0 yet does not count as decimal, so the two functions must be
    // tested apart.
    EXPECT_EQ(ParseDecimal(""), 0);
    EXPECT_TRUE(IsDecimal("0123"));
    EXPECT_FALSE(IsDecimal("12A"));
    EXPECT_FALSE(IsDecimal(""));
}

// A name that starts with a digit creates nothing, and a new variable starts at 0.
TEST_F(VariableTest, DeclareVariable) {
    DeclareVariable("7UP");
    EXPECT_EQ(ScriptVariables.count, 0);
    ScriptVariables.SetNumber("X", 9);
    DeclareVariable("x");  // exists already: unchanged
    DeclareVariable("Y");
    EXPECT_EQ(Names(ScriptVariables), (std::vector<std::string>{"X=9", "Y=0"}));
}

// The order is that of creation, not of the alphabet: C, A, B. Changing A to 100 or adding D
// afterwards must not reach the copy until the next snapshot.
TEST_F(VariableTest, SnapshotIsACopyInLiveOrder) {
    ScriptVariables.SetNumber("C", 1);
    ScriptVariables.SetNumber("A", 2);
    ScriptVariables.SetNumber("B", 3);
    SnapshotVariables();
    ScriptVariables.SetNumber("A", 100);
    ScriptVariables.SetNumber("D", 4);
    EXPECT_EQ(Names(VariableSnapshot), (std::vector<std::string>{"C=1", "A=2", "B=3"}));
    SnapshotVariables();  // replaces the old copy whole
    EXPECT_EQ(Names(VariableSnapshot), (std::vector<std::string>{"C=1", "A=100", "B=3", "D=4"}));
    ScriptVariables.SetNumber("A", 7);
    RestoreVariableSnapshot();
    EXPECT_EQ(Names(ScriptVariables), (std::vector<std::string>{"C=1", "A=100", "B=3", "D=4"}));
    ClearVariableSnapshot();
    EXPECT_EQ(VariableSnapshot.count, 0);
}

// Lookup by name must stay in step with the list however items come and go.
TEST_F(VariableTest, IndexFollowsClearsDeletesAndDirectInserts) {
    for (int i = 0; i < 1000; ++i) ScriptVariables.SetNumber("V" + std::to_string(i), i);
    EXPECT_EQ(GetVariableValue("v999", -1), 999);
    // Deleting an item must also unlink it: the count falls from 1000 to 999 and the name is no
    // longer found.
    delete ScriptVariables.Find(ScriptVariable::kNumber, "V500");
    EXPECT_EQ(GetVariableValue("V500", -1), -1);
    EXPECT_EQ(ScriptVariables.count, 999);
    // A variable linked in through the list itself is found too.
    ScriptVariables.Insert(nullptr, new ScriptVariable(ScriptVariable::kNumber, "DIRECT", 5));
    EXPECT_EQ(GetVariableValue("direct", -1), 5);
    ScriptVariables.Clear();
    // An index entry left behind by the clear would still find V1 here.
    EXPECT_EQ(GetVariableValue("V1", -1), -1);
    EXPECT_EQ(ScriptVariables.count, 0);
}
