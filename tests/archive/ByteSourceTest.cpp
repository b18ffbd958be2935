/*
 * Reads the same entries through byte sources over a packed archive, a loose directory and a plain
 * file, and compares bytes, sizes and positions with the strings the entries were written from.
 * One fixture holds the rules the three kinds share; the other covers compressed entries, cut
 * files, lifetime and threads on a packed archive. Tests write the files, open an archive, make a
 * source over it, Open a name, then Read until 0 comes back. A packed source holds a reference to
 * the caller's archive and keeps its own position, while a directory source works through a
 * private copy.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "archive/ArchiveFixture.h"
#include "archive/RawArchive.h"
#include "foundation/ByteSource.h"

using testing::HasSubstr;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

using SourcePtr = RefPtr<ByteSource>;

// AddRef returns the count after adding, so one less is the count before the call, and Release
// puts it back. With a holder and one source, AddRef gives 3 and the result is 2.
int32_t References(RefObject* o) {
    const int32_t n = o->AddRef();
    o->Release();
    return n - 1;
}

// Reads in chunks of step bytes until Read returns 0. A short read does not end the loop, so a
// test that uses this also checks that the source goes on to report the end with 0.
std::string ReadAll(ByteSource* s, size_t step) {
    std::string out;
    std::vector<char> buf(step);
    while (size_t n = s->Read(buf.data(), step)) out.append(buf.data(), n);
    return out;
}

enum class Kind { Packed, Directory, File };

// An entry of 1000 bytes (and a few more), read through each kind of byte source.
class ByteSources : public testing::TestWithParam<Kind> {
protected:
    // Writes the loose tree and the packed archive from the same strings for each parameter, then
    // opens the one under test. The directories must exist before the files in them are written.
    void SetUp() override {
        mkdir(dir.File("loose").c_str(), 0755);
        mkdir(dir.File("loose/voice").c_str(), 0755);
        WriteFile(dir.File("loose/voice/v1.ogg"), thousand);
        WriteFile(dir.File("loose/voice/v2.ogg"), other);
        WriteFile(dir.File("loose/empty.ogg"), "");
        saf::SafWriter w;
        w.AddFile("voice/v1.ogg", thousand, saf::Compression::Store);
        w.AddFile("voice/v2.ogg", other, saf::Compression::Store);
        w.AddFile("empty.ogg", "", saf::Compression::Store);
        w.WriteFile(dir.File("sound.saf"));

        switch (GetParam()) {
            case Kind::Packed:
                archive.reset(OpenArchive5(dir.File("sound.saf").c_str()));
                source.reset(NewEntryByteSource(archive.get()));
                break;
            case Kind::Directory:
                archive.reset(OpenDirectoryArchive(dir.File("loose").c_str()));
                source.reset(NewEntryByteSource(archive.get()));
                break;
            case Kind::File:
                // A file source has no archive behind it, so archive stays null for this kind;
                // shared tests must go through source alone.
                source.reset(NewFileByteSource());
                break;
        }
    }
    // A file source opens a path on disk and the archive kinds open an entry name. "voice/v1.ogg"
    // therefore becomes the full path below loose/ for File and stays as it is for the other two.
    std::string Name(const char* entry) const {
        return GetParam() == Kind::File ? dir.File(std::string("loose/") + entry) : std::string(entry);
    }

    // Members are destroyed in reverse order: the source goes first, then the archive, and the
    // directory holding their files last. Keep dir at the top.
    TempDir dir;
    std::string thousand = Pattern(1000, 7);
    std::string other = Pattern(777, 8);
    ArchivePtr archive;
    SourcePtr source;
};

// Two reads of 600 over 1000 bytes give 600 and then 400, and a third gives 0. The position stops
// at 1000 and does not advance by the amount asked for.
TEST_P(ByteSources, ReadsClampAtTheEnd) {
    ASSERT_EQ(source->Open(Name("voice/v1.ogg").c_str()), 1);
    EXPECT_EQ(source->GetSize(), 1000u);
    std::vector<char> buf(600);
    EXPECT_EQ(source->Read(buf.data(), 600), 600u);
    EXPECT_EQ(std::string(buf.data(), 600), thousand.substr(0, 600));
    EXPECT_EQ(source->Read(buf.data(), 600), 400u);
    EXPECT_EQ(std::string(buf.data(), 400), thousand.substr(600));
    EXPECT_EQ(source->Read(buf.data(), 600), 0u);
    EXPECT_EQ(source->Tell(), 1000);
}

// The second argument picks the origin as in fseek: 0 the start, 1 the current position, 2 the
// end. Seek(-10, 2) lands on 990, so a read of 100 yields 10 bytes; Seek(100, 0) and then
// Seek(-50, 1) gives 50.
TEST_P(ByteSources, SeekFromTheEnd) {
    ASSERT_EQ(source->Open(Name("voice/v1.ogg").c_str()), 1);
    source->Seek(0, 2);
    EXPECT_EQ(source->Tell(), 1000);
    source->Seek(-10, 2);
    char buf[100];
    EXPECT_EQ(source->Read(buf, 100), 10u);
    EXPECT_EQ(std::string(buf, 10), thousand.substr(990));
    source->Seek(100, 0);
    source->Seek(-50, 1);
    EXPECT_EQ(source->Tell(), 50);
    EXPECT_EQ(source->Read(buf, 5), 5u);
    EXPECT_EQ(std::string(buf, 5), thousand.substr(50, 5));
}

TEST_P(ByteSources, MissingAndEmptyDoNotOpen) {
    EXPECT_EQ(source->Open(Name("voice/none.ogg").c_str()), 0);
    char buf[4];
    // After a failed Open the source is still usable: Read answers 0 instead of failing.
    EXPECT_EQ(source->Read(buf, 4), 0u);
    // The archive kinds treat an entry of no bytes as one that does not open. The plain file
    // source is left out, so nothing is laid down here for an empty file on disk.
    if (GetParam() != Kind::File) {
        EXPECT_EQ(source->Open(Name("empty.ogg").c_str()), 0);
    }
    EXPECT_EQ(source->Open(Name("voice").c_str()), 0);  // a directory
}

// Open on a source that is already open switches to the new name without a Close in between. Ten
// bytes are read first so that a position carried over from v1.ogg would show, both in Tell and as
// a missing start of v2.ogg.
TEST_P(ByteSources, ReopenOnAnotherName) {
    ASSERT_EQ(source->Open(Name("voice/v1.ogg").c_str()), 1);
    char buf[10];
    source->Read(buf, 10);
    ASSERT_EQ(source->Open(Name("voice/v2.ogg").c_str()), 1);
    EXPECT_EQ(source->Tell(), 0);
    EXPECT_EQ(ReadAll(source.get(), 64), other);
    EXPECT_EQ(source->Close(), 1);
    EXPECT_EQ(source->Read(buf, 10), 0u);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, ByteSources, testing::Values(Kind::Packed, Kind::Directory, Kind::File),
                         [](const testing::TestParamInfo<Kind>& p) {
                             return p.param == Kind::Packed      ? "Packed"
                                    : p.param == Kind::Directory ? "Directory"
                                                                 : "File";
                         });

// Two stored entries and one compressed entry in a packed archive. Their lengths and seeds differ,
// so bytes served from the wrong entry cannot compare equal.
class EntrySources : public testing::Test {
protected:
    void SetUp() override {
        saf::SafWriter w;
        w.AddFile("a.ogg", a, saf::Compression::Store);
        w.AddFile("b.ogg", b, saf::Compression::Store);
        w.AddFile("z.txt", z, saf::Compression::Zlib);
        w.WriteFile(dir.File("s.saf"));
        archive.reset(OpenArchive5(dir.File("s.saf").c_str()));
    }
    TempDir dir;
    std::string a = Pattern(50000, 1), b = Pattern(30000, 2), z = Pattern(70000, 3);
    ArchivePtr archive;
};

// The sources finish at different times: 50000 bytes in steps of 3000 take 17 reads, 30000 in
// steps of 1234 take 25. The loop runs until both return 0, so the first source must keep
// answering 0 after its end while the second reads on.
TEST_F(EntrySources, TwoSourcesOnOnePackedArchiveReadInTurn) {
    SourcePtr s1(NewEntryByteSource(archive.get()));
    SourcePtr s2(NewEntryByteSource(archive.get()));
    ASSERT_EQ(s1->Open("a.ogg"), 1);
    ASSERT_EQ(s2->Open("b.ogg"), 1);
    std::string got1, got2;
    char buf[4096];
    for (;;) {
        size_t n1 = s1->Read(buf, 3000);
        got1.append(buf, n1);
        // The loader moves the archive's own position and selection in between.
        EXPECT_EQ(Load(archive.get(), "z.txt").size(), z.size());
        size_t n2 = s2->Read(buf, 1234);
        got2.append(buf, n2);
        if (n1 == 0 && n2 == 0) break;
    }
    EXPECT_EQ(got1, a);
    EXPECT_EQ(got2, b);
}

// Size, position and seeks count inflated bytes, not stored ones. ReadAll gets 65536 and then 4464
// bytes, after which seeking back from the end must still work. The name also differs in case from
// the one written.
TEST_F(EntrySources, CompressedEntryIsServedInflated) {
    SourcePtr s(NewEntryByteSource(archive.get()));
    ASSERT_EQ(s->Open("Z.TXT"), 1);
    EXPECT_EQ(s->GetSize(), z.size());
    EXPECT_EQ(ReadAll(s.get(), 65536), z);
    s->Seek(-100, 2);
    char buf[200];
    EXPECT_EQ(s->Read(buf, 200), 100u);
    EXPECT_EQ(std::string(buf, 100), z.substr(z.size() - 100));
}

// Seek accepts a target before the start without clamping it to 0; otherwise the read would return
// the first 8 bytes of the entry.
TEST_F(EntrySources, PositionBeforeTheStartReadsNothing) {
    SourcePtr s(NewEntryByteSource(archive.get()));
    ASSERT_EQ(s->Open("b.ogg"), 1);
    s->Seek(-1, 0);
    char buf[8];
    EXPECT_EQ(s->Read(buf, 8), 0u);
}

// The two references are the fixture's and the source's. release() hands the raw pointer over so
// that the fixture does not drop its reference a second time, and the 1 CloseArchive returns is
// the source's reference, still held.
TEST_F(EntrySources, KeepsItsArchiveAliveAndReadsAfterTheArchiveCloses) {
    SourcePtr s(NewEntryByteSource(archive.get()));
    ASSERT_EQ(s->Open("a.ogg"), 1);
    EXPECT_EQ(References(archive.get()), 2);
    // The holder closes and drops its reference: the open entry still reads.
    EXPECT_EQ(CloseArchive(archive.release()), 1);
    EXPECT_EQ(ReadAll(s.get(), 65536), a);
    EXPECT_EQ(s->Open("b.ogg"), 0);  // the closed archive finds nothing new
}

TEST_F(EntrySources, EntryPastTheEndOfTheFileIsAnError) {
    // Cut the archive inside a.ogg's data after opening it.
    const std::string path = dir.File("s.saf");
    std::string bytes = testing_support::ReadFile(path);
    // The index was read when SetUp opened the archive, so it still describes the full entry of
    // 50000 bytes. Open compares that range with the file as it is now and throws before any Read.
    bytes.resize(3000);
    WriteFile(path, bytes);
    SourcePtr s(NewEntryByteSource(archive.get()));
    EXPECT_THAT(ThrownMessage([&] { s->Open("a.ogg"); }), HasSubstr("'a.ogg' in '" + path + "' runs past the end"));
}

// Sizes from a damaged index are refused before a buffer of that size is
// allocated (4 GiB here), with an error naming the entry.
TEST(EntryByteSource, CompressedSizesTheFileCannotHoldAreRefused) {
    const std::string packed = Deflated(Pattern(3000, 4));
    // In a directory record the numbers are the index of its first child, 0, and the number of
    // children: here records 1 and 2. In a file record they are the first sector, the stored size
    // and the unpacked size, where an unpacked size of 0 marks an entry stored as it is.
    const RawArchive::Record root{RawArchive::Dir(" "), 1, 0, 2};
    // The first case claims more stored bytes than the file holds. The second has a true stored
    // size but claims an unpacked size that so few bytes cannot produce.
    const struct {
        uint32_t stored, unpacked;
        const char* expect;
    } cases[] = {
        {0xFFFFFFFFu, 0xFFFFFFFFu, "'z.ogg' in '%' is cut short: its 4294967295 stored bytes run past"},
        {static_cast<uint32_t>(packed.size()), 0xFFFFFFFFu, "cannot unpack to 4294967295 bytes"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expect);
        RawArchive raw;
        raw.records = {root, {"z.ogg", 1, c.stored, c.unpacked}, {"a.ogg", 2, 5, 0}};
        raw.payloads = {{1, packed}, {2, "abcde"}};
        const std::string path = dir.File("z.saf");
        WriteFile(path, raw.Build());
        ArchivePtr archive(OpenArchive5(path.c_str()));
        SourcePtr s(NewEntryByteSource(archive.get()));
        std::string expect = c.expect;
        // The % stands for the archive's path, known only at run time. The second message has none
        // and is left alone.
        if (const size_t at = expect.find('%'); at != std::string::npos) expect.replace(at, 1, path);
        EXPECT_THAT(ThrownMessage([&] { s->Open("z.ogg"); }), HasSubstr(expect));
        EXPECT_EQ(s->Open("a.ogg"), 1);  // the archive still serves its sound entries
    }
}

TEST_F(EntrySources, ReadReturnsTheBytesReallyRead) {
    SourcePtr s(NewEntryByteSource(archive.get()));
    ASSERT_EQ(s->Open("a.ogg"), 1);
    // The file loses the end of the entry while it is open.
    int32_t count = 0;
    const auto* index = static_cast<const ArchiveEntry32*>(ArchiveGetIndex(archive.get(), &count));
    uint64_t start = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Compares just the first five characters of the name field, so whatever pads the name
        // does not matter. The sector number is widened to 64 bits before it is multiplied.
        if (std::string(index[i].Name, 5) == "a.ogg") start = uint64_t{index[i].FirstSector} * kArchiveSectorSize;
    }
    // A start of 0 means no record matched, and the cut below would then fall in the wrong place.
    ASSERT_NE(start, 0u);
    ASSERT_EQ(truncate(dir.File("s.saf").c_str(), static_cast<off_t>(start + 1000)), 0);
    std::vector<char> buf(4096, '#');
    // 4096 bytes are asked for and 1000 are left. Read must report 1000, leave the buffer behind
    // them alone (the '#' at index 1000) and move the position by 1000, not by 4096.
    EXPECT_EQ(s->Read(buf.data(), 4096), 1000u);
    EXPECT_EQ(std::string(buf.data(), 1000), a.substr(0, 1000));
    EXPECT_EQ(buf[1000], '#');
    EXPECT_EQ(s->Tell(), 1000);
    EXPECT_EQ(s->Read(buf.data(), 4096), 0u);
}

// An open byte source touches nothing of the archive when it reads, so a
// stream can be read on another thread while the loaders use the archive.
TEST_F(EntrySources, ReadingOnAnotherThreadLeavesTheArchiveAlone) {
    SourcePtr s(NewEntryByteSource(archive.get()));
    ASSERT_EQ(s->Open("a.ogg"), 1);
    std::string streamed;
    std::thread reader([&] { streamed = ReadAll(s.get(), 1000); });
    // Alternates between a stored and a compressed entry so that both loading paths run beside the
    // reader. The checks here are EXPECT, not ASSERT: returning before join would destroy a
    // running std::thread, which terminates the program.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Load(archive.get(), i % 2 ? "b.ogg" : "z.txt"), i % 2 ? b : z);
    // streamed belongs to the reader thread until join returns; it must not be looked at earlier.
    reader.join();
    EXPECT_EQ(streamed, a);
}

TEST(EntryByteSource, PrivateDirectorySourceLeavesTheCallersOpen) {
    TempDir dir;
    WriteFile(dir.File("one.ogg"), "one");
    WriteFile(dir.File("two.ogg"), "two");
    ArchivePtr archive(OpenDirectoryArchive(dir.path().c_str()));
    // The caller has an entry open and keeps it selected throughout. Its handle and position are
    // compared again once the source is gone.
    ASSERT_EQ(archive->SelectEntry("two.ogg"), 1);
    const int callersFile = archive->GetHandle();
    {
        SourcePtr s(NewEntryByteSource(archive.get()));
        EXPECT_EQ(References(archive.get()), 1);  // it reads through its own copy
        ASSERT_EQ(s->Open("ONE.ogg"), 1);
        EXPECT_EQ(ReadAll(s.get(), 2), "one");
        // Releases by hand to see the count reach 0, which deletes the source. The release() after
        // it then makes the pointer forget the object, or its destructor would release it again.
        EXPECT_EQ(s->Release(), 0);
        s.release();
    }
    EXPECT_EQ(archive->GetHandle(), callersFile);
    char buf[3];
    EXPECT_EQ(archive->Read(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "two");
}

TEST(RefCount, ReleaseOfTheLastReferenceDeletesAndCountsStopAtZero) {
    // Static because a local struct's member functions cannot use the automatic variables of the
    // enclosing function.
    static int destroyed = 0;
    struct Probe : RefCounted<RefObject> {
        ~Probe() override { ++destroyed; }
    };
    auto* p = new Probe;
    // A new object starts with a count of one, owned by whoever created it, so the first AddRef
    // gives 2 and two Releases are needed to delete it.
    EXPECT_EQ(p->AddRef(), 2);
    EXPECT_EQ(p->Release(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(p->Release(), 0);
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
