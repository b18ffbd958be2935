// Ogg Vorbis files from the sound generator: mono and stereo, rates from
// 8 kHz to 48 kHz, a very short one; and the tests' damaged stream whose
// codebook has dimension 0.
#include <string>

#include "common/Seeds.h"
#include "tools/soundgen/SoundGen.h"

void fuzz::MakeSeeds(Seeds& seeds) {
    seeds.Add("mono-22050", soundgen::MakeOggVorbis(1, 22050, 4000));
    seeds.Add("stereo-44100", soundgen::MakeOggVorbis(2, 44100, 6000, 440.0, 0.1f));
    seeds.Add("stereo-8000", soundgen::MakeOggVorbis(2, 8000, 2000));
    seeds.Add("mono-48000-short", soundgen::MakeOggVorbis(1, 48000, 64));
    seeds.Add("zero-dimension-codebook.ogg", seeds.ReadSource("tests/sound/data/ogg-zero-dimension-codebook.ogg"));
}
