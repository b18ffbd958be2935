/*
 * Opens, closes and reads POSIX descriptors. OpenRegularFile returns a bare descriptor that the
 * caller must close or hand to a FileDescriptor; the read loops only borrow theirs and carry on
 * after short reads.
 */
#include "foundation/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

void FileDescriptor::reset(int fd) {
    // fd must not be the descriptor already held, which would be closed here and then stored.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

int OpenRegularFile(const char* path, uint64_t* outSize) {
    if (!path) return -1;
    // Without O_NONBLOCK, opening a named pipe would wait for a writer; the
    // flag changes nothing for a regular file and is cleared again below.
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st;
    // Tests the opened descriptor, not the path, so the file checked is the file read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (outSize) *outSize = static_cast<uint64_t>(st.st_size);
    return fd;
}

size_t ReadFull(int fd, void* destination, size_t n) {
    auto* out = static_cast<char*>(destination);
    size_t done = 0;
    while (done < n) {
        ssize_t got = ::read(fd, out + done, n - done);
        if (got < 0 && errno == EINTR) continue;
        // 0 is the end of the file, a negative value a failure; either way the bytes that arrived
        // are still counted.
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

size_t PreadFull(int fd, void* destination, size_t n, uint64_t offset) {
    auto* out = static_cast<char*>(destination);
    size_t done = 0;
    while (done < n) {
        // After 100 of 300 bytes from offset 1000, the next call asks for 200 at 1100.
        ssize_t got = ::pread(fd, out + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}
