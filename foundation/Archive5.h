#pragma once
#include <cstdint>

#include "foundation/ArchiveBase.h"

// The version of the .saf archives that Archive5 reads (and unscrambles).
constexpr uint16_t kArchive5Version = 0x0501;

// The reader of .saf archives: 32-byte records with 20-character names, a
// directory tree rooted at entry 0, stored and zlib entries. An index of
// another version is used as read, without unscrambling.
class Archive5 : public Archive4 {
public:
    Archive5();
};
