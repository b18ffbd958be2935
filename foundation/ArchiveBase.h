#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Archive.h"
#include "foundation/FileDescriptor.h"

// Start values of the index scrambling counter: one per record layout. Every
// record starts again at the same value.
constexpr uint8_t kIndexScrambleStart32 = 0x5A;
constexpr uint8_t kIndexScrambleStart24 = 0xA5;

// XORs each byte of every entrySize-byte record with a counter that starts at
// `start` for each record and goes up by one per byte (wrapping). The same
// call scrambles and unscrambles.
void ScrambleIndex(void* index, size_t bytes, size_t entrySize, uint8_t start);

// Flat lookup over 24-byte records: the name (up to 12 characters, blanks
// assumed after its end) against each 12-character name field, ASCII case
// ignored; the first match or -1.
int32_t FindFlatEntry(const void* entries24, int32_t count, const char* name);

// The line of packed archive readers. They share the header (u16 version,
// u16 entry count N), the index of N records that follows it and data in
// 2048-byte sectors, and differ in record layout, lookup, index ownership and
// decoder:
//   ArchiveBase: flat 24-byte index in the caller's buffer, LZSS entries;
//   Archive3:    the same with zlib entries;
//   Archive4:    directories, own index;
//   Archive5:    20-character names in 32-byte records (the .saf files).
class ArchiveBase : public RefCounted<Archive> {
public:
    ArchiveBase();
    ~ArchiveBase() override;

    void SetIndexBuffer(void* buffer, size_t size) override;
    int ArchiveOpen(const char* path) override;
    void Close() override;
    int64_t Tell() override;
    int GetHandle() override { return file_.get(); }
    void ReservedA() override {}
    int32_t FindEntry(const void* entries, int32_t count, const char* path) override;
    int SelectEntry(const char* path) override;
    // Leaves no entry selected, so that a finished read cannot be mistaken
    // for a selection.
    void EndEntry() override;
    uint32_t GetStoredSize() override;
    uint32_t GetUnpackedSize() override;
    void ReadDecode(void* destination) override;
    size_t Read(void* destination, size_t n) override;
    void* ReadEntry(const char* path, void* destination, uint32_t n, uint32_t* outN) override;
    void* ReadEntryData(const void* entry, void* destination, uint32_t n, uint32_t* outN) override;
    int32_t SeekSectors(int32_t sectors, int origin) override;
    int ReservedB() override { return 1; }
    const void* GetIndex(int32_t* outCount) override;
    const void* GetCurrentEntry() override;
    const char* GetName() override { return name_.c_str(); }

protected:
    enum class Decoder { Lzss, Zlib };
    struct Format {
        int nameSize;  // 12 or 20; a record is nameSize + 12 bytes
        bool directories;
        bool ownsIndex;
        Decoder decoder;
        uint8_t scrambleStart;
        uint16_t scrambledVersions[2];  // 0 = unused
        const char* decodeName;         // how decoding errors name the reader
    };
    explicit ArchiveBase(const Format& format);

private:
    struct Record {
        const char* name;
        uint32_t first;
        uint32_t stored;
        uint32_t unpacked;
    };
    size_t RecordSize() const { return static_cast<size_t>(format_.nameSize) + 12; }
    Record RecordAt(const void* entries, int32_t i) const;
    bool IsDirectory(const Record& r) const;
    std::string RecordName(const Record& r) const;
    int32_t FindInTree(const void* entries, int32_t count, const char* path) const;
    int32_t FindFlat(const void* entries, int32_t count, const char* name) const;
    void ValidateTree(const uint8_t* index, int32_t count) const;
    void Inflate(void* destination, const uint8_t* stored, uint32_t storedSize, uint32_t unpacked) const;

    Format format_;
    int32_t entryCount_ = 0;
    uint8_t* index_ = nullptr;  // ownedIndex_ or the caller's buffer
    std::unique_ptr<uint8_t[]> ownedIndex_;
    void* callerIndex_ = nullptr;
    size_t callerIndexSize_ = 0;
    int32_t current_ = -1;
    FileDescriptor file_;
    std::string name_;         // the path the archive was opened on
    std::string currentPath_;  // the path that selected the current entry
};

class Archive3 : public ArchiveBase {
public:
    Archive3();

protected:
    explicit Archive3(const Format& format) : ArchiveBase(format) {}
};

class Archive4 : public Archive3 {
public:
    Archive4();

protected:
    explicit Archive4(const Format& format) : Archive3(format) {}
};

Archive* NewArchiveBase();
Archive* NewArchive3();
Archive* NewArchive4();
