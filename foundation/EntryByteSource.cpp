/*
 * Gives one archive entry as a seekable stream that is independent of what the archive selects
 * later. Open selects the entry, then either inflates it into memory or duplicates the archive's
 * descriptor and notes where the entry starts, and releases the selection again. Read, Seek and
 * Tell work from position_ alone, which counts from the same origin as start_ in both cases.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/Archive.h"
#include "foundation/ByteSource.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/FileDescriptor.h"

namespace {

class EntryByteSource : public RefCounted<ByteSource> {
public:
    explicit EntryByteSource(Archive* archive) {
        // An index marks a packed archive, which can be shared under a reference. Without one, a
        // private directory source is opened; it must be closed by this object, which ownsArchive_
        // records for the destructor.
        if (archive && ArchiveGetIndex(archive, nullptr)) {
            archive_ = archive;
            archive_->AddRef();
        } else {
            // A directory source holds one open file: this byte source gets its own.
            archive_ = OpenDirectoryArchive(archive ? ArchiveDirectoryName(archive) : nullptr);
            ownsArchive_ = true;
        }
    }

    ~EntryByteSource() override {
        Close();
        if (ownsArchive_)
            CloseArchive(archive_);
        else
            archive_->Release();
    }

    int Open(const char* path) override {
        Close();
        const uint32_t size = ArchiveBeginEntry(archive_, path);
        // Ends the selection on every way out, the throws included. The duplicated descriptor
        // stays open after that.
        struct EndScope {
            Archive* a;
            ~EndScope() { ArchiveEndEntry(a); }
        } end{archive_};
        if (size == 0) return 0;
        // A nonzero unpacked size marks a compressed entry; size is then the number of bytes after
        // inflating.
        if (archive_->GetUnpackedSize() != 0) {
            ArchiveCheckEntrySize(archive_, path, size);
            ArchiveBuffer decoded(static_cast<uint8_t*>(std::malloc(size)));
            if (!decoded) ORVELLA_THROW("EntryByteSource: no memory for '%s' (%u bytes).", path, size);
            ArchiveReadData(archive_, decoded.get(), size);
            decoded_ = std::move(decoded);
            start_ = 0;
        } else {
            // A duplicate shares its file offset with the original descriptor, so reads must pass
            // their own position instead of relying on that offset.
            FileDescriptor fd(::fcntl(ArchiveGetHandle(archive_), F_DUPFD_CLOEXEC, 0));
            if (!fd.valid()) return 0;
            const int64_t start = ArchiveTell(archive_);
            struct stat st;
            // Checked once here against the real file length. The members are set only after this,
            // so a throw leaves the source closed.
            if (start < 0 || ::fstat(fd.get(), &st) != 0 ||
                static_cast<uint64_t>(start) + size > static_cast<uint64_t>(st.st_size)) {
                ORVELLA_THROW("EntryByteSource: '%s' in '%s' runs past the end of the file.", path,
                              archive_->GetName());
            }
            file_ = std::move(fd);
            start_ = static_cast<uint64_t>(start);
        }
        size_ = size;
        position_ = start_;
        return 1;
    }

    int Close() override {
        file_.reset();
        decoded_.reset();
        size_ = 0;
        start_ = position_ = 0;
        return 1;
    }

    size_t Read(void* destination, size_t n) override {
        // Taken as unsigned, a position before the start lies beyond the size.
        const uint64_t offset = position_ - start_;
        // With start_ 2048, Seek(-10, 0) sets position_ to 2038; the offset wraps to a huge number
        // and the read gives 0 bytes, while Tell answers -10.
        if (size_ == 0 || offset >= size_) return 0;
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
        size_t got;
        if (decoded_) {
            std::memcpy(destination, decoded_.get() + offset, wanted);
            got = wanted;
        } else {
            got = PreadFull(file_.get(), destination, wanted, position_);
        }
        // Advances by what was delivered, so after a short read the next one continues at the
        // first byte not yet read.
        position_ += got;
        return got;
    }

    int64_t Seek(int64_t offset, int origin) override {
        // Unsigned addition wraps, so adding a negative offset moves back correctly. The target is
        // not checked against the entry here; Read does that. An unknown origin leaves the
        // position unchanged.
        const auto delta = static_cast<uint64_t>(offset);
        if (origin == 0)
            position_ = start_ + delta;
        else if (origin == 1)
            position_ += delta;
        else if (origin == 2)
            position_ = start_ + size_ + delta;
        return Tell();
    }

    int64_t Tell() override { return static_cast<int64_t>(position_ - start_); }

    uint64_t GetSize() override { return size_; }

private:
    Archive* archive_ = nullptr;
    bool ownsArchive_ = false;
    FileDescriptor file_;    // a descriptor of its own on the data source's file
    ArchiveBuffer decoded_;  // a compressed entry, inflated at Open
    uint64_t size_ = 0;      // 0 when no entry is open
    uint64_t start_ = 0;     // the entry's first byte in the file (0 when decoded)
    // For a decoded entry both count from 0 in the buffer, otherwise from the start of the archive
    // file, so position_ can go straight to PreadFull.
    uint64_t position_ = 0;  // the current position, in the same terms as start_
};

}  // namespace

ByteSource* NewEntryByteSource(Archive* archive) {
    return new EntryByteSource(archive);
}
