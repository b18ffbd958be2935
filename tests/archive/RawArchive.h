#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Archive.h"
#include "foundation/ArchiveBase.h"
#include "foundation/LittleEndian.h"

// Writes archive files record by record, for the layouts the packer does not
// make and for damaged archives: the header, the (scrambled) index as given,
// then each payload at its sector.
struct RawArchive {
    uint16_t version = 0x0501;
    int nameSize = 20;
    uint8_t scrambleStart = kIndexScrambleStart32;
    bool scramble = true;
    struct Record {
        std::string name;  // padded with blanks; a leading 0x80 bit marks a directory
        uint32_t first = 0, stored = 0, unpacked = 0;
    };
    std::vector<Record> records;
    struct Payload {
        uint32_t sector;
        std::string bytes;
    };
    std::vector<Payload> payloads;
    // Entry count written to the header (defaults to records.size()).
    int headerCount = -1;

    static std::string Dir(std::string name) {
        name[0] = static_cast<char>(static_cast<unsigned char>(name[0]) | kArchiveDirectoryBit);
        return name;
    }

    std::string Build() const {
        const size_t recordSize = static_cast<size_t>(nameSize) + 12;
        std::string index(records.size() * recordSize, '\0');
        for (size_t i = 0; i < records.size(); ++i) {
            char* p = index.data() + i * recordSize;
            std::memset(p, ' ', static_cast<size_t>(nameSize));
            std::memcpy(p, records[i].name.data(), std::min(records[i].name.size(), static_cast<size_t>(nameSize)));
            std::memcpy(p + nameSize, &records[i].first, 4);
            std::memcpy(p + nameSize + 4, &records[i].stored, 4);
            std::memcpy(p + nameSize + 8, &records[i].unpacked, 4);
        }
        if (scramble) ScrambleIndex(index.data(), index.size(), recordSize, scrambleStart);
        const uint16_t count = static_cast<uint16_t>(headerCount >= 0 ? headerCount : static_cast<int>(records.size()));
        std::string out;
        AppendLe16(out, version);
        AppendLe16(out, count);
        out += index;
        for (const Payload& p : payloads) {
            const size_t at = static_cast<size_t>(p.sector) * kArchiveSectorSize;
            if (out.size() < at + p.bytes.size()) out.resize(at + p.bytes.size(), '\0');
            std::memcpy(out.data() + at, p.bytes.data(), p.bytes.size());
        }
        return out;
    }
};
