// BMP files and packed DIBs of every layout: the harness reads each input both ways.
#include "seeds/BmpSeeds.h"

void fuzz::MakeSeeds(Seeds& seeds) {
    AddBmpSeeds(seeds);
    for (const auto& [name, dib] : SeedDibs()) seeds.Add(name, Bytes(dib));
}
