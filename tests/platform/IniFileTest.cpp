/*
 * Checks how IniFile parses, looks up, changes and saves INI text. Parse or Load fills the object,
 * Get and Has read it, Set edits the lines, and Text or Save gives the result back. Much of the
 * work is on exact bytes: blanks, quotes, zero bytes, two-byte characters and line ends must come
 * through a round trip as the tables state. The save tests use a temporary directory and count on
 * the new contents going to a side file that is then renamed over the old one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "host/IniFile.h"
#include "support/TestText.h"

using host::IniFile;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(IniFile, FindsSectionsAndKeysWithoutRegardToCaseOrBlanks) {
    IniFile ini;
    // The wrong Key stands in an earlier section and a second Key follows the right one, so the
    // lookup must respect the section and take the first match in it.
    ini.Parse(
        "; comment\r\n[Other]\r\nKey=wrong\r\n [ orvella ] \r\n  key  =  value with blanks  \r\nQuoted=\"  q  \"\r\n"
        "Empty=\r\nKey=second\r\n");
    EXPECT_EQ(ini.Get("ORVELLA", "KEY", "d"), "value with blanks");
    EXPECT_EQ(ini.Get("ORVELLA", "quoted", "d"), "  q  ");
    EXPECT_EQ(ini.Get("ORVELLA", "Empty", "d"), "");
    EXPECT_TRUE(ini.Has("ORVELLA", "Empty"));
    // The default is trimmed like a stored value, so " dflt " comes back as "dflt".
    EXPECT_EQ(ini.Get("ORVELLA", "Missing", " dflt "), "dflt");
    EXPECT_EQ(ini.Get("Nowhere", "Key", "dflt"), "dflt");
    EXPECT_FALSE(ini.Has("Other", "Missing"));
}

// A zero byte ends a value, which is then trimmed and unquoted as any other.
TEST(IniFile, ValuesEndAtAZeroByte) {
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes in the strings; a plain literal would end at the first
    // one. In the last case the closing quote lies behind the zero byte, so the opening quote has
    // no partner and stays in the value.
    const struct {
        std::string line;
        std::string value;
    } cases[] = {
        {"K=ab\0cd"s, "ab"},      {"K=\0\0\x0f"s, ""},       {"K= ab \0 cd"s, "ab"},
        {"K=\"a b\"\0x"s, "a b"}, {"K=\"a b\0\""s, "\"a b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        IniFile ini;
        ini.Parse("[S]\n" + c.line + "\n");
        EXPECT_EQ(ini.Get("S", "K", "fallback"), c.value);
    }
}

TEST(IniFile, CutsValuesToTheBufferAtACharacterBoundary) {
    IniFile ini;
    // The literal is split because a hex escape takes in as many hex digits as follow, and the c
    // and d would be read as part of \xa0. The size given to Get counts the ending zero: 4 leaves
    // room for three bytes, 5 for all four bytes of "ab" and the character, and 1 for none.
    ini.Parse(std::string("[S]\nK=ab") + "\x82\xa0" + "cd\n");
    EXPECT_EQ(ini.Get("S", "K", "", 4), "ab");  // the two-byte character would not fit whole
    EXPECT_EQ(ini.Get("S", "K", "", 5), std::string("ab\x82\xa0"));
    EXPECT_EQ(ini.Get("S", "K", "", 1), "");
}

TEST(IniFile, SetReplacesInPlaceAndAddsAtTheEndOfTheSection) {
    IniFile ini;
    ini.Parse("[A]\nx=1\n\n[B]\ny=2\n");
    // A replaced line takes the caller's spelling of the key, so x=1 becomes X=10. The new key z
    // goes before the blank line that closes section A, and the unknown section C is added at the
    // end of the text with the line ends already in use.
    ini.Set("a", "X", "10");
    ini.Set("A", "z", "3");
    ini.Set("C", "w", "4");
    EXPECT_EQ(ini.Text(), "[A]\nX=10\nz=3\n\n[B]\ny=2\n[C]\nw=4\n");
}

// Every value set reads back as it was: those that Get would trim or unquote
// are written inside quotes, the others as they are.
TEST(IniFile, SetValuesReadBackAsTheyWere) {
    // Quotes are added when Get would otherwise change the value: blanks at either end, or a
    // matching pair of single or double quotes around it. A lone or unmatched quote is written as
    // it is, since Get strips pairs.
    const struct {
        std::string value;
        std::string line;
    } cases[] = {
        {"plain", "K=plain"},
        {"inner blanks", "K=inner blanks"},
        {" IPAGothic", "K=\" IPAGothic\""},
        {"trailing\t", "K=\"trailing\t\""},
        {"\"quoted\"", "K=\"\"quoted\"\""},
        {"'single'", "K=\"'single'\""},
        {"\"open", "K=\"open"},
        {"a\"b\"", "K=a\"b\""},
        {"\"", "K=\""},
        {"  ", "K=\"  \""},
        {"", "K="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        IniFile ini;
        ini.Parse("[S]\n");
        ini.Set("S", "K", c.value);
        EXPECT_EQ(ini.Text(), "[S]\n" + c.line + "\n");
        IniFile again;
        again.Parse(ini.Text());
        EXPECT_EQ(again.Get("S", "K", "fallback"), c.value);
    }
}

TEST(IniFile, NewFilesUseCrLf) {
    IniFile ini;
    // Nothing was parsed, so there is no line end to follow and CR LF is used.
    ini.Set("ORVELLA", "A", "1");
    EXPECT_EQ(ini.Text(), "[ORVELLA]\r\nA=1\r\n");
}

TEST(IniFile, SaveReplacesTheFileWhole) {
    TempDir dir;
    std::string path = dir.File("orvella.ini");
    WriteFile(path, "[ORVELLA]\r\nA=1\r\n");
    IniFile ini;
    ASSERT_TRUE(ini.Load(path));
    ini.Set("ORVELLA", "A", "2");
    ASSERT_TRUE(ini.Save(path));
    EXPECT_EQ(ReadFile(path), "[ORVELLA]\r\nA=2\r\n");
    struct stat st;
    // The side file is named after the target with ".tmp" and the process id. A stat that fails
    // shows it is gone after the rename.
    EXPECT_NE(stat((path + ".tmp" + std::to_string(getpid())).c_str(), &st), 0) << "no temporary file stays";
}

TEST(IniFile, AFailedWriteLeavesTheOldFile) {
    TempDir dir;
    std::string path = dir.File("orvella.ini");
    WriteFile(path, "[ORVELLA]\r\nA=1\r\n");
    // A directory where the temporary file must go makes the write fail before the rename.
    ASSERT_EQ(mkdir((path + ".tmp" + std::to_string(getpid())).c_str(), 0755), 0);
    IniFile ini;
    ini.Set("ORVELLA", "A", "2");
    std::string error;
    EXPECT_FALSE(ini.Save(path, &error));
    // The error text must name the file that could not be written.
    EXPECT_NE(error.find("orvella.ini"), std::string::npos);
    EXPECT_EQ(ReadFile(path), "[ORVELLA]\r\nA=1\r\n");
}

TEST(IniFile, MissingFileLoadsEmpty) {
    TempDir dir;
    IniFile ini;
    // Load reports the missing file by returning false, yet the object stays usable and answers
    // with defaults.
    EXPECT_FALSE(ini.Load(dir.File("none.ini")));
    EXPECT_EQ(ini.Get("ORVELLA", "A", "x"), "x");
}
