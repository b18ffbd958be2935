#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <utility>

// An owned POSIX file descriptor, closed when it goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~FileDescriptor() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// Opens a regular file for reading; -1 when it is missing, unreadable or not
// a regular file (a directory opens on Linux, but holds no data to read).
// *outSize receives its size when given.
int OpenRegularFile(const char* path, uint64_t* outSize = nullptr);

// Reads until n bytes arrived, the file ended or a read failed (retrying
// interrupted calls). Returns the bytes read.
size_t ReadFull(int fd, void* destination, size_t n);
// The same at an offset, leaving the file position alone.
size_t PreadFull(int fd, void* destination, size_t n, uint64_t offset);
