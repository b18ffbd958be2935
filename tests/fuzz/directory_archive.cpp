// The directory archive's path resolution: the input is an entry path (up to
// its first zero byte) over a small fixed tree. Whatever it finds must be one
// of the tree's files, read back as written, and never anything outside the
// root: the files beside it and the directory whose name begins like the
// root's are there to be found by mistake.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "common/FuzzSupport.h"
#include "foundation/Archive.h"
#include "foundation/ByteSource.h"
#include "foundation/DirectoryArchive.h"

namespace {

// The files an entry path may lead to. Both the keys and the resolved paths are made canonical, so
// different spellings of one file compare equal.
struct Tree {
    std::string root;
    std::map<std::string, std::string> files;  // canonical path -> content
};

const Tree& FixedTree() {
    // Built for the first input and reused by the later ones, which only read it.
    static const Tree tree = [] {
        Tree t;
        const std::string base = fuzz::TempDir();
        t.root = base + "/data";
        // Writes a file and returns its canonical path, which exists only once the file does. The
        // caller decides whether the path enters the map.
        auto add = [&](const std::string& dir, const std::string& name, const std::string& content) {
            std::filesystem::create_directories(dir);
            const std::string path = dir + "/" + name;
            fuzz::WriteFile(path, content);
            return std::filesystem::canonical(path).string();
        };
        for (const auto& [dir, name, content] : {
                 // The first element names its type so that the braced ones after it can take the
                 // same type. The content with a leading zero byte gives its length of 6, since a
                 // plain literal would end at that zero.
                 std::tuple<std::string, std::string, std::string>{"", "a.txt", "alpha"},
                 {"/Sub", "B.Txt", "beta"},
                 {"/sub2/deeper", "c.bin", std::string("\0gamma", 6)},
                 {"/script", "\x95\x5C.txt", "cp932 name"},  // the second byte is a backslash
                 {"/script", "\xE8\xA1\xA8\xE5\x90\x8D.txt", "utf-8 name"},
                 {"/empty", "zero.dat", ""},
             })
            t.files[add(t.root + dir, name, content)] = content;
        // The directory is not in the map, so a path that resolves to it fails the check just as a
        // stray file does.
        std::filesystem::create_directories(t.root + "/emptydir");
        // The results of these three calls are dropped: the files exist on disk but not in the
        // map, so resolving to one of them is a finding.
        add(base, "outside.txt", "outside");
        add(base + "/data2", "a.txt", "the root's neighbour");
        // Meets a root joined without a separator: "data" and "sub/inner.txt" would give
        // "datasub/inner.txt", which exists.
        add(base + "/datasub", "inner.txt", "the root's neighbour");
        return t;
    }();
    return tree;
}

std::string ReadAll(ByteSource* source) {
    std::string out;
    char buffer[4096];
    while (size_t n = source->Read(buffer, sizeof buffer)) out.append(buffer, n);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietProcess();
    const Tree& tree = FixedTree();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Without a zero byte find gives npos, and substr then takes the whole input.
    const std::string path(bytes.substr(0, bytes.find('\0')));

    RefPtr<Archive> archive(OpenDirectoryArchive(tree.root.c_str()));
    auto* directory = static_cast<DirectoryArchive*>(archive.get());
    std::string resolved;
    const bool found = directory->ResolvePath(path.c_str(), resolved);
    std::error_code ec;
    // A failed canonical gives an empty path, which is no key of the map, so a path reported as
    // found but not present on disk fails the check below.
    const std::string canonical = found ? std::filesystem::canonical(resolved, ec).string() : std::string();
    // When nothing was found this is the end iterator; the later checks therefore test found
    // before they use it.
    const auto file = tree.files.find(canonical);
    FUZZ_CHECK(!found || file != tree.files.end(), "'%s' resolves to '%s', which is none of the tree's files",
               path.c_str(), resolved.c_str());

    FUZZ_CHECK(ArchiveHasEntry(archive.get(), path.c_str()) == (found ? 1 : 0),
               "'%s': the entry is found otherwise than the path resolves", path.c_str());
    const uint32_t entrySize = ArchiveBeginEntry(archive.get(), path.c_str());
    ArchiveEndEntry(archive.get());
    // A size of 0 stands for a missing entry as well as for an empty file: "a.txt" must give 5,
    // "zero.dat" and an unknown path 0.
    FUZZ_CHECK(entrySize == (found ? file->second.size() : 0), "'%s': an entry of %u bytes", path.c_str(), entrySize);

    ArchiveBuffer loaded;
    uint32_t loadedSize = 0;
    const bool ok = fuzz::Accepted([&] { loaded = LoadArchiveEntry(archive.get(), path.c_str(), &loadedSize); });
    // An empty file is found but cannot be loaded, so "zero.dat" must be refused here although
    // ArchiveHasEntry reports it.
    FUZZ_CHECK(ok == (found && !file->second.empty()), "'%s': loaded otherwise than found", path.c_str());
    if (ok)
        FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(loaded.get()), loadedSize) == file->second,
                   "'%s' loads other bytes than its file's", path.c_str());

    RefPtr<ByteSource> source(NewEntryByteSource(archive.get()));
    // The byte source follows the same rule as the load: it opens for a found file with content
    // and answers 0 otherwise, here without an exception being expected.
    const int opened = source->Open(path.c_str());
    FUZZ_CHECK(opened == (found && !file->second.empty() ? 1 : 0), "'%s': the byte source opens otherwise",
               path.c_str());
    // Read until it gives 0 bytes, the stream must equal the whole content, including the zero
    // byte at the start of "c.bin".
    if (opened) FUZZ_CHECK(ReadAll(source.get()) == file->second, "'%s' streams other bytes", path.c_str());
    return 0;
}
