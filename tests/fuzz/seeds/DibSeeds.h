/*
 * Builds small DIBs, each paired with a seed name, from computed pixel rows and colour tables. The
 * seed makers use the packed bytes as they are or wrap them in a BMP or .gdt file. They also
 * depend on the list's order: the first entry is the one given a gap in the BMP seeds, and
 * positions set the name lengths of the .gdt seeds.
 */
#pragma once
// Packed DIBs in every layout the picture code reads, for the DIB and BMP
// seeds: each bit count, both row orders, bit-field masks, a short table.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/Seeds.h"
#include "tools/fixtures/PictureFixtures.h"

namespace fuzz {

inline std::vector<std::pair<std::string, fixtures::TestDib>> SeedDibs() {
    std::vector<std::pair<std::string, fixtures::TestDib>> out;
    // Row sizes round up to whole bytes without padding to four: 7 pixels of 4 bits are 28 bits,
    // so 4 bytes.
    auto rows = [](int32_t width, int bits, int32_t height) {
        std::vector<std::vector<uint8_t>> r;
        const size_t bytes = (static_cast<size_t>(width) * bits + 7) / 8;
        for (int32_t y = 0; y < height; ++y) {
            std::vector<uint8_t> row(bytes);
            for (size_t x = 0; x < bytes; ++x) row[x] = static_cast<uint8_t>(x * 37 + y * 11);
            r.push_back(row);
        }
        return r;
    };
    auto table = [](size_t n) {
        std::vector<uint32_t> t(n);
        for (size_t i = 0; i < n; ++i) t[i] = static_cast<uint32_t>(i * 0x010305);
        return t;
    };
    for (const int bits : {1, 4, 8}) {
        out.emplace_back("indexed-" + std::to_string(bits),
                         fixtures::MakeDib(bits, 7, 3, rows(7, bits, 3), table(size_t{1} << bits)));
        // Two entries fill a 1-bit table but leave larger indices past its end: the second pixel
        // of the first 8-bit row is 37. The negative height marks rows as top-down; the row maker
        // takes the plain count.
        out.emplace_back("indexed-short-table-" + std::to_string(bits),
                         fixtures::MakeDib(bits, 5, -2, rows(5, bits, 2), table(2)));
    }
    for (const int bits : {16, 24, 32}) {
        out.emplace_back("direct-" + std::to_string(bits), fixtures::MakeDib(bits, 5, 3, rows(5, bits, 3)));
        out.emplace_back("direct-top-down-" + std::to_string(bits), fixtures::MakeDib(bits, 3, -2, rows(3, bits, 2)));
    }
    // Under BI_BITFIELDS these three values are the red, green and blue masks, not colours.
    out.emplace_back("bitfields-565",
                     fixtures::MakeDib(16, 4, 2, rows(4, 16, 2), {0xF800, 0x07E0, 0x001F}, BI_BITFIELDS));
    out.emplace_back("bitfields-32",
                     fixtures::MakeDib(32, 2, 2, rows(2, 32, 2), {0xFF0000, 0xFF00, 0xFF}, BI_BITFIELDS));
    return out;
}

inline std::string Bytes(const fixtures::TestDib& dib) {
    return std::string(reinterpret_cast<const char*>(dib.block.data()), dib.block.size());
}

}  // namespace fuzz
