/*
 * Reads one regular file through an owned descriptor. Open, Close and the destructor work on the
 * same descriptor and size; while nothing is open, Read gives 0, Seek -1, Tell 0 and GetSize 0.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/ByteSource.h"
#include "foundation/FileDescriptor.h"

namespace {

class FileByteSource : public RefCounted<ByteSource> {
public:
    ~FileByteSource() override { Close(); }

    int Open(const char* path) override {
        // The old file goes first, so a failed Open leaves the source closed with size 0.
        Close();
        uint64_t size = 0;
        int fd = OpenRegularFile(path, &size);
        if (fd < 0) return 0;
        file_.reset(fd);
        size_ = size;
        return 1;
    }

    int Close() override {
        file_.reset();
        size_ = 0;
        return 1;
    }

    size_t Read(void* destination, size_t n) override {
        if (!file_.valid()) return 0;
        return ReadFull(file_.get(), destination, n);
    }

    int64_t Seek(int64_t offset, int origin) override {
        if (!file_.valid()) return -1;
        static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
        // Has to come before the table lookup, which origin indexes directly.
        if (origin < 0 || origin > 2) return -1;
        return ::lseek(file_.get(), static_cast<off_t>(offset), kWhence[origin]);
    }

    int64_t Tell() override { return file_.valid() ? ::lseek(file_.get(), 0, SEEK_CUR) : 0; }

    // The size taken by Open, not asked for again.
    uint64_t GetSize() override { return size_; }

private:
    FileDescriptor file_;
    uint64_t size_ = 0;
};

}  // namespace

ByteSource* NewFileByteSource() {
    return new FileByteSource();
}
