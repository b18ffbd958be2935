// The older layouts: flat indexes of 24-byte records with LZSS or zlib
// entries, and one with directories.
#include <string>

#include "archive/RawArchive.h"
#include "common/Seeds.h"
#include "foundation/ArchiveBase.h"
#include "tools/saf/SafWriter.h"

namespace {

RawArchive Older(uint16_t version) {
    RawArchive r;
    r.version = version;
    r.nameSize = ArchiveEntry24::kNameSize;
    r.scrambleStart = kIndexScrambleStart24;
    return r;
}

// LZSS of literals only: a flag byte of eight literals before every eight bytes.
std::string LzssLiterals(const std::string& data) {
    std::string out;
    for (size_t i = 0; i < data.size(); i += 8) {
        out += static_cast<char>(0xFF);
        out += data.substr(i, 8);
    }
    return out;
}

}  // namespace

void fuzz::MakeSeeds(Seeds& seeds) {
    const std::string text = "the quick brown fox jumps over the lazy dog, twice: the quick brown fox";
    // "abcabcabc": three literals, then a copy of six from three back.
    const std::string abc = {0x07, 'a', 'b', 'c', static_cast<char>(0xEE), static_cast<char>(0xF3)};
    {
        RawArchive r = Older(0x0301);
        const std::string lzss = LzssLiterals(text);
        r.records = {{"ABC", 1, static_cast<uint32_t>(abc.size()), 9},
                     {"FOX.TXT", 2, static_cast<uint32_t>(lzss.size()), static_cast<uint32_t>(text.size())},
                     {"PLAIN.TXT", 3, 5, 0}};
        r.payloads = {{1, abc}, {2, lzss}, {3, "plain"}};
        seeds.Add("flat-lzss", r.Build());
    }
    {
        RawArchive r = Older(0x0301);
        const std::string packed = saf::Deflate(text);
        r.records = {{"FOX.TXT", 1, static_cast<uint32_t>(packed.size()), static_cast<uint32_t>(text.size())},
                     {"PLAIN.TXT", 2, 5, 0}};
        r.payloads = {{1, packed}, {2, "plain"}};
        seeds.Add("flat-zlib", r.Build());
    }
    {
        RawArchive r = Older(0x0401);
        const std::string packed = saf::Deflate(text);
        r.records = {{RawArchive::Dir(" "), 1, 0, 2},
                     {RawArchive::Dir("SUB"), 3, 0, 2},
                     {"TOP.TXT", 5, 3, 0},
                     {"FOX.TXT", 6, static_cast<uint32_t>(packed.size()), static_cast<uint32_t>(text.size())},
                     {"PLAIN.TXT", 7, 5, 0}};
        r.payloads = {{5, "top"}, {6, packed}, {7, "plain"}};
        seeds.Add("directories", r.Build());
    }
}
