#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "foundation/RefObject.h"

static_assert(std::endian::native == std::endian::little, "archive records are read as little-endian structures");

// Data sectors of packed archives: entry data start on these boundaries.
constexpr uint32_t kArchiveSectorSize = 2048;

// One index record of a .saf archive (version 0x0501). File entries hold the
// data's first sector, the stored size and the unpacked size (0 = stored as
// is, otherwise the stored bytes are one zlib stream). Directory entries have
// bit 7 of Name[0] set; FirstSector is then the index of the first child and
// UnpackedSize the number of children.
struct ArchiveEntry32 {
    static constexpr int kNameSize = 20;
    char Name[kNameSize];  // padded with blanks, no terminating zero
    uint32_t FirstSector;
    uint32_t StoredSize;
    uint32_t UnpackedSize;
};
static_assert(sizeof(ArchiveEntry32) == 32 && alignof(ArchiveEntry32) == 4);

// The record of the older 24-byte index layouts (names of 12 characters).
struct ArchiveEntry24 {
    static constexpr int kNameSize = 12;
    char Name[kNameSize];
    uint32_t FirstSector;
    uint32_t StoredSize;
    uint32_t UnpackedSize;
};
static_assert(sizeof(ArchiveEntry24) == 24 && alignof(ArchiveEntry24) == 4);

constexpr unsigned char kArchiveDirectoryBit = 0x80;

// A data source: finds an entry by path ("/" or "\" between directories, ASCII
// case ignored), selects it, tells its sizes and reads it, raw or inflated.
// The operations keep the order in which the byte sources and helpers expect
// them. An archive has one file position and no lock: one thread at a time.
class Archive : public RefObject {
public:
    // Gives the flat archive its index buffer of size bytes.
    virtual void SetIndexBuffer(void* buffer, size_t size) = 0;
    // Opens a file (packed archives) or keeps a directory name; 1 when open.
    // Packed archives throw ExceptionHandle for a missing or damaged file.
    virtual int ArchiveOpen(const char* path) = 0;
    virtual void Close() = 0;
    // Current byte position in the archive file (or the open entry file).
    virtual int64_t Tell() = 0;
    // The file descriptor reads go to, -1 when none.
    virtual int GetHandle() = 0;
    virtual void ReservedA() = 0;
    // Index of the entry that path names, looked up from the given entries,
    // or -1. No more than count entries from `entries` are ever read.
    virtual int32_t FindEntry(const void* entries, int32_t count, const char* path) = 0;
    // Selects the entry (1) and moves the file position to its data, or
    // leaves no entry selected (0).
    virtual int SelectEntry(const char* path) = 0;
    virtual void EndEntry() = 0;
    // Sizes of the selected entry, 0 when none is selected.
    virtual uint32_t GetStoredSize() = 0;
    virtual uint32_t GetUnpackedSize() = 0;
    // Reads the selected compressed entry and decodes it whole into
    // destination, which must hold GetUnpackedSize() bytes. Throws
    // ExceptionHandle when the data are cut short or damaged.
    virtual void ReadDecode(void* destination) = 0;
    // Reads up to n raw bytes at the current position; returns the count read.
    virtual size_t Read(void* destination, size_t n) = 0;
    // Looks the path up and reads its raw data (see ReadEntryData); not
    // found: *outN = 0 and null.
    virtual void* ReadEntry(const char* path, void* destination, uint32_t n, uint32_t* outN) = 0;
    // Reads n raw bytes (0: the stored size) of the given entry into
    // destination, which must hold them; *outN = the bytes read.
    virtual void* ReadEntryData(const void* entry, void* destination, uint32_t n, uint32_t* outN) = 0;
    // Moves by whole sectors (origin 0: from the entry's first sector, 1: from
    // the current position); returns the new position in sectors.
    virtual int32_t SeekSectors(int32_t sectors, int origin) = 0;
    virtual int ReservedB() = 0;
    // The index and its entry count; null (and 0) for a directory source.
    virtual const void* GetIndex(int32_t* outCount) = 0;
    // The selected index record, or null.
    virtual const void* GetCurrentEntry() = 0;
    // The file or directory the archive was opened on, for error messages.
    virtual const char* GetName() = 0;

protected:
    ~Archive() = default;
};

// Constructors. Each returns an object with a count of 1.
Archive* NewArchive5();
Archive* NewDirectoryArchive();
// A .saf archive opened on path (unopened when path is null). Throws
// ExceptionHandle when the file is missing or damaged.
Archive* OpenArchive5(const char* path);
// A directory source (unopened when directory is null). Never fails: a
// missing directory shows when entries are selected.
Archive* OpenDirectoryArchive(const char* directory);
// Close, then Release; returns the release result (0 for null).
int32_t CloseArchive(Archive* archive);

int ArchiveGetHandle(Archive* archive);
int64_t ArchiveTell(Archive* archive);
const void* ArchiveGetIndex(Archive* archive, int32_t* outCount);
// Null for a packed archive; the directory of a directory source.
const char* ArchiveDirectoryName(Archive* archive);

// 1 when the entry exists; leaves no entry selected (and no file open).
int ArchiveHasEntry(Archive* archive, const char* path);
// Selects the entry and returns its size as it will be read (the unpacked
// size of a compressed entry, else the stored size); 0 when not found.
uint32_t ArchiveBeginEntry(Archive* archive, const char* path);
void ArchiveEndEntry(Archive* archive);
// Reads the selected entry into destination (n bytes of room): a compressed
// entry is decoded whole, which needs n >= its unpacked size (otherwise
// ExceptionHandle); a stored one reads up to n raw bytes. Returns the bytes
// delivered.
size_t ArchiveReadData(Archive* archive, void* destination, size_t n);

// Throws ExceptionHandle naming the entry and the archive when the selected
// entry's sizes (size: as ArchiveBeginEntry gave it) cannot be right for the
// bytes in the file: stored bytes past its end, or an unpacked size that no
// stream of the stored size makes. Call it before allocating that size.
void ArchiveCheckEntrySize(Archive* archive, const char* path, uint32_t size);

// Frees buffers that the loaders allocate (they come from malloc).
struct ArchiveBufferFree {
    void operator()(void* p) const { std::free(p); }
};
using ArchiveBuffer = std::unique_ptr<uint8_t[], ArchiveBufferFree>;

// Loads a whole entry. Throws ExceptionHandle "File not found '%s'." for a
// missing or empty entry, and an error naming the archive and the entry when
// its data are cut short or damaged or do not fit the caller's buffer.
// With buffer null, a buffer of the entry's size is allocated with malloc and
// belongs to the caller (std::free); otherwise the data go into buffer, which
// holds bufferSize bytes. *outSize (when given) receives the entry's size.
void* LoadArchiveEntry(Archive* archive, const char* path, void* buffer, size_t bufferSize, uint32_t* outSize);
ArchiveBuffer LoadArchiveEntry(Archive* archive, const char* path, uint32_t* outSize = nullptr);
// The same with one more byte, set to 0 after the data; the size reported
// includes that byte.
void* LoadArchiveText(Archive* archive, const char* path, void* buffer, size_t bufferSize, uint32_t* outSize);
ArchiveBuffer LoadArchiveText(Archive* archive, const char* path, uint32_t* outSize = nullptr);
