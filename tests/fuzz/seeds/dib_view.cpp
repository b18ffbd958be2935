// Packed DIBs of every layout.
#include "seeds/DibSeeds.h"

void fuzz::MakeSeeds(Seeds& seeds) {
    for (const auto& [name, dib] : SeedDibs()) seeds.Add(name, Bytes(dib));
}
