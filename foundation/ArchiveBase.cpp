/*
 * Opens packed archives, looks entries up in their index and reads or decodes the entries' bytes;
 * one implementation serves several formats, steered by the Format that a constructor passes up.
 * ArchiveOpen loads the index, unscrambles it for the versions the format names and checks
 * directory ranges in tree formats. SelectEntry then picks an entry and moves the file to its
 * first sector. Read, ReadDecode and SeekSectors with origin 1 go on from the current file
 * position, so the order of these calls matters. ReadEntry and ReadEntryData ignore the selection
 * but move that same position.
 */
#include "foundation/ArchiveBase.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <string_view>

#include "foundation/Cp932.h"
#include "foundation/DebugOutput.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/LittleEndian.h"
#include "foundation/Lzss.h"

namespace {

constexpr size_t kHeaderSize = 4;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The looked-for name (blanks assumed after its end) against a padded name
// field, ASCII case ignored; the second byte of a two-byte character is never
// folded. A name longer than the field matches nothing.
bool FieldMatches(const char* field, size_t width, std::string_view name, bool clearDirectoryBit) {
    if (name.size() > width) return false;
    bool secondByte = false;
    for (size_t i = 0; i < width; ++i) {
        auto f = static_cast<unsigned char>(field[i]);
        // A directory is flagged in the first byte of its name, so the bit has to go before the
        // comparison, or a plainly spelled name would not match.
        if (i == 0 && clearDirectoryBit) f &= static_cast<unsigned char>(~kArchiveDirectoryBit);
        auto c = static_cast<unsigned char>(i < name.size() ? name[i] : ' ');
        // Second bytes overlap the ASCII letters: 0x83 0x41 and 0x83 0x61 are different
        // characters, and folding would make them equal.
        if (!secondByte) {
            f = static_cast<unsigned char>(cp932::ToUpperAscii(static_cast<char>(f)));
            c = static_cast<unsigned char>(cp932::ToUpperAscii(static_cast<char>(c)));
        }
        if (f != c) return false;
        secondByte = !secondByte && i < name.size() && cp932::IsLeadByte(c);
    }
    return true;
}

// The flat lookup over records of recordSize bytes whose names are the first
// nameSize bytes: the index of the first match, or -1.
int32_t FindFlatIn(const void* entries, size_t recordSize, size_t nameSize, int32_t count, const char* name) {
    if (!entries || !name) return -1;
    std::string_view wanted(name);
    // The caller may pass the name already padded: trailing blanks are the padding.
    while (!wanted.empty() && wanted.back() == ' ') wanted.remove_suffix(1);
    const auto* p = static_cast<const uint8_t*>(entries);
    for (int32_t i = 0; i < count; ++i) {
        const auto* field = reinterpret_cast<const char*>(p + static_cast<size_t>(i) * recordSize);
        if (FieldMatches(field, nameSize, wanted, false)) return i;
    }
    return -1;
}

// Splits an entry path into its directory part (with the final separator)
// and its final name; a drive ("c:") is dropped.
void SplitPath(std::string_view path, std::string_view& directory, std::string_view& name) {
    // One character and a colon count as a drive, so "c:data\x.bin" gives "data\" and "x.bin".
    if (path.size() >= 2 && path[1] == ':' && !cp932::IsLeadByte(static_cast<unsigned char>(path[0])))
        path.remove_prefix(2);
    size_t end = 0;  // one past the last separator
    for (size_t i = 0; i < path.size();) {
        // Going by whole characters matters because the second byte of a two-byte character can be
        // 0x5C, the code of the backslash, and must not split the path.
        size_t n = cp932::CharLength(path, i);
        if (n == 1 && IsSeparator(path[i])) end = i + 1;
        i += n;
    }
    directory = path.substr(0, end);
    name = path.substr(end);
}

// Frees the inflate state however the decoding ends.
struct InflateGuard {
    // Has to point to a stream that inflateInit accepted; Inflate therefore creates the guard only
    // after that check.
    z_stream* stream;
    ~InflateGuard() { inflateEnd(stream); }
};

}  // namespace

// The counter restarts per record, so a record can be unscrambled without the ones before it.
// Bytes after the last whole record stay untouched: with 50 bytes and 24-byte records, the final 2
// are left alone.
void ScrambleIndex(void* index, size_t bytes, size_t entrySize, uint8_t start) {
    auto* p = static_cast<uint8_t*>(index);
    for (size_t base = 0; base + entrySize <= bytes; base += entrySize) {
        uint8_t counter = start;
        for (size_t i = 0; i < entrySize; ++i) p[base + i] ^= counter++;
    }
}

int32_t FindFlatEntry(const void* entries24, int32_t count, const char* name) {
    return FindFlatIn(entries24, sizeof(ArchiveEntry24), ArchiveEntry24::kNameSize, count, name);
}

// The flat reader with LZSS entries.
ArchiveBase::ArchiveBase()
    : ArchiveBase(Format{ArchiveEntry24::kNameSize,
                         false,
                         false,
                         Decoder::Lzss,
                         kIndexScrambleStart24,
                         {0x0301, 0},
                         "ArchiveBase::ReadDecode"}) {}

ArchiveBase::ArchiveBase(const Format& format) : format_(format) {}

ArchiveBase::~ArchiveBase() {
    Close();
}

Archive3::Archive3()
    : Archive3(Format{ArchiveEntry24::kNameSize,
                      false,
                      false,
                      Decoder::Zlib,
                      kIndexScrambleStart24,
                      {0x0301, 0},
                      "Archive3::ReadDecode"}) {}

// The Format goes up through the protected constructors, so the public ones of the base classes do
// not run. Two index versions are unscrambled here, and SetIndexBuffer has no effect on this
// reader.
Archive4::Archive4()
    : Archive4(Format{ArchiveEntry24::kNameSize,
                      true,
                      true,
                      Decoder::Zlib,
                      kIndexScrambleStart24,
                      {0x0301, 0x0401},
                      "Archive3::ReadDecode"}) {}

// Nothing is open yet: a flat reader needs SetIndexBuffer and then ArchiveOpen, while the one from
// NewArchive4 needs only ArchiveOpen.
Archive* NewArchiveBase() {
    return new ArchiveBase();
}
Archive* NewArchive3() {
    return new Archive3();
}
Archive* NewArchive4() {
    return new Archive4();
}

// Three little-endian 32-bit values follow the name: at offsets 12, 16 and 20 of a 24-byte record,
// at 20, 24 and 28 of a 32-byte one. The name pointer refers into the index itself, has no
// terminator and is valid only as long as the index. The number i is not checked here; callers
// keep it in range.
ArchiveBase::Record ArchiveBase::RecordAt(const void* entries, int32_t i) const {
    const auto* p = static_cast<const uint8_t*>(entries) + static_cast<size_t>(i) * RecordSize();
    const size_t w = static_cast<size_t>(format_.nameSize);
    return Record{reinterpret_cast<const char*>(p), ReadLe32(p + w), ReadLe32(p + w + 4), ReadLe32(p + w + 8)};
}

// In flat formats the bit has no meaning, so a name that happens to have it set still counts as a
// file.
bool ArchiveBase::IsDirectory(const Record& r) const {
    return format_.directories && (static_cast<unsigned char>(r.name[0]) & kArchiveDirectoryBit);
}

// Gives a terminated copy for messages, without the directory bit and the padding.
std::string ArchiveBase::RecordName(const Record& r) const {
    std::string s(r.name, static_cast<size_t>(format_.nameSize));
    if (IsDirectory(r)) s[0] = static_cast<char>(s[0] & ~kArchiveDirectoryBit);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Only the pointer is kept, so the buffer must stay alive while the index is in use. It takes
// effect at the next ArchiveOpen and needs 24 bytes per entry, for example 2400 bytes for 100
// entries.
void ArchiveBase::SetIndexBuffer(void* buffer, size_t size) {
    if (format_.ownsIndex) return;  // these readers allocate their own index
    callerIndex_ = buffer;
    callerIndexSize_ = size;
}

// Returns 1 or throws. The previous archive is closed first, and the file and index members are
// set only at the end, so after a failure no file is open and the local descriptor and index are
// freed on the way out.
int ArchiveBase::ArchiveOpen(const char* path) {
    Close();
    const char* shown = path ? path : "";
    uint64_t fileSize = 0;
    FileDescriptor file(OpenRegularFile(path, &fileSize));
    if (!file.valid()) ORVELLA_THROW("ArchiveOpen: File not found '%s'.", shown);

    uint8_t header[kHeaderSize];
    if (ReadFull(file.get(), header, sizeof header) != sizeof header)
        ORVELLA_THROW("ArchiveOpen: '%s' is damaged: the header is cut short.", shown);
    const uint16_t version = ReadLe16(header);
    const int32_t count = ReadLe16(header + 2);
    // Entry 0 is the root of the tree and FindInTree starts from it, so a tree without entries
    // cannot be used.
    if (format_.directories && count == 0)
        ORVELLA_THROW("ArchiveOpen: '%s' is damaged: the index has no entries.", shown);

    // The count is 16 bits wide, so even 65535 records of 32 bytes come to only 2097120 bytes.
    const size_t bytes = static_cast<size_t>(count) * RecordSize();
    uint8_t* index;
    std::unique_ptr<uint8_t[]> owned;
    if (format_.ownsIndex) {
        owned = std::make_unique<uint8_t[]>(bytes ? bytes : 1);
        index = owned.get();
    } else {
        // The size is checked before the read, because the index goes straight into the caller's
        // memory.
        if (!callerIndex_ || callerIndexSize_ < bytes)
            ORVELLA_THROW("ArchiveOpen: the index of '%s' (%d entries) does not fit the index buffer.", shown, count);
        index = static_cast<uint8_t*>(callerIndex_);
    }
    const size_t got = ReadFull(file.get(), index, bytes);
    if (got != bytes)
        ORVELLA_THROW("ArchiveOpen: '%s' is damaged: the index is cut short (%zu of %zu bytes).", shown, got, bytes);
    // An index of a version not listed is used as read. The test for 0 keeps an unused slot from
    // matching an archive whose version is 0.
    for (uint16_t v : format_.scrambledVersions) {
        if (v != 0 && v == version) {
            ScrambleIndex(index, bytes, RecordSize(), format_.scrambleStart);
            break;
        }
    }
    // Set before the check because the messages of ValidateTree use name_; it is cleared again if
    // the check throws.
    name_ = shown;
    if (format_.directories) {
        try {
            ValidateTree(index, count);
        } catch (...) {
            name_.clear();
            throw;
        }
    }

    file_ = std::move(file);
    ownedIndex_ = std::move(owned);
    index_ = index;
    entryCount_ = count;
    current_ = -1;
    return 1;
}

// Every directory's children must lie inside the index, so that no lookup
// can read outside it.
void ArchiveBase::ValidateTree(const uint8_t* index, int32_t count) const {
    for (int32_t i = 0; i < count; ++i) {
        Record r = RecordAt(index, i);
        // A file's fields are a sector and a size, not a range of entries, so files are skipped.
        // Entry 0 is checked even without the directory bit, since lookups treat it as the root
        // regardless.
        if (i != 0 && !IsDirectory(r)) continue;
        // For a directory, first is the index of its first child and unpacked the number of
        // children. With 10 entries, first 8 and 3 children give 11 > 10 and are refused. The
        // 64-bit sum cannot wrap round to a small value.
        if (static_cast<uint64_t>(r.first) + r.unpacked > static_cast<uint64_t>(count)) {
            ORVELLA_THROW(
                "ArchiveOpen: '%s' is damaged: directory '%s' (entry %d) lists entries %u to %llu outside the index "
                "of %d entries.",
                name_.c_str(), RecordName(r).c_str(), i, r.first,
                static_cast<unsigned long long>(r.first) + r.unpacked - 1, count);
        }
    }
}

// Can be called repeatedly. An index in the caller's buffer stays reachable through index_ and
// entryCount_ afterwards, while an owned one is freed, so pointers from GetIndex or
// GetCurrentEntry into it become invalid.
void ArchiveBase::Close() {
    file_.reset();
    current_ = -1;
    currentPath_.clear();
    if (format_.ownsIndex) {
        ownedIndex_.reset();
        index_ = nullptr;
        entryCount_ = 0;
    }
    name_.clear();
}

int64_t ArchiveBase::Tell() {
    if (!file_.valid()) return 0;
    return ::lseek(file_.get(), 0, SEEK_CUR);
}

int32_t ArchiveBase::FindFlat(const void* entries, int32_t count, const char* name) const {
    return FindFlatIn(entries, RecordSize(), static_cast<size_t>(format_.nameSize), count, name);
}

// Walks the directory part from the children of the first given entry; a
// component matches directories only (name compared with the directory bit
// cleared), the final name files only.
int32_t ArchiveBase::FindInTree(const void* entries, int32_t count, const char* path) const {
    if (!entries || !path || count <= 0) return -1;
    std::string_view directory, name;
    SplitPath(path, directory, name);
    const size_t width = static_cast<size_t>(format_.nameSize);
    // The root's own name is not compared. For "a/b.bin" the walk looks for directory "a" among
    // the root's children, takes over that entry's child range and looks for file "b.bin" there.
    Record root = RecordAt(entries, 0);
    uint64_t first = root.first;
    uint64_t children = root.unpacked;

    // FindEntry also accepts an index passed in by the caller, which ValidateTree may not have
    // seen, so each range is tested before it is scanned.
    auto inRange = [&] { return first + children <= static_cast<uint64_t>(count); };
    size_t start = 0;
    // The directory part ends with a separator, so its last component is handled in this loop too.
    // Each step down uses up one component, so even directories that refer to each other cannot
    // make the walk endless.
    for (size_t i = 0; i < directory.size();) {
        size_t n = cp932::CharLength(directory, i);
        if (n == 1 && IsSeparator(directory[i])) {
            std::string_view component = directory.substr(start, i - start);
            if (!inRange()) return -1;
            bool found = false;
            for (uint64_t k = first; k < first + children; ++k) {
                Record r = RecordAt(entries, static_cast<int32_t>(k));
                if (IsDirectory(r) && FieldMatches(r.name, width, component, true)) {
                    first = r.first;
                    children = r.unpacked;
                    found = true;
                    break;
                }
            }
            if (!found) return -1;
            start = i + 1;
        }
        i += n;
    }
    if (!inRange()) return -1;
    // A path that ends in a separator leaves an empty name here, which only a file with an
    // all-blank name field matches.
    for (uint64_t k = first; k < first + children; ++k) {
        Record r = RecordAt(entries, static_cast<int32_t>(k));
        if (!IsDirectory(r) && FieldMatches(r.name, width, name, false)) return static_cast<int32_t>(k);
    }
    return -1;
}

int32_t ArchiveBase::FindEntry(const void* entries, int32_t count, const char* path) {
    return format_.directories ? FindInTree(entries, count, path) : FindFlat(entries, count, path);
}

// The old selection is dropped first, so a failed call leaves nothing selected. On success the
// file stands at the entry's first sector: with first = 3 that is byte 6144.
int ArchiveBase::SelectEntry(const char* path) {
    current_ = -1;
    currentPath_.clear();
    if (!file_.valid() || !index_) return 0;
    int32_t i = FindEntry(index_, entryCount_, path);
    if (i < 0) return 0;
    current_ = i;
    // Both lookups return -1 for a null path, so path is not null here.
    currentPath_ = path;
    ::lseek(file_.get(), static_cast<off_t>(RecordAt(index_, i).first) * kArchiveSectorSize, SEEK_SET);
    return 1;
}

void ArchiveBase::EndEntry() {
    current_ = -1;
    currentPath_.clear();
}

// While current_ is not negative, index_ is set: SelectEntry requires it and Close resets
// current_.
uint32_t ArchiveBase::GetStoredSize() {
    return current_ < 0 ? 0 : RecordAt(index_, current_).stored;
}

// Zero means that no entry is selected or that the entry is stored without compression; callers
// pick Read or ReadDecode by this value.
uint32_t ArchiveBase::GetUnpackedSize() {
    return current_ < 0 ? 0 : RecordAt(index_, current_).unpacked;
}

void ArchiveBase::Inflate(void* destination, const uint8_t* stored, uint32_t storedSize, uint32_t unpacked) const {
    const char* who = format_.decodeName;
    z_stream zs{};
    // zlib's own failure: the box keeps the format's text, the entry and the
    // archive it came from go to the debug output just before it.
    auto fail = [&] {
        DebugPrintf("%s: inflating '%s' in '%s'\n", who, currentPath_.c_str(), name_.c_str());
        ORVELLA_THROW("%s: inflate error '%s'.", who, zs.msg ? zs.msg : "???");
    };
    // The guard does not exist yet at this point, so a failed inflateInit is not followed by
    // inflateEnd.
    if (inflateInit(&zs) != Z_OK) fail();
    InflateGuard guard{&zs};
    zs.next_in = const_cast<Bytef*>(stored);
    zs.avail_in = storedSize;
    zs.next_out = static_cast<Bytef*>(destination);
    zs.avail_out = unpacked;
    // One call is enough because the whole input and the whole output buffer are supplied at once.
    // Success needs both the end of the stream and the exact size.
    const int ret = inflate(&zs, Z_NO_FLUSH);
    if (ret != Z_OK && ret != Z_STREAM_END) fail();
    if (ret == Z_STREAM_END && zs.total_out == unpacked) return;
    // The output is full but the stream has not ended, so there is more data than the index
    // promised. What is left for the last message is a stream that came out short, for example 80
    // bytes instead of 100.
    if (ret == Z_OK && zs.avail_out == 0) {
        ORVELLA_THROW("%s: '%s' in '%s' inflates to more than its size of %u bytes.", who, currentPath_.c_str(),
                      name_.c_str(), unpacked);
    }
    ORVELLA_THROW("%s: '%s' in '%s' inflates to %lu bytes instead of %u.", who, currentPath_.c_str(), name_.c_str(),
                  static_cast<unsigned long>(zs.total_out), unpacked);
}

// The destination must hold the full unpacked size. The stored bytes are read from the current
// file position, so this has to follow SelectEntry with no Read or seek in between.
void ArchiveBase::ReadDecode(void* destination) {
    if (current_ < 0) return;
    Record r = RecordAt(index_, current_);
    if (r.unpacked == 0) return;  // stored as is: nothing to decode
    const char* who = format_.decodeName;
    // The stored size comes from the index: a damaged one must not make us
    // allocate gigabytes for bytes the file does not hold.
    const uint64_t start = static_cast<uint64_t>(r.first) * kArchiveSectorSize;
    struct stat st {};
    if (::fstat(file_.get(), &st) != 0 || start + r.stored > static_cast<uint64_t>(st.st_size)) {
        ORVELLA_THROW("%s: '%s' in '%s' is cut short: its %u stored bytes run past the end of the file.", who,
                      currentPath_.c_str(), name_.c_str(), r.stored);
    }
    std::unique_ptr<uint8_t[]> stored(new uint8_t[r.stored ? r.stored : 1]);
    const size_t got = ReadFull(file_.get(), stored.get(), r.stored);
    if (got != r.stored) {
        ORVELLA_THROW("%s: '%s' in '%s' is cut short: %zu of %u stored bytes could be read.", who, currentPath_.c_str(),
                      name_.c_str(), got, r.stored);
    }
    if (format_.decoder == Decoder::Zlib) {
        Inflate(destination, stored.get(), r.stored, r.unpacked);
        return;
    }
    // The LZSS decoder reports how many bytes it made, and anything but the size in the index is
    // an error.
    const size_t made = DecodeLzss(destination, r.unpacked, stored.get(), r.stored);
    if (made != r.unpacked) {
        ORVELLA_THROW("%s: '%s' in '%s' decodes to %zu bytes instead of %u.", who, currentPath_.c_str(), name_.c_str(),
                      made, r.unpacked);
    }
}

// Reads on from the current position and does not stop at the end of the selected entry; the
// caller limits n.
size_t ArchiveBase::Read(void* destination, size_t n) {
    if (!file_.valid()) return 0;
    return ReadFull(file_.get(), destination, n);
}

// Returns null only if the entry is not found; after a short read it still returns the
// destination, and outN tells how much arrived. The bytes come as stored, without decoding.
void* ArchiveBase::ReadEntry(const char* path, void* destination, uint32_t n, uint32_t* outN) {
    int32_t i = index_ ? FindEntry(index_, entryCount_, path) : -1;
    if (i < 0) {
        if (outN) *outN = 0;
        return nullptr;
    }
    // The name is the first field of a record, so its address is also the address of the record.
    return ReadEntryData(RecordAt(index_, i).name, destination, n, outN);
}

void* ArchiveBase::ReadEntryData(const void* entry, void* destination, uint32_t n, uint32_t* outN) {
    if (!entry || !file_.valid()) {
        if (outN) *outN = 0;
        return destination;
    }
    Record r = RecordAt(entry, 0);
    // Zero asks for the whole stored entry, so the destination must then have room for that many
    // bytes. Another n is not limited to the entry's size.
    if (n == 0) n = r.stored;
    // The read goes to an explicit offset; the seek after it leaves the position just behind the
    // bytes read, as a plain read would.
    const size_t got = PreadFull(file_.get(), destination, n, static_cast<uint64_t>(r.first) * kArchiveSectorSize);
    ::lseek(file_.get(), static_cast<off_t>(static_cast<uint64_t>(r.first) * kArchiveSectorSize + got), SEEK_SET);
    if (outN) *outN = static_cast<uint32_t>(got);
    return destination;
}

// Origin 0 counts from the entry's start, 1 from the current position. With first = 10 and the
// file at sector 12, a move of 3 with origin 1 reaches sector 15 and returns 5. The target is not
// limited to the entry.
int32_t ArchiveBase::SeekSectors(int32_t sectors, int origin) {
    if (current_ < 0 || !file_.valid()) return 0;
    const int64_t first = RecordAt(index_, current_).first;
    const int64_t move = static_cast<int64_t>(sectors) * kArchiveSectorSize;
    off_t pos;
    if (origin == 0)
        pos = ::lseek(file_.get(), static_cast<off_t>(first * kArchiveSectorSize + move), SEEK_SET);
    else if (origin == 1)
        pos = ::lseek(file_.get(), static_cast<off_t>(move), SEEK_CUR);
    else
        return 0;
    // A refused seek leaves the position as it was, so the result then reports the old place.
    if (pos < 0) pos = ::lseek(file_.get(), 0, SEEK_CUR);
    return static_cast<int32_t>(pos / kArchiveSectorSize - first);
}

// The pointer refers to the live index, not a copy, with the records already unscrambled where the
// version called for it.
const void* ArchiveBase::GetIndex(int32_t* outCount) {
    if (outCount) *outCount = index_ ? entryCount_ : 0;
    return index_;
}

const void* ArchiveBase::GetCurrentEntry() {
    return current_ < 0 ? nullptr : RecordAt(index_, current_).name;
}
