/*
 * Runs the archive tool as a separate process and checks its exit status, output and error text,
 * then reads the archives it wrote through the program's own archive code. The fixture builds a
 * small tree of files in a temporary directory and keeps their names and contents in a table.
 * Packing, listing and extraction are compared with that table, so the input is also the expected
 * result. RunTool is the single way to the tool: it goes through the shell and leaves the tool's
 * stderr in the fixture's directory.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/Archive.h"
#include "support/TestText.h"

using testing::HasSubstr;
using testing_support::ReadFile;
using testing_support::Sjis;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// In C++20 a u8 literal is made of char8_t, which std::string does not take, so the UTF-8 bytes
// are copied over unchanged.
std::string U8(std::u8string_view s) {
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

struct Result {
    // The exit code, or -1 if the pipe could not be opened or the process did not end by exiting.
    int status;
    std::string out;
    std::string err;
};

// Runs the tool with its arguments (each quoted for the shell).
Result RunTool(const TempDir& dir, const std::vector<std::string>& args) {
    // Single quotes keep spaces and backslashes literal, as "BGM\\More\\DEEP.TXT" needs. An
    // argument must not contain a single quote itself.
    std::string cmd = std::string("'") + SAF_TOOL + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    // popen captures only stdout, so stderr goes to a file. Each run in the same directory
    // overwrites it, which is why the text is copied into the result.
    const std::string errFile = dir.File("stderr.txt");
    cmd += " 2>'" + errFile + "'";
    FILE* p = popen(cmd.c_str(), "r");
    Result r{-1, {}, {}};
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // Called after the loop has drained stdout, so the tool cannot hang on a full pipe. It waits
    // for the process to end, so the error file is complete when it is read next.
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.err = ReadFile(errFile);
    return r;
}

// The same size and seed give the same bytes, so a test can call this again for the expected data
// instead of keeping a copy.
std::string Bytes(size_t n, unsigned seed) {
    // Noise: it does not compress, so the packer stores it.
    std::string s(n, '\0');
    uint32_t x = seed;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // Takes the top byte because the low bits of such a generator repeat after a short period.
        s[i] = static_cast<char>(x >> 24);
    }
    return s;
}

class SafTool : public testing::Test {
protected:
    void SetUp() override {
        tree = dir.File("tree");
        // mkdir makes one level at a time, so the root ("") and "/bgm" must come before what lies
        // in them. "/empty dir" gets no file and must not show up in the listing.
        for (const char* d : {"", "/bgm", "/bgm/more", "/system", "/empty dir"}) mkdir((tree + d).c_str(), 0755);
        mkdir((tree + U8(u8"/x画像")).c_str(), 0755);
        files = {
            {"bgm/BGM01.ogg", Bytes(10000, 1)},
            {"bgm/more/deep.txt", std::string(5000, 'd')},
            {U8(u8"x画像/b背景01.gdt"), Bytes(3000, 2)},
            {U8(u8"system/a名前.txt"), std::string(400, 'n')},
            {"system/zero.bin", ""},
            {"top.txt", "top level"},
        };
        for (const auto& [path, data] : files) WriteFile(tree + "/" + path, data);
        archive = dir.File("out.saf");
    }

    TempDir dir;
    std::string tree, archive;
    std::vector<std::pair<std::string, std::string>> files;
};

TEST_F(SafTool, PackListExtractRoundTrip) {
    Result pack = RunTool(dir, {"pack", archive, tree});
    ASSERT_EQ(pack.status, 0) << pack.err;

    Result list = RunTool(dir, {"list", archive});
    ASSERT_EQ(list.status, 0) << list.err;
    std::vector<std::string> listed;
    // Takes only lines that end in a newline, so an unterminated last name would be missing from
    // the comparison.
    for (size_t start = 0, nl; (nl = list.out.find('\n', start)) != std::string::npos; start = nl + 1)
        listed.push_back(list.out.substr(start, nl - start));
    std::vector<std::string> expected;
    for (const auto& f : files) expected.push_back(f.first);
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);

    for (const auto& [path, data] : files) {
        SCOPED_TRACE(path);
        Result x = RunTool(dir, {"extract", archive, path});
        EXPECT_EQ(x.status, 0) << x.err;
        EXPECT_EQ(x.out, data);
    }
    // Lookups ignore case and take either separator.
    EXPECT_EQ(RunTool(dir, {"extract", archive, "BGM\\More\\DEEP.TXT"}).out, std::string(5000, 'd'));

    // The program reads the same archive with the CP932 names.
    RefPtr<Archive> a(OpenArchive5(archive.c_str()));
    uint32_t size = 0;
    ArchiveBuffer b = LoadArchiveEntry(a.get(), Sjis(u8"X画像\\B背景01.GDT").c_str(), &size);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.get()), size), Bytes(3000, 2));
    // Compressible data went in compressed, the rest stored.
    EXPECT_EQ(ArchiveBeginEntry(a.get(), "bgm/more/deep.txt"), 5000u);
    // The sizes belong to the entry begun last, so each check must follow its own
    // ArchiveBeginEntry.
    EXPECT_LT(a->GetStoredSize(), 5000u);
    EXPECT_EQ(ArchiveBeginEntry(a.get(), "bgm/BGM01.ogg"), 10000u);
    EXPECT_EQ(a->GetStoredSize(), 10000u);
    EXPECT_EQ(a->GetUnpackedSize(), 0u);
}

// --store leaves even the 5000 equal letters uncompressed, shown by an unpacked size of 0. --zlib
// compresses even noise, so there the unpacked size is the full 10000.
TEST_F(SafTool, StoreAndZlibOptions) {
    ASSERT_EQ(RunTool(dir, {"pack", "--store", archive, tree}).status, 0);
    RefPtr<Archive> stored(OpenArchive5(archive.c_str()));
    EXPECT_EQ(ArchiveBeginEntry(stored.get(), "bgm/more/deep.txt"), 5000u);
    EXPECT_EQ(stored->GetUnpackedSize(), 0u);

    const std::string zipped = dir.File("z.saf");
    ASSERT_EQ(RunTool(dir, {"pack", "--zlib", zipped, tree}).status, 0);
    RefPtr<Archive> z(OpenArchive5(zipped.c_str()));
    EXPECT_EQ(ArchiveBeginEntry(z.get(), "bgm/BGM01.ogg"), 10000u);
    EXPECT_EQ(z->GetUnpackedSize(), 10000u);
    EXPECT_EQ(RunTool(dir, {"extract", zipped, "bgm/BGM01.ogg"}).out, Bytes(10000, 1));
}

TEST_F(SafTool, ErrorsGiveTheMessageAndStatusOne) {
    ASSERT_EQ(RunTool(dir, {"pack", archive, tree}).status, 0);
    Result missing = RunTool(dir, {"extract", archive, "bgm/none.ogg"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("File not found 'bgm/none.ogg'."));

    std::string bytes = ReadFile(archive);
    // Twenty bytes end inside the index, so both commands must fail while opening the archive and
    // print nothing to stdout.
    bytes.resize(20);
    const std::string cut = dir.File("cut.saf");
    WriteFile(cut, bytes);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list", cut}, std::vector<std::string>{"extract", cut, "top.txt"}}) {
        Result r = RunTool(dir, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, HasSubstr("is damaged: the index is cut short"));
        EXPECT_EQ(r.out, "");
    }
    Result none = RunTool(dir, {"list", dir.File("none.saf")});
    EXPECT_EQ(none.status, 1);
    EXPECT_THAT(none.err, HasSubstr("ArchiveOpen: File not found"));
}

TEST_F(SafTool, RefusesNamesThatCannotBeFound) {
    struct Case {
        std::string name;
        const char* why;
    };
    // In CP932 a kanji takes two bytes and a half-width katakana one, and both begin at 0x80 or
    // above. The third name has 21 bytes, one over the limit.
    const std::vector<Case> cases = {
        {U8(u8"画像.gdt"), "first byte is 0x80 or above"},
        {U8(u8"ｶﾅ.txt"), "first byte is 0x80 or above"},
        {"twenty-one-chars.text", "longer than 20 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TempDir bad;
        WriteFile(bad.File(c.name), "x");
        Result r = RunTool(dir, {"pack", dir.File("bad.saf"), bad.path()});
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, HasSubstr(c.why));
        EXPECT_THAT(r.err, HasSubstr(c.name));
        struct stat st;
        EXPECT_NE(stat(dir.File("bad.saf").c_str(), &st), 0);  // nothing written
    }
    // Needs a file system that tells case apart; elsewhere the second write would replace the
    // first file.
    TempDir twins;
    WriteFile(twins.File("a.txt"), "1");
    WriteFile(twins.File("A.TXT"), "2");
    Result r = RunTool(dir, {"pack", dir.File("twins.saf"), twins.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("regardless of case"));
}

}  // namespace
