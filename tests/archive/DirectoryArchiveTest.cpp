/*
 * Runs a directory on disk through the same archive calls as a packed file: look up an entry,
 * begin it, read it, end it. SetUp builds a tree with mixed case, CP932 and UTF-8 names and traps
 * such as a directory named like a file, and the tests ask for entries by many spellings. A
 * selected entry is an open file handle, so the tests keep checking that the handle is -1 once an
 * entry is ended, replaced or not found.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "archive/ArchiveFixture.h"
#include "foundation/DirectoryArchive.h"

using testing::HasSubstr;
using testing_support::Sjis;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

class LooseFiles : public testing::Test {
protected:
    // root lies one level below the temporary directory, so that secret.txt can sit beside it. A
    // lookup that climbed out of the root would find a real file there and fail the test, instead
    // of passing because nothing was there.
    void SetUp() override {
        root = dir.File("data");
        mkdir(root.c_str(), 0755);
        mkdir((root + "/Script").c_str(), 0755);
        mkdir((root + "/Script/Sub").c_str(), 0755);
        mkdir((root + "/" + Sjis(u8"画像")).c_str(), 0755);  // a CP932 name on disk
        mkdir((root + Utf8(u8"/音楽")).c_str(), 0755);       // a UTF-8 name on disk
        mkdir((root + "/folder.txt").c_str(), 0755);
        WriteFile(root + "/Start.TXT", "start");
        WriteFile(root + "/Script/Sub/Deep.txt", "deep");
        WriteFile(root + "/" + Sjis(u8"画像") + "/Bg.gdt", "cp932");
        WriteFile(root + Utf8(u8"/音楽/Bgm01.OGG"), "utf8");
        WriteFile(root + "/empty.txt", "");
        WriteFile(dir.File("secret.txt"), "outside");
        archive.reset(OpenDirectoryArchive(root.c_str()));
    }

    TempDir dir;
    std::string root;
    ArchivePtr archive;
};

TEST_F(LooseFiles, PathTable) {
    struct Case {
        std::string path;
        const char* content;  // null: not found
    };
    // Names match without regard to case, with either slash, and "." and doubled slashes are
    // skipped. Paths are given in CP932 even where the name on disk is UTF-8. A ".." is refused
    // wherever it leads: "script/..\start.txt" would end at Start.TXT inside the root and still
    // finds nothing. An absolute path is refused even when it names a file in the root.
    const std::vector<Case> cases = {
        {"Start.TXT", "start"},
        {"start.txt", "start"},
        {"SCRIPT/sub/deep.TXT", "deep"},
        {"script\\SUB\\Deep.txt", "deep"},
        {"script/./sub/deep.txt", "deep"},
        {"script//sub/deep.txt", "deep"},
        {Sjis(u8"画像/bg.GDT"), "cp932"},
        {Sjis(u8"音楽\\BGM01.ogg"), "utf8"},
        {"script", nullptr},      // a directory is no entry
        {"folder.txt", nullptr},  // not even with a file's name
        {"script/", nullptr},
        {"script/missing.txt", nullptr},
        {"missing/deep.txt", nullptr},
        {"../secret.txt", nullptr},  // never outside the root
        {"script/../../secret.txt", nullptr},
        {"script/..\\start.txt", nullptr},
        {root + "/Start.TXT", nullptr},  // absolute
        {"/etc/passwd", nullptr},
        {"\\etc\\passwd", nullptr},
        {"c:start.txt", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ArchiveHasEntry(archive.get(), c.path.c_str()), c.content != nullptr);
        EXPECT_EQ(archive->GetHandle(), -1);  // no file left open
        if (c.content) {
            EXPECT_EQ(Load(archive.get(), c.path), c.content);
        }
    }
}

TEST_F(LooseFiles, BehavesAsADataSourceWithoutIndex) {
    // Starts at -1 so that the 0 must have been written by the call.
    int32_t count = -1;
    EXPECT_EQ(ArchiveGetIndex(archive.get(), &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_STREQ(ArchiveDirectoryName(archive.get()), root.c_str());
    // Beginning an entry returns its size, 5. The unpacked size stays 0, as for a packed entry
    // that is not compressed, and there is no current index record to return.
    EXPECT_EQ(ArchiveBeginEntry(archive.get(), "start.txt"), 5u);
    EXPECT_EQ(archive->GetUnpackedSize(), 0u);
    EXPECT_NE(archive->GetHandle(), -1);
    EXPECT_EQ(archive->GetCurrentEntry(), nullptr);
    char buf[3];
    EXPECT_EQ(archive->Read(buf, 3), 3u);
    EXPECT_EQ(archive->Tell(), 3);
    uint32_t n = 0;
    char all[5];
    // Three bytes have been read already, yet this returns all five from the start, so it does not
    // continue from the current position. It works with a null entry because it uses the selected
    // file.
    EXPECT_EQ(archive->ReadEntryData(nullptr, all, 0, &n), all);
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(std::string(all, 5), "start");
    // Ending the entry closes the file and also resets the size and the position to 0.
    ArchiveEndEntry(archive.get());
    EXPECT_EQ(archive->GetHandle(), -1);
    EXPECT_EQ(archive->GetStoredSize(), 0u);
    EXPECT_EQ(archive->Tell(), 0);
}

// Lookup and loading differ on an empty file: it is found, but the loader takes a size of 0 as not
// found and throws the same message as for a name that does not exist.
TEST_F(LooseFiles, EmptyFileExistsButDoesNotLoad) {
    EXPECT_EQ(ArchiveHasEntry(archive.get(), "empty.txt"), 1);
    EXPECT_EQ(ThrownMessage([&] { Load(archive.get(), "empty.txt"); }), "File not found 'empty.txt'.");
}

TEST_F(LooseFiles, SelectingAnotherEntryClosesThePrevious) {
    ASSERT_EQ(archive->SelectEntry("start.txt"), 1);
    // A failed selection does not keep the earlier one: start.txt is closed and its size is
    // cleared.
    EXPECT_EQ(archive->SelectEntry("missing.txt"), 0);
    EXPECT_EQ(archive->GetHandle(), -1);
    EXPECT_EQ(archive->GetStoredSize(), 0u);
}

TEST_F(LooseFiles, CloseForgetsTheDirectory) {
    // release() gives up the fixture's pointer, and the result 0 says that no reference is left. A
    // null directory, opened next, still gives an archive object, one with no directory name and
    // no entries.
    EXPECT_EQ(CloseArchive(archive.release()), 0);
    ArchivePtr unopened(OpenDirectoryArchive(nullptr));
    EXPECT_EQ(ArchiveDirectoryName(unopened.get()), nullptr);
    EXPECT_EQ(ArchiveHasEntry(unopened.get(), "start.txt"), 0);
}

// Opening does not check that the directory exists. The archive comes back non-null, and the
// failure shows at the first lookup or load.
TEST(DirectoryArchive, MissingDirectoryShowsWhenEntriesAreSelected) {
    TempDir dir;
    ArchivePtr a(OpenDirectoryArchive(dir.File("nowhere").c_str()));
    ASSERT_TRUE(a);
    EXPECT_EQ(ArchiveHasEntry(a.get(), "x.txt"), 0);
    EXPECT_EQ(ThrownMessage([&] { Load(a.get(), "x.txt"); }), "File not found 'x.txt'.");
}

}  // namespace
