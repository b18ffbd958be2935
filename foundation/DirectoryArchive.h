#pragma once
#include <string>

#include "foundation/Archive.h"
#include "foundation/FileDescriptor.h"

// Serves the loose files under one directory through the Archive interface:
// an entry path names the file at that path under the directory. Each
// component is found regardless of ASCII case (names on disk may be CP932 or
// UTF-8); absolute paths and ".." components are never found, so nothing
// outside the directory is served. Only regular files are entries. One entry
// file is open at a time, and nothing is ever compressed.
class DirectoryArchive : public RefCounted<Archive> {
public:
    DirectoryArchive() = default;
    ~DirectoryArchive() override;

    void SetIndexBuffer(void* buffer, size_t size) override { index_ = buffer; }
    int ArchiveOpen(const char* directory) override;
    void Close() override;
    int64_t Tell() override;
    int GetHandle() override { return file_.get(); }
    void ReservedA() override {}
    int32_t FindEntry(const void* entries, int32_t count, const char* path) override;
    int SelectEntry(const char* path) override;
    void EndEntry() override { file_.reset(); }
    uint32_t GetStoredSize() override;
    uint32_t GetUnpackedSize() override { return 0; }
    void ReadDecode(void*) override {}
    size_t Read(void* destination, size_t n) override;
    void* ReadEntry(const char* path, void* destination, uint32_t n, uint32_t* outN) override;
    void* ReadEntryData(const void* entry, void* destination, uint32_t n, uint32_t* outN) override;
    int32_t SeekSectors(int32_t sectors, int origin) override;
    int ReservedB() override { return 1; }
    const void* GetIndex(int32_t* outCount) override;
    const void* GetCurrentEntry() override { return nullptr; }
    const char* GetName() override { return directory_.c_str(); }

    // The directory given when opening; null when not open.
    const char* DirectoryName() const { return open_ ? directory_.c_str() : nullptr; }

    // The file an entry path names under the directory, as it lies on disk;
    // false when the path is absolute, has a ".." component, or names no
    // regular file.
    bool ResolvePath(const char* path, std::string& out) const;

private:
    void* index_ = nullptr;  // kept when given; nothing reads it
    bool open_ = false;
    std::string directory_;
    FileDescriptor file_;
};
