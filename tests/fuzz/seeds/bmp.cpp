// BMP files of every layout.
#include "seeds/BmpSeeds.h"

void fuzz::MakeSeeds(Seeds& seeds) {
    AddBmpSeeds(seeds);
}
