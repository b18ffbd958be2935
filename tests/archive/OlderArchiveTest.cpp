/*
 * Builds archives in the older layouts byte by byte and reads them through ArchiveBase, Archive3
 * and Archive4. The first two have a flat index that they put into a buffer supplied by the
 * caller, so SetIndexBuffer has to come before ArchiveOpen; Archive4 has directories and holds its
 * index itself. ArchiveBase unpacks LZSS and the other two zlib. The error tests compare the exact
 * text, including the class name in it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/ArchiveFixture.h"
#include "archive/RawArchive.h"
#include "foundation/ArchiveBase.h"
#include "host/DebugSink.h"
#include "host/headless/CaptureDebugSink.h"

using testing::HasSubstr;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// The settings the older layouts share: names of 12 characters and the scramble start that goes
// with the 24-byte records. Tests add the records and payloads.
RawArchive Flat(uint16_t version) {
    RawArchive r;
    r.version = version;
    r.nameSize = 12;
    r.scrambleStart = kIndexScrambleStart24;
    return r;
}

// "abcabcabc" as LZSS: three literals, then a copy of six from r - 3.
const std::vector<uint8_t> kLzssAbc = {0x07, 'a', 'b', 'c', 0xEE, 0xF3};

TEST(ArchiveBase, FlatIndexInTheCallersBufferAndLzssEntries) {
    TempDir dir;
    RawArchive raw = Flat(0x0301);
    // ABC is 6 stored bytes in sector 1 that unpack to 9; PLAIN.TXT has an unpacked size of 0 and
    // is read as it is.
    raw.records = {{"ABC", 1, 6, 9}, {"PLAIN.TXT", 2, 5, 0}};
    raw.payloads = {{1, std::string(kLzssAbc.begin(), kLzssAbc.end())}, {2, "plain"}};
    WriteFile(dir.File("flat.saf"), raw.Build());

    RefPtr<Archive> a(NewArchiveBase());
    std::vector<ArchiveEntry24> index(2);
    // The size is given in bytes, not in records. The archive reads its index straight into this
    // vector, which is why ArchiveGetIndex returns the same pointer.
    a->SetIndexBuffer(index.data(), index.size() * sizeof(ArchiveEntry24));
    ASSERT_EQ(a->ArchiveOpen(dir.File("flat.saf").c_str()), 1);
    int32_t count = 0;
    EXPECT_EQ(ArchiveGetIndex(a.get(), &count), index.data());
    EXPECT_EQ(count, 2);
    // The flat lookup of "abc" matches ABC followed by nine blanks.
    EXPECT_EQ(a->FindEntry(index.data(), 2, "abc"), 0);
    // Names are compared over the full 12 characters, so a name already padded with blanks matches
    // too, while "ab" is no match for ABC.
    EXPECT_EQ(a->FindEntry(index.data(), 2, "abc         "), 0);
    EXPECT_EQ(a->FindEntry(index.data(), 2, "ab"), -1);
    EXPECT_EQ(Load(a.get(), "abc"), "abcabcabc");
    EXPECT_EQ(Load(a.get(), "plain.txt"), "plain");
    EXPECT_EQ(ArchiveHasEntry(a.get(), "dir/plain.txt"), 0);  // no directories here
}

TEST(ArchiveBase, IndexThatDoesNotFitTheCallersBufferIsRefused) {
    TempDir dir;
    RawArchive raw = Flat(0x0301);
    // Three records against room for two. Opening must fail before anything is written behind the
    // vector, so no payloads are needed.
    raw.records = {{"A", 1, 1, 0}, {"B", 1, 1, 0}, {"C", 1, 1, 0}};
    WriteFile(dir.File("flat.saf"), raw.Build());
    RefPtr<Archive> a(NewArchiveBase());
    std::vector<ArchiveEntry24> index(2);
    a->SetIndexBuffer(index.data(), index.size() * sizeof(ArchiveEntry24));
    EXPECT_THAT(ThrownMessage([&] { a->ArchiveOpen(dir.File("flat.saf").c_str()); }),
                HasSubstr("does not fit the index buffer"));
}

TEST(ArchiveBase, LzssEntryThatDecodesShortIsAnError) {
    TempDir dir;
    RawArchive raw = Flat(0x0301);
    // The stored bytes decode to 9, but the index promises 20. The loader throws instead of
    // returning a buffer whose last 11 bytes were never filled.
    raw.records = {{"ABC", 1, 6, 20}};
    raw.payloads = {{1, std::string(kLzssAbc.begin(), kLzssAbc.end())}};
    WriteFile(dir.File("flat.saf"), raw.Build());
    RefPtr<Archive> a(NewArchiveBase());
    ArchiveEntry24 index[1];
    a->SetIndexBuffer(index, sizeof index);
    a->ArchiveOpen(dir.File("flat.saf").c_str());
    EXPECT_THAT(ThrownMessage([&] { Load(a.get(), "abc"); }), HasSubstr("decodes to 9 bytes instead of 20"));
}

TEST(Archive3, ZlibEntriesAndItsOwnErrorText) {
    TempDir dir;
    const std::string text = Pattern(5000, 3);
    const std::string packed = Deflated(text);
    RawArchive raw = Flat(0x0301);
    raw.records = {{"Z.BIN", 1, static_cast<uint32_t>(packed.size()), 5000}, {"BAD.BIN", 10, 50, 5000}};
    // BAD.BIN holds plain letters instead of a zlib stream, so inflate stops at the header check.
    raw.payloads = {{1, packed}, {10, Pattern(50, 1)}};
    WriteFile(dir.File("z.saf"), raw.Build());
    RefPtr<Archive> a(NewArchive3());
    std::vector<ArchiveEntry24> index(2);
    a->SetIndexBuffer(index.data(), index.size() * sizeof(ArchiveEntry24));
    a->ArchiveOpen(dir.File("z.saf").c_str());
    EXPECT_EQ(Load(a.get(), "z.bin"), text);
    // Installed after the good load, so that the captured text comes from the failing load alone.
    host::CaptureDebugSink debug;
    host::ScopedDebugSink scoped(&debug);
    EXPECT_EQ(ThrownMessage([&] { Load(a.get(), "bad.bin"); }),
              "Archive3::ReadDecode: inflate error 'incorrect header check'.");
    EXPECT_EQ(debug.All(), "Archive3::ReadDecode: inflating 'bad.bin' in '" + dir.File("z.saf") + "'\n");
}

// Archive4 reports inflate errors under the name of Archive3, both in the exception and in the
// debug line. The test pins that wording, so a change to either text has to be made here as well.
TEST(Archive4, ZlibEntriesWithTheTextOfArchive3) {
    TempDir dir;
    RawArchive raw = Flat(0x0401);
    raw.records = {{RawArchive::Dir(" "), 1, 0, 1}, {"BAD.BIN", 1, 50, 5000}};
    raw.payloads = {{1, Pattern(50, 1)}};
    WriteFile(dir.File("d.saf"), raw.Build());
    RefPtr<Archive> a(NewArchive4());
    a->ArchiveOpen(dir.File("d.saf").c_str());
    host::CaptureDebugSink debug;
    host::ScopedDebugSink scoped(&debug);
    EXPECT_EQ(ThrownMessage([&] { Load(a.get(), "bad.bin"); }),
              "Archive3::ReadDecode: inflate error 'incorrect header check'.");
    EXPECT_EQ(debug.All(), "Archive3::ReadDecode: inflating 'bad.bin' in '" + dir.File("d.saf") + "'\n");
}

TEST(Archive4, DirectoriesWithTwelveCharacterNamesInItsOwnIndex) {
    // Both versions must open the same way with the same scrambled index.
    for (uint16_t version : {0x0301, 0x0401}) {
        SCOPED_TRACE(version);
        TempDir dir;
        RawArchive raw = Flat(version);
        // Record 0 is the root, with two children from record 1: BGM and TOP.TXT. BGM has one
        // child at record 3, TWELVE_CHARS, whose name fills the field and leaves no blank to end
        // it.
        raw.records = {{RawArchive::Dir(" "), 1, 0, 2},
                       {RawArchive::Dir("BGM"), 3, 0, 1},
                       {"TOP.TXT", 2, 3, 0},
                       {"TWELVE_CHARS", 3, 4, 0}};
        raw.payloads = {{2, "top"}, {3, "long"}};
        WriteFile(dir.File("d.saf"), raw.Build());
        RefPtr<Archive> a(NewArchive4());
        a->SetIndexBuffer(nullptr, 0);  // ignored
        ASSERT_EQ(a->ArchiveOpen(dir.File("d.saf").c_str()), 1);
        EXPECT_EQ(Load(a.get(), "bgm\\twelve_chars"), "long");
        EXPECT_EQ(Load(a.get(), "Top.txt"), "top");
        // 13 characters: the name must not be cut to 12 and then match TWELVE_CHARS. The next
        // check shows that a directory is not an entry.
        EXPECT_EQ(ArchiveHasEntry(a.get(), "bgm/twelve_chars1"), 0);
        EXPECT_EQ(ArchiveHasEntry(a.get(), "bgm"), 0);
    }
}

TEST(Archive4, OtherVersionsAreNotUnscrambled) {
    TempDir dir;
    RawArchive raw = Flat(0x0501);
    // The index is written plain. If Archive4 unscrambled it for this version too, the names would
    // be garbled and a.txt would not be found.
    raw.scramble = false;
    raw.records = {{RawArchive::Dir(" "), 1, 0, 1}, {"A.TXT", 1, 1, 0}};
    raw.payloads = {{1, "a"}};
    WriteFile(dir.File("d.saf"), raw.Build());
    RefPtr<Archive> a(NewArchive4());
    a->ArchiveOpen(dir.File("d.saf").c_str());
    EXPECT_EQ(Load(a.get(), "a.txt"), "a");
}

}  // namespace
