/*
 * Checks how entries are looked up in a directory opened as an archive, and that a script loaded
 * from there compiles. The fixture writes a start script and a file in a subfolder, then opens the
 * directory; every test reads through that one source.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ScriptTestSupport.h"
#include "foundation/Archive.h"
#include "textscript/LocateResource.h"

using namespace script_test;

namespace {

class ResourceTest : public ScriptTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the archive lives entirely
        // inside its lifetime.
        ScriptTest::SetUp();
        std::filesystem::create_directories(dir.File("sub"));
        testing_support::WriteFile(dir.File("_start.txt"), ScriptText(u8".CHR a\nあ\n\n.LAB end\n"));
        testing_support::WriteFile(dir.File("sub/x.txt"), "x");
        source = OpenDirectoryArchive(dir.path().c_str());
    }
    void TearDown() override {
        CloseArchive(source);
        ScriptTest::TearDown();
    }

    testing_support::TempDir dir;
    Archive* source = nullptr;
};

}  // namespace

TEST_F(ResourceTest, LocateResourceFindsEntriesAndCopiesNames) {
    struct Case {
        const char* name;
        int found;
        const char* copied;  // what the out buffer holds afterwards
    } cases[] = {
        {"_start.txt", 1, "_start.txt"}, {"_START.TXT", 1, "_START.TXT"},
        {"missing.txt", 0, ""},          {"sub/x.txt", 1, "sub/x.txt"},
        {"sub\\x.txt", 1, "sub\\x.txt"}, {"sub/missing.txt", 0, "sub/missing.txt"},  // a path is copied in any case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char out[64] = "";
        EXPECT_EQ(LocateResource(source, c.name, out, sizeof out), c.found);
        EXPECT_STREQ(out, c.copied);
        EXPECT_EQ(LocateResource(source, c.name), c.found);
    }
    EXPECT_EQ(LocateResource(nullptr, "_start.txt"), 0);
}

TEST_F(ResourceTest, CopyIsBoundedAtACharacterBoundary) {
    std::string name = "dir/" + Sjis(u8"ああああ");  // 12 bytes
    // Room for 7 bytes and the terminator: "dir/" and one character take 6, and a second character
    // would need 8.
    char out[8];
    EXPECT_EQ(LocateResource(source, name.c_str(), out, sizeof out), 0);
    EXPECT_EQ(std::string(out), "dir/" + Sjis(u8"あ"));  // 7 bytes fit; half a character does not
}

TEST_F(ResourceTest, ScriptCompilesFromTheScriptSource) {
    uint32_t size = 0;
    ArchiveBuffer text = LoadArchiveText(source, "_start.txt", &size);
    RecordingGroup group;
    group.Compile(std::string_view(reinterpret_cast<const char*>(text.get()), size), "_start.txt");
    EXPECT_EQ(group.count, 5);  // CHR, MESSAGE, PAGE, LAB, RETURN
    ASSERT_NE(group.FindLabel("END"), nullptr);
    // The page number 1 is that of the break just before the label. LAB nodes themselves hold 0,
    // as PageBreaksAreNumberedInOrder checks.
    EXPECT_EQ(group.FindLabel("END")->page, 1);
}
