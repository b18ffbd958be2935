/*
 * Maps entry paths to files below one directory and reads them through a single descriptor.
 * ArchiveOpen stores the directory, SelectEntry resolves a path component by component and opens
 * the file, and the size, read and seek calls then work on that file until EndEntry, Close or
 * another SelectEntry. Tell, Read and SeekSectors share the descriptor's file position, and
 * ReadEntryData moves it as well.
 */
#include "foundation/DirectoryArchive.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/ArchiveBase.h"
#include "foundation/Cp932.h"
#include "host/TextConvert.h"

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// ASCII-only case folding for names on disk in UTF-8, where no byte of a
// multi-byte character is an ASCII letter.
bool EqualsNoCaseUtf8(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (cp932::ToUpperAscii(a[i]) != cp932::ToUpperAscii(b[i])) return false;
    }
    return true;
}

// stat follows symbolic links, so a link counts as whatever it points to.
bool HasType(const std::string& path, bool directory) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    return directory ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

// Finds the name on disk of one path component inside dir: the exact name
// first, then a scan that ignores ASCII case.
bool FindComponent(const std::string& dir, std::string_view component, bool directory, std::string& out) {
    std::string utf8;
    // An empty utf8 marks a name without a conversion; both the exact test and the scan below then
    // skip the UTF-8 form.
    if (!host::Utf8FromCp932(component, utf8)) utf8.clear();
    for (std::string_view exact : {component, std::string_view(utf8)}) {
        if (exact.empty()) continue;
        if (HasType(dir + "/" + std::string(exact), directory)) {
            out.assign(exact);
            return true;
        }
    }
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    bool found = false;
    while (dirent* e = ::readdir(d)) {
        std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        // The name on disk may be in either encoding, so it is compared once as CP932 and once as
        // UTF-8. The CP932 comparison must leave second bytes unfolded, while the UTF-8 one can
        // fold byte by byte.
        if (!cp932::EqualsNoCase(name, component) && !(!utf8.empty() && EqualsNoCaseUtf8(name, utf8))) continue;
        std::string candidate = dir + "/" + std::string(name);
        // A match of the wrong kind does not end the scan: with a directory "DATA" and a file
        // "data", the search goes on until the wanted kind turns up.
        if (HasType(candidate, directory)) {
            out.assign(name);
            found = true;
            break;
        }
    }
    ::closedir(d);
    return found;
}

}  // namespace

Archive* NewDirectoryArchive() {
    return new DirectoryArchive();
}

Archive* OpenDirectoryArchive(const char* directory) {
    Archive* archive = NewDirectoryArchive();
    if (directory) archive->ArchiveOpen(directory);
    return archive;
}

DirectoryArchive::~DirectoryArchive() {
    Close();
}

// The directory is not looked at here, so 1 does not mean that it exists; a wrong name shows up
// later as entries that are not found.
int DirectoryArchive::ArchiveOpen(const char* directory) {
    Close();
    if (!directory) return 0;
    directory_ = directory;
    open_ = true;
    return 1;
}

void DirectoryArchive::Close() {
    EndEntry();
    directory_.clear();
    open_ = false;
}

int64_t DirectoryArchive::Tell() {
    if (!file_.valid()) return 0;
    return ::lseek(file_.get(), 0, SEEK_CUR);
}

int32_t DirectoryArchive::FindEntry(const void* entries, int32_t count, const char* path) {
    return FindFlatEntry(entries, count, path);
}

// With directory "data", the path "BGM\.\a.ogg" is split into "BGM", "." and "a.ogg", and may
// resolve to "data/bgm/a.ogg" if the directory on disk is in lower case. out is written only on
// success.
bool DirectoryArchive::ResolvePath(const char* path, std::string& out) const {
    if (!open_ || !path) return false;
    std::string_view p(path);
    if (p.empty() || IsSeparator(p[0])) return false;
    // A drive names a place outside the directory, too.
    if (p.size() >= 2 && p[1] == ':' && !cp932::IsLeadByte(static_cast<unsigned char>(p[0]))) return false;

    std::vector<std::string_view> components;
    size_t start = 0;
    for (size_t i = 0; i < p.size();) {
        size_t n = cp932::CharLength(p, i);
        // A 0x5C that is the second byte of a character arrives here as part of a step of 2, so it
        // does not split the name.
        if (n == 1 && IsSeparator(p[i])) {
            components.push_back(p.substr(start, i - start));
            start = i + 1;
        }
        i += n;
    }
    components.push_back(p.substr(start));

    std::string current = directory_.empty() ? std::string(".") : directory_;
    for (size_t k = 0; k < components.size(); ++k) {
        const bool last = k + 1 == components.size();
        std::string_view c = components[k];
        if (c == "..") return false;
        // Empty and "." components are skipped inside a path, so "a//b" works like "a/b". At the
        // end they would name a directory, which is not an entry.
        if (c.empty() || c == ".") {
            if (last) return false;
            continue;
        }
        std::string onDisk;
        // All components but the last must be directories, and the last must be a regular file.
        if (!FindComponent(current, c, !last, onDisk)) return false;
        current += "/";
        current += onDisk;
    }
    out = std::move(current);
    return true;
}

// The previous entry is closed before the lookup, so after a failure no entry is open and the
// reading calls return nothing.
int DirectoryArchive::SelectEntry(const char* path) {
    EndEntry();
    std::string file;
    if (!ResolvePath(path, file)) return 0;
    int fd = OpenRegularFile(file.c_str());
    if (fd < 0) return 0;
    file_.reset(fd);
    return 1;
}

uint32_t DirectoryArchive::GetStoredSize() {
    if (!file_.valid()) return 0;
    struct stat st;
    // A size that does not fit in 32 bits is reported as 0, the same answer as for no open entry,
    // rather than wrapped to a wrong small number.
    if (::fstat(file_.get(), &st) != 0 || st.st_size > static_cast<off_t>(UINT32_MAX)) return 0;
    return static_cast<uint32_t>(st.st_size);
}

size_t DirectoryArchive::Read(void* destination, size_t n) {
    if (!file_.valid()) return 0;
    return ReadFull(file_.get(), destination, n);
}

void* DirectoryArchive::ReadEntry(const char*, void*, uint32_t, uint32_t* outN) {
    // The flat lookup over an index this source never has.
    if (outN) *outN = 0;
    return nullptr;
}

// Reads from the start of the selected file wherever the position was, and leaves the position
// after the bytes read. The entry argument is ignored. With n of 0 the whole file is read, so
// destination must have room for GetStoredSize() bytes; outN tells how many really arrived.
void* DirectoryArchive::ReadEntryData(const void*, void* destination, uint32_t n, uint32_t* outN) {
    if (!file_.valid()) {
        if (outN) *outN = 0;
        return nullptr;
    }
    if (n == 0) n = GetStoredSize();
    ::lseek(file_.get(), 0, SEEK_SET);
    const size_t got = ReadFull(file_.get(), destination, n);
    if (outN) *outN = static_cast<uint32_t>(got);
    return destination;
}

int32_t DirectoryArchive::SeekSectors(int32_t sectors, int origin) {
    if (!file_.valid() || (origin != 0 && origin != 1)) return 0;
    // Widened before the multiplication, so that a large sector count does not overflow 32 bits.
    const off_t move = static_cast<off_t>(sectors) * kArchiveSectorSize;
    off_t pos = ::lseek(file_.get(), move, origin == 0 ? SEEK_SET : SEEK_CUR);
    // A refused move, such as one to before the start, leaves the position alone; the result is
    // then the current sector.
    if (pos < 0) pos = ::lseek(file_.get(), 0, SEEK_CUR);
    // A position inside a sector is rounded down to that sector's number.
    return static_cast<int32_t>(pos / kArchiveSectorSize);
}

const void* DirectoryArchive::GetIndex(int32_t* outCount) {
    if (outCount) *outCount = 0;
    return nullptr;
}
