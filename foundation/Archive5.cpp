/*
 * Builds the reader for 32-byte index records and hands it out, opened on a path when one is
 * given.
 */
#include "foundation/Archive5.h"

#include "foundation/ExceptionHandle.h"

Archive5::Archive5()
    : Archive4(Format{ArchiveEntry32::kNameSize,
                      true,
                      true,
                      Decoder::Zlib,
                      kIndexScrambleStart32,
                      {kArchive5Version, 0},
                      "Archive5::ReadDecode"}) {}

Archive* NewArchive5() {
    return new Archive5();
}

Archive* OpenArchive5(const char* path) {
    Archive* archive = NewArchive5();
    // A null path is no error: the caller gets an unopened reader and calls ArchiveOpen itself.
    if (!path) return archive;
    try {
        if (!archive->ArchiveOpen(path)) {
            archive->Release();
            return nullptr;
        }
    } catch (...) {
        archive->Release();
        throw;
    }
    return archive;
}
