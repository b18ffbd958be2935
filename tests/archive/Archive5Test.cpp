/*
 * Tests reading packed archives, from path lookup to damaged files. The PackedArchive tests share
 * a fixture that writes a well-formed archive with saf::SafWriter and opens it. The Archive5 tests
 * cover paths that cannot be opened, and build files record by record with RawArchive so that
 * sizes, counts and child ranges can contradict the data. Failures are caught by ThrownMessage and
 * compared as text, so the wording of the error messages is part of what is tested.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/ArchiveFixture.h"
#include "archive/RawArchive.h"
#include "foundation/Archive5.h"
#include "foundation/ByteSource.h"
#include "foundation/DirectoryArchive.h"
#include "host/DebugSink.h"
#include "host/headless/CaptureDebugSink.h"

using testing::HasSubstr;
using testing_support::Sjis;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Google Test builds a new fixture for each TEST_F, so a test may select, seek or close without
// affecting the next. Members are destroyed in reverse order: archive, declared last, goes before
// the dir that holds its file.
class PackedArchive : public testing::Test {
protected:
    // The entries are chosen for the tests below: abc and abcd share a prefix, one name is exactly
    // 20 characters long, one directory name has a backslash as the second byte of a character,
    // and script/start.txt is the only compressed entry.
    void SetUp() override {
        saf::SafWriter w;
        w.AddFile("bgm/BGM01.ogg", bgm01, saf::Compression::Store);
        w.AddFile("bgm/BGM02.ogg", Pattern(5000, 2), saf::Compression::Store);
        w.AddFile("se/click.ogg", Pattern(100, 3), saf::Compression::Store);
        w.AddFile("ABCDEFGHIJKLMNOP.txt", "twenty", saf::Compression::Store);
        w.AddFile("abc", "three", saf::Compression::Store);
        w.AddFile("abcd", "four", saf::Compression::Store);
        w.AddFile("script/start.txt", script, saf::Compression::Zlib);
        w.AddFile(Sjis(u8"x表/a.txt"), "hyou", saf::Compression::Store);
        w.AddFile("deep/er/still/file.bin", "deep", saf::Compression::Store);
        w.AddFile("empty.dat", "", saf::Compression::Store);
        path = dir.File("data.saf");
        w.WriteFile(path);
        archive.reset(OpenArchive5(path.c_str()));
    }

    TempDir dir;
    std::string path;
    std::string bgm01 = Pattern(3000, 1);
    std::string script = Pattern(20000, 4);
    ArchivePtr archive;
};

// Each path goes through the existence check and, when it should be found, through a full load.
// Together the cases show that lookup ignores ASCII case, takes both slashes and skips a drive
// prefix.
TEST_F(PackedArchive, PathTable) {
    struct Case {
        std::string path;
        const char* content;  // null: not found
    };
    const std::vector<Case> cases = {
        {"bgm/BGM01.ogg", "bgm01"},
        {"BGM/bgm01.OGG", "bgm01"},
        {"bgm\\BGM01.ogg", "bgm01"},
        {"c:bgm/BGM01.ogg", "bgm01"},
        {"bgm", nullptr},                    // a directory as the final name
        {"bgm/", nullptr},                   // no final name
        {"nothere/BGM01.ogg", nullptr},      // a missing component fails at once
        {"se/BGM01.ogg", nullptr},           // the name exists, but elsewhere
        {"BGM01.ogg", nullptr},              //
        {"/bgm/BGM01.ogg", nullptr},         // an empty first component
        {"ABCDEFGHIJKLMNOP.txt", "twenty"},  // exactly 20 characters
        {"abcdefghijklmnop.TXT", "twenty"},
        {"ABCDEFGHIJKLMNOP.txtX", nullptr},  // 21: longer than any stored name
        {"abc", "three"},
        {"ab", nullptr},  // a shorter name matches only itself padded
        {"abcd", "four"},
        {Sjis(u8"x表/a.txt"), "hyou"},  // the second byte of 表 is a backslash
        {Sjis(u8"X表\\A.TXT"), "hyou"},
        {"deep/er/still/file.bin", "deep"},
        {"DEEP\\ER/Still\\FILE.BIN", "deep"},
        {"deep/er/file.bin", nullptr},
        {"abc/x", nullptr},  // a file is no directory
        {"twentyonecharacters__/x", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const bool found = ArchiveHasEntry(archive.get(), c.path.c_str());
        EXPECT_EQ(found, c.content != nullptr);
        // Asking whether an entry exists must not leave it selected, whether it was found or not.
        EXPECT_EQ(archive->GetCurrentEntry(), nullptr);
        if (!c.content) continue;
        std::string want = c.content;
        // The table holds plain C strings, so the word bgm01 is exchanged here for the 3000-byte
        // member of that name.
        if (want == "bgm01") want = bgm01;
        EXPECT_EQ(Load(archive.get(), c.path), want);
    }
}

// An unpacked size of 0 marks an entry stored as it is, whose length is then its stored size; a
// compressed entry has both sizes, and ArchiveBeginEntry returns the unpacked one.
TEST_F(PackedArchive, StoredAndCompressedEntriesReadBackWhole) {
    EXPECT_EQ(ArchiveBeginEntry(archive.get(), "bgm/BGM01.ogg"), bgm01.size());
    EXPECT_EQ(archive->GetUnpackedSize(), 0u);
    EXPECT_EQ(archive->GetStoredSize(), bgm01.size());
    // Index records give an entry's place as a sector number, so its data has to start on a sector
    // boundary.
    EXPECT_EQ(archive->Tell() % kArchiveSectorSize, 0);

    // Begun without ending the previous entry: a new selection must simply replace the old one.
    EXPECT_EQ(ArchiveBeginEntry(archive.get(), "script/start.txt"), script.size());
    EXPECT_EQ(archive->GetUnpackedSize(), script.size());
    EXPECT_LT(archive->GetStoredSize(), script.size());
    ArchiveEndEntry(archive.get());

    // Loaded in mixed order after the calls above, to show that no position or inflate state is
    // carried from one entry to the next.
    EXPECT_EQ(Load(archive.get(), "bgm/BGM01.ogg"), bgm01);
    EXPECT_EQ(Load(archive.get(), "script/start.txt"), script);
    EXPECT_EQ(Load(archive.get(), "bgm/BGM02.ogg"), Pattern(5000, 2));
}

// A failed lookup must clear the earlier selection; otherwise a caller that ignored the 0 would go
// on to read se/click.ogg under the wrong name.
TEST_F(PackedArchive, MissingSelectionAfterFoundOneLeavesNoEntry) {
    ASSERT_EQ(archive->SelectEntry("se/click.ogg"), 1);
    EXPECT_EQ(archive->GetStoredSize(), 100u);
    EXPECT_NE(archive->GetCurrentEntry(), nullptr);
    EXPECT_EQ(archive->SelectEntry("se/none.ogg"), 0);
    EXPECT_EQ(archive->GetStoredSize(), 0u);
    EXPECT_EQ(archive->GetUnpackedSize(), 0u);
    EXPECT_EQ(archive->GetCurrentEntry(), nullptr);
}

TEST_F(PackedArchive, IndexAndDirectoryName) {
    // Starts at -1 so that a call that never writes the count cannot pass for one that does.
    int32_t count = -1;
    const void* index = ArchiveGetIndex(archive.get(), &count);
    ASSERT_NE(index, nullptr);
    // root, 10 files, and the directories bgm, se, script, x表, deep, er, still
    EXPECT_EQ(count, 1 + 10 + 7);
    EXPECT_EQ(ArchiveDirectoryName(archive.get()), nullptr);
    const auto* root = static_cast<const ArchiveEntry32*>(index);
    // In a directory's record FirstSector is not a sector but the index of its first child; the
    // root is record 0, so its children start at 1.
    EXPECT_EQ(root[0].FirstSector, 1u);  // the root's children follow it
}

// Loading an empty entry throws the same message as loading a missing one, so only ArchiveHasEntry
// tells the two apart.
TEST_F(PackedArchive, EmptyEntryExistsButDoesNotLoad) {
    EXPECT_EQ(ArchiveHasEntry(archive.get(), "empty.dat"), 1);
    EXPECT_EQ(ThrownMessage([&] { Load(archive.get(), "empty.dat"); }), "File not found 'empty.dat'.");
    EXPECT_EQ(ThrownMessage([&] { Load(archive.get(), "missing.dat"); }), "File not found 'missing.dat'.");
}

// Positions are counted in sectors from the start of the selected entry and returned that way.
// Origin 0 sets the position, so 2 gives 2; origin 1 moves from the current one, so -1 then gives
// 1. An unknown origin such as 7 returns 0.
TEST_F(PackedArchive, SeekSectorsMovesFromTheEntry) {
    ASSERT_EQ(archive->SelectEntry("bgm/BGM02.ogg"), 1);
    const int64_t start = archive->Tell();
    EXPECT_EQ(archive->SeekSectors(2, 0), 2);
    EXPECT_EQ(archive->Tell(), start + 2 * kArchiveSectorSize);
    EXPECT_EQ(archive->SeekSectors(-1, 1), 1);
    EXPECT_EQ(archive->SeekSectors(1, 7), 0);
}

TEST_F(PackedArchive, ReadEntryLooksUpAndReadsRaw) {
    char buf[100];
    // Set to 7 so that the reset to 0 on a missing entry can be seen.
    uint32_t n = 7;
    EXPECT_EQ(archive->ReadEntry("se/none.ogg", buf, 0, &n), nullptr);
    EXPECT_EQ(n, 0u);
    // The lookup ignores case here as well, and the caller's own buffer is returned as the sign of
    // success. The third argument of 0 does not limit the read: all 100 bytes arrive.
    EXPECT_EQ(archive->ReadEntry("SE/CLICK.OGG", buf, 0, &n), buf);
    EXPECT_EQ(n, 100u);
    EXPECT_EQ(std::string(buf, 100), Pattern(100, 3));
}

// A closed archive is still a valid object: later calls find nothing instead of touching the freed
// index.
TEST_F(PackedArchive, CloseFreesTheIndexAndFindsNothing) {
    archive->Close();
    int32_t count = -1;
    EXPECT_EQ(ArchiveGetIndex(archive.get(), &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ArchiveHasEntry(archive.get(), "abc"), 0);
}

TEST(Archive5, MissingFileAndDirectoryAreNotFound) {
    TempDir dir;
    const std::string missing = dir.File("none.saf");
    EXPECT_EQ(ThrownMessage([&] { OpenArchive5(missing.c_str()); }), "ArchiveOpen: File not found '" + missing + "'.");
    // The directory exists, yet it gets the same message as a missing file, because only a regular
    // file can be an archive.
    EXPECT_EQ(ThrownMessage([&] { OpenArchive5(dir.path().c_str()); }),
              "ArchiveOpen: File not found '" + dir.path() + "'.");
}

// A named pipe is no file: opening it for reading would wait for a writer
// that never comes.
TEST(Archive5, NamedPipeIsNotFoundAndDoesNotBlock) {
    TempDir dir;
    const std::string pipe = dir.File("system.saf");
    // An assertion, because without the pipe the checks below would pass merely for want of a
    // file.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(ThrownMessage([&] { OpenArchive5(pipe.c_str()); }), "ArchiveOpen: File not found '" + pipe + "'.");
    // The byte source and the loose directory archive open files by their own routes, so each has
    // to turn the pipe away too.
    RefPtr<ByteSource> file(NewFileByteSource());
    EXPECT_EQ(file->Open(pipe.c_str()), 0);
    ArchivePtr loose(OpenDirectoryArchive(dir.path().c_str()));
    EXPECT_EQ(ArchiveHasEntry(loose.get(), "system.saf"), 0);
}

// A null path does not throw; it gives an object with no file behind it, whose handle is -1 and
// whose lookups find nothing.
TEST(Archive5, NullPathGivesAnUnopenedArchive) {
    ArchivePtr a(OpenArchive5(nullptr));
    ASSERT_TRUE(a);
    EXPECT_EQ(ArchiveGetIndex(a.get(), nullptr), nullptr);
    EXPECT_EQ(ArchiveHasEntry(a.get(), "x"), 0);
    EXPECT_EQ(a->GetHandle(), -1);
    // release() hands the object over to CloseArchive, so the ArchivePtr does not close it a
    // second time.
    EXPECT_EQ(CloseArchive(a.release()), 0);
}

TEST(Archive5, OtherVersionIsReadWithoutUnscrambling) {
    TempDir dir;
    RawArchive raw;
    raw.version = 0x0500;
    raw.scramble = false;
    // A record is name, first sector, stored size and unpacked size. For a directory the second
    // value is the index of its first child and the last one the number of children, so this root
    // has one child, at index 1.
    raw.records = {{RawArchive::Dir(" "), 1, 0, 1}, {"plain.txt", 1, 5, 0}};
    raw.payloads = {{1, "plain"}};
    WriteFile(dir.File("old.saf"), raw.Build());
    ArchivePtr a(OpenArchive5(dir.File("old.saf").c_str()));
    EXPECT_EQ(Load(a.get(), "PLAIN.TXT"), "plain");
}

TEST(Archive5, CloseArchiveOfNullReturnsZero) {
    EXPECT_EQ(CloseArchive(nullptr), 0);
}

// Damaged archives: each gives an error naming the archive (and the entry
// when one is being read), never a read outside the index or the data.
TEST(Archive5, DamagedArchivesReportWhatIsWrong) {
    // The cases below rest on this length: the records claim 5000, 3010 or 2990 bytes where 3000
    // are really there.
    const std::string good = Pattern(3000, 9);
    const std::string packed = Deflated(good);
    struct Case {
        const char* what;
        RawArchive raw;
        size_t cutTo;        // cut the file to this size (0: keep)
        const char* entry;   // null: opening fails
        const char* expect;  // part of the message
    };
    auto archiveOf = [](std::vector<RawArchive::Record> records, std::vector<RawArchive::Payload> payloads) {
        RawArchive r;
        r.records = std::move(records);
        r.payloads = std::move(payloads);
        return r;
    };
    // A valid root with a single child at index 1, so that in the cases using it the damage lies
    // elsewhere.
    const RawArchive::Record root{RawArchive::Dir(" "), 1, 0, 1};
    std::vector<Case> cases;
    cases.push_back({"no entries", archiveOf({}, {}), 0, nullptr, "has no entries"});
    // The root claims children 1 to 5, but the index has only records 0 and 1.
    cases.push_back({"root children outside", archiveOf({{RawArchive::Dir(" "), 1, 0, 5}, {"a", 1, 1, 0}}, {}), 0,
                     nullptr, "outside the index"});
    cases.push_back({"subdirectory children outside", archiveOf({root, {RawArchive::Dir("sub"), 60000, 0, 2}}, {}), 0,
                     nullptr, "directory 'sub'"});
    {
        RawArchive r = archiveOf({root, {"a", 1, 1, 0}}, {});
        // The header promises 40 records while the file holds two.
        r.headerCount = 40;
        cases.push_back({"short index", r, 0, nullptr, "index is cut short"});
    }
    cases.push_back({"short header", archiveOf({root}, {}), 3, nullptr, "header is cut short"});
    cases.push_back({"stored size past the file", archiveOf({root, {"a.bin", 1, 5000, 0}}, {{1, good}}), 0, "a.bin",
                     "cut short: 3000 of 5000"});
    // Payload 1 starts one sector into the file, so this cut keeps the header, the index and half
    // of the compressed data.
    cases.push_back({"compressed entry truncated",
                     archiveOf({root, {"z.bin", 1, static_cast<uint32_t>(packed.size()), 3000}}, {{1, packed}}),
                     kArchiveSectorSize + packed.size() / 2, "z.bin", "is cut short"});
    cases.push_back({"compressed entry's stored size past the file",
                     archiveOf({root, {"z.bin", 1, 0xFFFFFFFFu, 3000}}, {{1, packed}}), 0, "z.bin",
                     "4294967295 stored bytes run past the end of the file"});
    cases.push_back({"stored size of 4 GiB", archiveOf({root, {"a.bin", 1, 0xFFFFFFFFu, 0}}, {{1, good}}), 0, "a.bin",
                     "cut short: 3000 of 4294967295"});
    // Deflate expands by at most about 1032 to 1, so 3000 bytes' worth of packed data can never
    // reach 4294967295.
    cases.push_back({"unpacked size no stream can make",
                     archiveOf({root, {"z.bin", 1, static_cast<uint32_t>(packed.size()), 0xFFFFFFFFu}}, {{1, packed}}),
                     0, "z.bin", "cannot unpack to 4294967295 bytes"});
    // The stream itself is whole here and in the next case; only the recorded size is wrong, by
    // ten bytes each way.
    cases.push_back({"inflates to fewer bytes",
                     archiveOf({root, {"z.bin", 1, static_cast<uint32_t>(packed.size()), 3010}}, {{1, packed}}), 0,
                     "z.bin", "inflates to 3000 bytes instead of 3010"});
    cases.push_back({"inflates to more bytes",
                     archiveOf({root, {"z.bin", 1, static_cast<uint32_t>(packed.size()), 2990}}, {{1, packed}}), 0,
                     "z.bin", "inflates to more than"});
    // Here the file is complete but the record admits only half of the stream, so the input ends
    // early without the file being short.
    cases.push_back({"compressed stream cut inside",
                     archiveOf({root, {"z.bin", 1, static_cast<uint32_t>(packed.size() / 2), 3000}}, {{1, packed}}), 0,
                     "z.bin", "inflates to"});

    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Named after the case, so each archive has its own file and the check for the file name
        // in the message cannot match another case's.
        const std::string file = dir.File(std::string(c.what) + ".saf");
        std::string bytes = c.raw.Build();
        if (c.cutTo) bytes.resize(c.cutTo);
        WriteFile(file, bytes);
        if (!c.entry) {
            // CloseArchive is there for the case where opening succeeds against expectation, so
            // that the archive is not leaked.
            const std::string m = ThrownMessage([&] { CloseArchive(OpenArchive5(file.c_str())); });
            EXPECT_THAT(m, HasSubstr(c.expect));
            EXPECT_THAT(m, HasSubstr(file));
            continue;
        }
        ArchivePtr a(OpenArchive5(file.c_str()));
        // With a caller's buffer too: the error leaves it as it was past the entry.
        std::vector<char> buffer(6000, 'Q');
        const std::string m = ThrownMessage([&] { LoadArchiveEntry(a.get(), c.entry, buffer.data(), 6000, nullptr); });
        EXPECT_THAT(m, HasSubstr(c.expect));
        EXPECT_THAT(m, HasSubstr(file));
        EXPECT_THAT(m, HasSubstr(c.entry));
        // No case has more than 3000 bytes to deliver, so the last of the 6000 must be untouched.
        EXPECT_EQ(buffer[5999], 'Q');
        // The second load uses the same archive object, which shows that a failed read does not
        // change what the next one reports.
        EXPECT_THAT(ThrownMessage([&] { Load(a.get(), c.entry); }), HasSubstr(c.expect));
    }
}

// zlib's own failures keep the format's text in the box; the entry and the
// archive are named on the debug line before it.
TEST(Archive5, InflateErrorsShowTheirOwnTextAndLogTheEntry) {
    std::string damaged = Deflated(Pattern(3000, 9));
    // Bytes 0 and 1 are the zlib header, so the first deflate block starts at byte 2. Its lowest
    // bit is the last-block flag and the next two are the type; 0xFF sets both type bits, a value
    // the format reserves.
    damaged[2] = static_cast<char>(0xFF);  // the first block's header: a reserved block type
    // The question marks in the last message are escaped because two of them followed by a quote
    // would form a trigraph.
    struct Case {
        const char* what;
        std::string stored;
        const char* message;
    } cases[] = {
        {"not a zlib stream", Pattern(100, 1), "Archive5::ReadDecode: inflate error 'incorrect header check'."},
        {"a damaged block", damaged, "Archive5::ReadDecode: inflate error 'invalid block type'."},
        // A stream that asks for a preset dictionary: zlib stops without a text.
        {"a stream that needs a dictionary", std::string("\x78\xBB\0\0\0\x01", 6) + Pattern(20, 2),
         "Archive5::ReadDecode: inflate error '?\?\?'."},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawArchive raw;
        // The stored size is the true one and 3000 is a believable unpacked size, so the size
        // checks let the entry through and zlib itself has to refuse it.
        raw.records = {{RawArchive::Dir(" "), 1, 0, 1}, {"z.bin", 1, static_cast<uint32_t>(c.stored.size()), 3000}};
        raw.payloads = {{1, c.stored}};
        const std::string file = dir.File("z.saf");
        WriteFile(file, raw.Build());
        ArchivePtr a(OpenArchive5(file.c_str()));
        // Installed after the archive is opened, so only output from the load is captured. The
        // sink is declared before the scope object that points at it and therefore outlives it.
        host::CaptureDebugSink debug;
        host::ScopedDebugSink scoped(&debug);
        EXPECT_EQ(ThrownMessage([&] { Load(a.get(), "z.bin"); }), c.message);
        // Compared whole rather than searched, so an additional debug line would fail the test as
        // well.
        EXPECT_EQ(debug.All(), "Archive5::ReadDecode: inflating 'z.bin' in '" + file + "'\n");
    }
}

}  // namespace
