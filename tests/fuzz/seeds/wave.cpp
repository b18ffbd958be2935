// WAV files from the sound generator: 8 and 16 bits, mono and stereo, with a
// chunk of another kind before the samples and an odd-sized one.
#include <string>

#include "common/Seeds.h"
#include "tools/soundgen/SoundGen.h"

void fuzz::MakeSeeds(Seeds& seeds) {
    for (const uint16_t channels : {1, 2})
        for (const uint16_t bits : {8, 16})
            seeds.Add("tone-" + std::to_string(channels) + "ch-" + std::to_string(bits) + "bit",
                      soundgen::MakeWave(channels, 22050, bits, 200));
    const std::string samples = soundgen::MakeWave(1, 11025, 16, 50).substr(44);
    seeds.Add("list-chunk-first",
              soundgen::RiffWave({{"LIST", "INFOodd"}, {"fmt ", soundgen::FmtChunk(1, 11025, 16)}, {"data", samples}}));
    seeds.Add("data-before-format",
              soundgen::RiffWave({{"data", samples}, {"fmt ", soundgen::FmtChunk(2, 44100, 16)}}));
}
