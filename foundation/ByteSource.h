#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/RefObject.h"

class Archive;

// A readable, seekable stream of bytes. The sound streams decode from these
// on the sound thread.
class ByteSource : public RefObject {
public:
    // Closes, then opens the named file or entry: 1 opened, 0 missing (or,
    // for an entry, empty). Nothing is thrown for a missing name.
    virtual int Open(const char* name) = 0;
    virtual int Close() = 0;
    // Reads up to n bytes at the current position; returns the bytes really
    // delivered, 0 at the end of the data or when closed. Never throws.
    virtual size_t Read(void* destination, size_t n) = 0;
    // origin 0: from the start, 1: from the current position, 2: from the
    // end. Returns the new position (-1 when a file refuses the move).
    virtual int64_t Seek(int64_t offset, int origin) = 0;
    virtual int64_t Tell() = 0;
    virtual uint64_t GetSize() = 0;

protected:
    ~ByteSource() = default;
};

// A closed byte source over a plain file (regular files only).
ByteSource* NewFileByteSource();

// A closed byte source over the entries of a data source. It holds a
// reference to a packed archive, and on a directory source opens a private
// directory source of its own, so several byte sources and the loaders can
// share one data source. Open records the entry's place and size and takes a
// descriptor of its own; reads go there with pread and never depend on what
// the data source has selected since. A compressed entry is inflated once at
// Open and served from memory; Open throws ExceptionHandle when the entry's
// data are damaged or run past the end of the archive.
ByteSource* NewEntryByteSource(Archive* archive);
