/*
 * Loads whole entries through LoadArchiveEntry and LoadArchiveText, into a buffer they allocate or
 * one the caller passes, and checks content, reported size and error text. The tests run once over
 * a packed archive and once over a directory with the same entries, because callers must not be
 * able to tell the two apart.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/ArchiveFixture.h"

using testing::HasSubstr;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Both kinds of data source, with the same entries.
class Loaders : public testing::TestWithParam<bool> {
protected:
    // true builds the packed archive, false the directory. packed.txt is compressed in the first
    // and plain in the second, yet must load to the same 4096 bytes.
    void SetUp() override {
        if (GetParam()) {
            saf::SafWriter w;
            w.AddFile("ten.txt", "0123456789", saf::Compression::Store);
            w.AddFile("dir/packed.txt", packed, saf::Compression::Zlib);
            w.WriteFile(dir.File("a.saf"));
            archive.reset(OpenArchive5(dir.File("a.saf").c_str()));
        } else {
            mkdir(dir.File("dir").c_str(), 0755);
            WriteFile(dir.File("ten.txt"), "0123456789");
            WriteFile(dir.File("dir/packed.txt"), packed);
            archive.reset(OpenDirectoryArchive(dir.path().c_str()));
        }
    }
    TempDir dir;
    std::string packed = Pattern(4096, 5);
    ArchivePtr archive;
};

// The reported size includes the added zero: ten characters give 11. The expected string is built
// with an explicit length, since it would otherwise end before that zero.
TEST_P(Loaders, TextGetsATerminatingZero) {
    uint32_t size = 0;
    ArchiveBuffer text = LoadArchiveText(archive.get(), "TEN.TXT", &size);
    EXPECT_EQ(size, 11u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text.get()), 11), std::string("0123456789\0", 11));
}

TEST_P(Loaders, WholeEntryAtItsUnpackedSize) {
    uint32_t size = 0;
    ArchiveBuffer b = LoadArchiveEntry(archive.get(), "dir\\packed.txt", &size);
    EXPECT_EQ(AsString(b, size), packed);
    // The loader ends the entry when it is done, so none stays selected.
    EXPECT_EQ(archive->GetCurrentEntry(), nullptr);
}

TEST_P(Loaders, CallersBufferIsFilledAndNeverOverrun) {
    // One byte more than the 10 offered below; the '#' in the last place shows whether the loader
    // wrote past its limit.
    std::vector<char> buffer(11, '#');
    uint32_t size = 0;
    EXPECT_EQ(LoadArchiveEntry(archive.get(), "ten.txt", buffer.data(), 10, &size), buffer.data());
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(std::string(buffer.data(), 11), "0123456789#");

    // Too small, for text (one more byte) and for a compressed entry: an
    // error, and nothing past the buffer is touched (the sanitizer build
    // would see it).
    std::vector<char> small(10, '#');
    EXPECT_THAT(ThrownMessage([&] { LoadArchiveText(archive.get(), "ten.txt", small.data(), 10, nullptr); }),
                HasSubstr("does not fit a buffer of 10 bytes"));
    // Allocated at exactly 4095 bytes, one too few, so that a single byte too many leaves the heap
    // block and the sanitizer reports it.
    auto tight = std::make_unique<char[]>(4095);
    EXPECT_THAT(ThrownMessage([&] { LoadArchiveEntry(archive.get(), "dir/packed.txt", tight.get(), 4095, nullptr); }),
                HasSubstr("'dir/packed.txt'"));
    // For a packed archive the condition holds whatever its handle is; the check bites for a
    // directory alone.
    EXPECT_EQ(archive->GetHandle() == -1 || GetParam(), true);  // a directory source closed its file
    uint32_t exact = 0;
    // After two refused loads the same archive must still load the entry, and a buffer of exactly
    // its size is enough.
    auto fits = std::make_unique<char[]>(4096);
    LoadArchiveEntry(archive.get(), "dir/packed.txt", fits.get(), 4096, &exact);
    EXPECT_EQ(std::string(fits.get(), exact), packed);
}

TEST_P(Loaders, MissingEntryNamesThePathAsGiven) {
    EXPECT_EQ(ThrownMessage([&] { LoadArchiveText(archive.get(), "Dir/None.txt", nullptr); }),
              "File not found 'Dir/None.txt'.");
}

INSTANTIATE_TEST_SUITE_P(BothSources, Loaders, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Packed" : "Directory"; });

// A null archive gives the ordinary not-found error, so callers need no check of their own before
// loading.
TEST(LoadArchiveEntry, NullArchiveIsNotFound) {
    EXPECT_EQ(ThrownMessage([] { LoadArchiveEntry(nullptr, "x", nullptr); }), "File not found 'x'.");
}

}  // namespace
