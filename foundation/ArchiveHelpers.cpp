// The free functions through which the rest of the program opens, queries,
// reads and closes a data source without caring which kind it is.
#include <sys/stat.h>

#include <cstring>

#include "foundation/Archive.h"
#include "foundation/DirectoryArchive.h"
#include "foundation/ExceptionHandle.h"

namespace {

// Ends the selected entry however the load ends.
struct EntryScope {
    // Not null: LoadEntry creates the scope only after a size of 0, which a null archive also
    // gives, has been ruled out.
    Archive* archive;
    ~EntryScope() { archive->EndEntry(); }
};

// Shared by the four load functions. It selects the entry, checks its sizes, finds or allocates
// the memory and reads, in that order, so that a damaged size is caught before it is used for an
// allocation.
void* LoadEntry(Archive* archive, const char* path, void* buffer, size_t bufferSize, uint32_t* outSize, bool text) {
    const char* shown = path ? path : "";
    const uint32_t size = archive ? ArchiveBeginEntry(archive, path) : 0;
    // An entry of zero bytes is treated like a missing one. The scope does not exist yet, so the
    // selection is ended by hand.
    if (size == 0) {
        if (archive) archive->EndEntry();
        ORVELLA_THROW("File not found '%s'.", shown);
    }
    EntryScope scope{archive};
    ArchiveCheckEntrySize(archive, path, size);
    // Text gets one more byte for the terminator, and outSize counts it: 100 bytes of text need
    // 101 and report 101.
    const size_t needed = static_cast<size_t>(size) + (text ? 1 : 0);
    ArchiveBuffer allocated;
    if (!buffer) {
        allocated.reset(static_cast<uint8_t*>(std::malloc(needed)));
        if (!allocated)
            ORVELLA_THROW("LoadArchiveEntry: no memory for '%s' in '%s' (%zu bytes).", shown, archive->GetName(),
                          needed);
        buffer = allocated.get();
    } else if (bufferSize < needed) {
        ORVELLA_THROW("LoadArchiveEntry: '%s' in '%s' (%zu bytes) does not fit a buffer of %zu bytes.", shown,
                      archive->GetName(), needed, bufferSize);
    }
    const size_t got = ArchiveReadData(archive, buffer, size);
    if (got != size) {
        ORVELLA_THROW("LoadArchiveEntry: '%s' in '%s' is cut short: %zu of %u bytes could be read.", shown,
                      archive->GetName(), got, size);
    }
    if (text) static_cast<char*>(buffer)[size] = '\0';
    if (outSize) *outSize = static_cast<uint32_t>(needed);
    // Passes ownership to the caller; until here a throw frees the memory. If the caller supplied
    // the buffer, there is nothing to release.
    allocated.release();
    return buffer;
}

}  // namespace

// Deflate makes at most 1032 bytes of one stored byte (the LZSS of the flat
// archives far fewer), so no sound entry is larger than this.
constexpr uint64_t kMaxUnpackedPerStoredByte = 1032;

// Has to run right after the entry is selected, because the file position is taken as the start of
// its data.
void ArchiveCheckEntrySize(Archive* archive, const char* path, uint32_t size) {
    const char* shown = path ? path : "";
    const uint32_t unpacked = archive->GetUnpackedSize();
    const uint64_t stored = archive->GetStoredSize();
    // With 10 stored bytes the limit is 10 * 1032 + 64 = 10384 unpacked bytes. The product is
    // formed in 64 bits, so a large stored size cannot wrap.
    if (unpacked != 0 && unpacked > stored * kMaxUnpackedPerStoredByte + 64) {
        ORVELLA_THROW("'%s' in '%s' is damaged: %llu stored bytes cannot unpack to %u bytes.", shown,
                      archive->GetName(), static_cast<unsigned long long>(stored), unpacked);
    }
    struct stat st {};
    const int fd = archive->GetHandle();
    const int64_t at = archive->Tell();
    // Without a regular file and a known position there is no length to compare with, so the check
    // is left out.
    if (fd < 0 || at < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    const uint64_t end = static_cast<uint64_t>(st.st_size);
    // A position beyond the end counts as nothing left instead of wrapping to a huge number.
    const uint64_t left = end > static_cast<uint64_t>(at) ? end - static_cast<uint64_t>(at) : 0;
    if (unpacked != 0 && stored > left) {
        ORVELLA_THROW("'%s' in '%s' is cut short: its %llu stored bytes run past the end of the file.", shown,
                      archive->GetName(), static_cast<unsigned long long>(stored));
    }
    if (unpacked == 0 && size > left) {
        ORVELLA_THROW("'%s' in '%s' is cut short: %llu of %u bytes could be read.", shown, archive->GetName(),
                      static_cast<unsigned long long>(left), size);
    }
}

// Takes over the caller's reference, so the pointer must not be used through it afterwards. Null
// is accepted and gives 0.
int32_t CloseArchive(Archive* archive) {
    if (!archive) return 0;
    archive->Close();
    return archive->Release();
}

int ArchiveGetHandle(Archive* archive) {
    return archive->GetHandle();
}

int64_t ArchiveTell(Archive* archive) {
    return archive->Tell();
}

const void* ArchiveGetIndex(Archive* archive, int32_t* outCount) {
    return archive->GetIndex(outCount);
}

// Null for an archive that has an index, since only a DirectoryArchive without one has a directory
// to name.
const char* ArchiveDirectoryName(Archive* archive) {
    if (!archive || ArchiveGetIndex(archive, nullptr)) return nullptr;
    auto* directory = dynamic_cast<DirectoryArchive*>(archive);
    return directory ? directory->DirectoryName() : nullptr;
}

// Asking replaces the current selection and then ends it, so this must not be called between
// beginning an entry and reading it.
int ArchiveHasEntry(Archive* archive, const char* path) {
    if (!archive->SelectEntry(path)) return 0;
    archive->EndEntry();
    return 1;
}

// Gives the number of bytes ArchiveReadData will deliver. The entry stays selected for it until
// ArchiveEndEntry; 0 stands for a missing entry as well as an empty one.
uint32_t ArchiveBeginEntry(Archive* archive, const char* path) {
    if (!archive->SelectEntry(path)) return 0;
    const uint32_t unpacked = archive->GetUnpackedSize();
    return unpacked != 0 ? unpacked : archive->GetStoredSize();
}

void ArchiveEndEntry(Archive* archive) {
    archive->EndEntry();
}

size_t ArchiveReadData(Archive* archive, void* destination, size_t n) {
    const uint32_t unpacked = archive->GetUnpackedSize();
    if (unpacked == 0) return archive->Read(destination, n);
    // Decoding produces the whole entry at once, so a compressed entry cannot be read in pieces,
    // unlike an uncompressed one.
    if (n < unpacked) {
        ORVELLA_THROW("ArchiveReadData: a compressed entry of '%s' (%u bytes) does not fit a buffer of %zu bytes.",
                      archive->GetName(), unpacked, n);
    }
    archive->ReadDecode(destination);
    return unpacked;
}

// With a null buffer the memory comes from malloc and belongs to the caller; otherwise the given
// buffer is returned.
void* LoadArchiveEntry(Archive* archive, const char* path, void* buffer, size_t bufferSize, uint32_t* outSize) {
    return LoadEntry(archive, path, buffer, bufferSize, outSize, false);
}

ArchiveBuffer LoadArchiveEntry(Archive* archive, const char* path, uint32_t* outSize) {
    return ArchiveBuffer(static_cast<uint8_t*>(LoadEntry(archive, path, nullptr, 0, outSize, false)));
}

void* LoadArchiveText(Archive* archive, const char* path, void* buffer, size_t bufferSize, uint32_t* outSize) {
    return LoadEntry(archive, path, buffer, bufferSize, outSize, true);
}

// The returned buffer owns the memory, which includes the terminator.
ArchiveBuffer LoadArchiveText(Archive* archive, const char* path, uint32_t* outSize) {
    return ArchiveBuffer(static_cast<uint8_t*>(LoadEntry(archive, path, nullptr, 0, outSize, true)));
}
