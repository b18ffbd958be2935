#pragma once
// BMP file images: the 14-byte file header before a packed DIB.
#include <string>

#include "draw/surface/BitmapInfo.h"
#include "foundation/LittleEndian.h"
#include "seeds/DibSeeds.h"

namespace fuzz {

// The file of a DIB, with gap bytes between the colour table and the rows.
inline std::string BmpFile(const fixtures::TestDib& dib, size_t gap = 0) {
    DibLayout layout;
    ParseDibHeader(dib.block.data(), dib.block.size(), DibColors::View, layout);
    const std::string block = Bytes(dib);
    std::string file = "BM";
    AppendLe32(file, static_cast<uint32_t>(14 + block.size() + gap));
    AppendLe32(file, 0);
    AppendLe32(file, static_cast<uint32_t>(14 + layout.tableEnd + gap));
    return file + block.substr(0, layout.tableEnd) + std::string(gap, '\0') + block.substr(layout.tableEnd);
}

inline void AddBmpSeeds(Seeds& seeds) {
    for (const auto& [name, dib] : SeedDibs()) seeds.Add(name + ".bmp", BmpFile(dib));
    seeds.Add("gap-before-rows.bmp", BmpFile(SeedDibs().front().second, 16));
}

}  // namespace fuzz
