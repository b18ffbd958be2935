// ".gdt" pictures: small ones from the demo generator's writer, opaque (a
// 24-bit DIB) and with transparent pixels (32 bits), and ones of the other DIB
// layouts with names of every length the header holds, one too long.
#include <array>
#include <string>

#include "seeds/DibSeeds.h"
#include "tools/demogen/DemoGenerator.h"

void fuzz::MakeSeeds(Seeds& seeds) {
    const demo::Region opaque[] = {demo::Area("all", 0, RECT{0, 0, 12, 8}, 0x336699)};
    const demo::Region partly[] = {demo::Area("part", 0, RECT{2, 1, 9, 6}, 0xCC8844)};
    seeds.Add("demo-opaque",
              demo::EncodePicture({"seed/opaque", 12, 8, demo::PictureFormat::Gdt, demo::DataSet::Script, opaque}));
    seeds.Add("demo-transparent",
              demo::EncodePicture({"seed/partly", 12, 8, demo::PictureFormat::Gdt, demo::DataSet::Script, partly}));
    size_t length = 0;
    for (const auto& [name, dib] : SeedDibs()) {
        length = (length + 7) % (fixtures::kGdtNameField + 2);
        seeds.Add(name + ".gdt", fixtures::MakeGdt({1, -2, 300, 0}, std::string(length, 'n'), dib));
    }
}
