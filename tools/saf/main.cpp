// saf: packs a directory tree into a .saf archive, lists an archive's entries
// and extracts one. Paths on the command line and in the output are UTF-8;
// inside an archive they are CP932.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Archive.h"
#include "foundation/Cp932.h"
#include "foundation/ExceptionHandle.h"
#include "host/TextConvert.h"
#include "tools/saf/SafWriter.h"

namespace {

// A wrong command line exits with 2; a command that fails exits with 1.
int Usage() {
    std::fputs(
        "usage: saf pack [--store | --zlib] OUT.saf DIR\n"
        "       saf list ARCHIVE\n"
        "       saf extract ARCHIVE ENTRY\n",
        stderr);
    return 2;
}

// fread returns 0 both at the end of the file and on an error, so ferror has to tell them apart,
// and must be asked before fclose.
std::string ReadWholeFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw saf::PackError("cannot read '" + path + "'");
    std::string data;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    const bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) throw saf::PackError("cannot read '" + path + "'");
    return data;
}

// A name on disk in CP932: converted from UTF-8, or taken as it is when it
// already is CP932.
std::string DiskNameToCp932(const std::string& name, const std::string& shownPath) {
    // UTF-8 is tried first. The second conversion is only a test of whether the bytes read as
    // CP932; its text is dropped and the name is returned unchanged.
    std::string out;
    if (host::Cp932FromUtf8(name, out)) return out;
    std::string check;
    if (host::Utf8FromCp932(name, check)) return name;
    throw saf::PackError("cannot pack '" + shownPath + "': its name has no CP932 form");
}

// Adds everything below diskDir to the writer, calling itself for each directory. The two paths
// grow side by side: diskDir keeps the bytes of the names on disk, archiveDir holds them in CP932
// and is empty at the top.
void AddTree(saf::SafWriter& writer, const std::string& diskDir, const std::string& archiveDir,
             saf::Compression compression) {
    DIR* d = ::opendir(diskDir.c_str());
    if (!d) throw saf::PackError("cannot read the directory '" + diskDir + "'");
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    }
    ::closedir(d);
    // readdir gives names in no set order. The writer sorts the entries itself, so this sort only
    // settles which name is reported first when several cannot be packed.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string disk = diskDir + "/" + name;
        const std::string inArchive = (archiveDir.empty() ? "" : archiveDir + "/") + DiskNameToCp932(name, disk);
        struct stat st;
        // stat follows symbolic links, so a link is packed as the file or directory it points to,
        // and a link to nothing ends the packing.
        if (::stat(disk.c_str(), &st) != 0) throw saf::PackError("cannot read '" + disk + "'");
        if (S_ISDIR(st.st_mode)) {
            // Added before going down into it, so that an empty directory gets an entry too. Files
            // found inside then meet the existing node in Walk.
            writer.AddDirectory(inArchive);
            AddTree(writer, disk, inArchive, compression);
        } else if (S_ISREG(st.st_mode)) {
            writer.AddFile(inArchive, ReadWholeFile(disk), compression);
        } else {
            throw saf::PackError("cannot pack '" + disk + "': neither a file nor a directory");
        }
    }
}

int Pack(int argc, char** argv) {
    saf::Compression compression = saf::Compression::Auto;
    // argv[1] is the command, so options start at 2. They must stand before OUT.saf, as the loop
    // ends at the first argument without "--". If both are given, the last one counts.
    int i = 2;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
        if (std::strcmp(argv[i], "--store") == 0)
            compression = saf::Compression::Store;
        else if (std::strcmp(argv[i], "--zlib") == 0)
            compression = saf::Compression::Zlib;
        else
            return Usage();
    }
    if (argc - i != 2) return Usage();
    const std::string out = argv[i];
    const std::string dir = argv[i + 1];
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw saf::PackError("'" + dir + "' is no directory");
    saf::SafWriter writer;
    AddTree(writer, dir, "", compression);
    writer.WriteFile(out);
    return 0;
}

// Closes the archive however the command ends.
struct ArchiveScope {
    Archive* archive;
    ~ArchiveScope() { CloseArchive(archive); }
};

// Prints the files among the entries from first to first + children, and calls itself for the
// directories. prefix stays in CP932; the whole path is converted only when it is printed.
void ListDirectory(const ArchiveEntry32* index, int32_t count, uint32_t first, uint32_t children,
                   const std::string& prefix, std::vector<bool>& visited) {
    // Both numbers come from the archive, so the sum is made in 64 bits and the range is also cut
    // at count. With first 0xFFFFFFFF and children 2, a 32-bit sum would wrap to 1.
    for (uint64_t k = first; k < static_cast<uint64_t>(first) + children && k < static_cast<uint64_t>(count); ++k) {
        const ArchiveEntry32& e = index[k];
        // A name of the full 20 bytes has no terminator, so the length is given and the blank
        // padding is taken off afterwards.
        std::string name(e.Name, sizeof e.Name);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (static_cast<unsigned char>(e.Name[0]) & kArchiveDirectoryBit) {
            if (visited[k]) continue;  // a damaged index may list a directory twice
            // Marking the directory before going down also ends a loop, where a directory's range
            // contains itself or a directory above it.
            visited[k] = true;
            // name cannot be empty here: a first byte with the directory bit set is not a blank,
            // so the loop above stopped at it.
            name[0] = static_cast<char>(name[0] & ~kArchiveDirectoryBit);
            ListDirectory(index, count, e.FirstSector, e.UnpackedSize, prefix + name + "/", visited);
        } else {
            std::printf("%s\n", host::Utf8FromCp932(prefix + name).c_str());
        }
    }
}

int List(const char* path) {
    Archive* archive = OpenArchive5(path);
    ArchiveScope scope{archive};
    int32_t count = 0;
    const auto* index = static_cast<const ArchiveEntry32*>(ArchiveGetIndex(archive, &count));
    if (!index) return 0;
    std::vector<bool> visited(static_cast<size_t>(count), false);
    // The root is listed by the call below, so an entry pointing back to index 0 must count as
    // already seen.
    visited[0] = true;
    ListDirectory(index, count, index[0].FirstSector, index[0].UnpackedSize, "", visited);
    return 0;
}

// Writes the entry's unpacked bytes to standard output and nothing else; messages go to stderr.
// The name is converted first because entries are looked up in CP932, so a name without that form
// fails before the archive is opened.
int Extract(const char* path, const char* entryUtf8) {
    std::string entry;
    if (!host::Cp932FromUtf8(entryUtf8, entry))
        throw saf::PackError(std::string("'") + entryUtf8 + "' has no CP932 form");
    Archive* archive = OpenArchive5(path);
    ArchiveScope scope{archive};
    // An empty entry exists but has nothing to write; the loader refuses it.
    if (ArchiveHasEntry(archive, entry.c_str()) && ArchiveBeginEntry(archive, entry.c_str()) == 0) {
        ArchiveEndEntry(archive);
        return 0;
    }
    uint32_t size = 0;
    ArchiveBuffer data = LoadArchiveEntry(archive, entry.c_str(), &size);
    // The flush is checked here because a write error, such as a full disk, may only show when the
    // buffer is written out. Without it the command could return 0 for a truncated file.
    if (std::fwrite(data.get(), 1, size, stdout) != size || std::fflush(stdout) != 0) {
        std::fputs("saf: cannot write to standard output\n", stderr);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    try {
        // Pack counts its own arguments because of its options. The other commands take a fixed
        // number, and any other count falls through to Usage.
        if (command == "pack") return Pack(argc, argv);
        if (command == "list" && argc == 3) return List(argv[2]);
        if (command == "extract" && argc == 4) return Extract(argv[2], argv[3]);
        return Usage();
    } catch (const ExceptionHandle& e) {
        // These messages are in CP932 and need converting, while the text of a PackError is
        // already UTF-8.
        std::fprintf(stderr, "saf: %s\n", host::Utf8FromCp932(e.Message).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "saf: %s\n", e.what());
    }
    return 1;
}
