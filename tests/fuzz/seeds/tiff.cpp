// TIFF pictures written by libtiff: grey, palette, RGB and RGBA, uncompressed
// and with each of libtiff's common codecs, in one strip or several, tiled,
// in separate planes, and assembled byte by byte.
#include <tiffio.h>

#include <string>
#include <vector>

#include "common/Seeds.h"
#include "tools/fixtures/PictureFixtures.h"

void fuzz::MakeSeeds(Seeds& seeds) {
    struct Kind {
        const char* name;
        uint16_t samples;
        uint16_t photometric;
    };
    // TIFF has no photometric value for RGBA: a fourth sample beside PHOTOMETRIC_RGB is what makes
    // the alpha picture. The two greys differ only in whether 0 means black or white.
    const Kind kinds[] = {{"grey", 1, PHOTOMETRIC_MINISBLACK},
                          {"grey-white", 1, PHOTOMETRIC_MINISWHITE},
                          {"palette", 1, PHOTOMETRIC_PALETTE},
                          {"rgb", 3, PHOTOMETRIC_RGB},
                          {"rgba", 4, PHOTOMETRIC_RGB}};
    const std::pair<const char*, uint16_t> codecs[] = {{"none", COMPRESSION_NONE},
                                                       {"lzw", COMPRESSION_LZW},
                                                       {"deflate", COMPRESSION_ADOBE_DEFLATE},
                                                       {"packbits", COMPRESSION_PACKBITS}};
    for (const Kind& k : kinds) {
        for (const auto& [codec, compression] : codecs) {
            fixtures::TiffPicture pic;
            pic.width = 6;
            pic.height = 5;
            pic.samples = k.samples;
            pic.photometric = k.photometric;
            pic.compression = compression;
            // With 2 rows to a strip, the 5 rows make strips of 2, 2 and 1, so the compressed
            // pictures also cover a short last strip.
            pic.rowsPerStrip = compression == COMPRESSION_NONE ? 0 : 2;
            // One byte per sample: "rgb" gets 6 * 5 * 3 = 90. The cast wraps the ramp, so i = 20
            // gives 260 - 256 = 4.
            for (uint32_t i = 0; i < pic.width * pic.height * k.samples; ++i)
                pic.pixels.push_back(static_cast<uint8_t>(i * 13));
            // TIFF colour maps hold 16-bit values. 255 * 257 is 65535, so red climbs over the full
            // range while green falls from 65535 to 0; blue stops at 25500.
            if (k.photometric == PHOTOMETRIC_PALETTE) {
                for (int i = 0; i < 256; ++i) {
                    pic.red.push_back(static_cast<uint16_t>(i * 257));
                    pic.green.push_back(static_cast<uint16_t>(65535 - i * 257));
                    pic.blue.push_back(static_cast<uint16_t>(i * 100));
                }
            }
            seeds.Add(std::string(k.name) + "-" + codec, fixtures::MakeTiff(pic));
        }
    }
    fixtures::TiffPicture tiled;
    tiled.width = tiled.height = 20;
    tiled.tiled = true;
    seeds.Add("tiled", fixtures::MakeTiff(tiled));
    fixtures::TiffPicture planes;
    planes.width = 4;
    planes.height = 3;
    planes.separatePlanes = true;
    // 4 * 3 pixels of three samples; as all bytes are equal, the order of the planes makes no
    // difference.
    planes.pixels.assign(4 * 3 * 3, 0x5A);
    seeds.Add("separate-planes", fixtures::MakeTiff(planes));
    // 2 * 3 pixels of 3 samples are 18 bytes, the same 18 that both calls below pass to
    // RawTiffTags; change them together.
    const std::vector<uint8_t> pixels(2 * 3 * 3, 0x33);
    seeds.Add("raw-one-strip", fixtures::MakeRawTiff(pixels, fixtures::RawTiffTags(2, 3, 3, PHOTOMETRIC_RGB, 0, 18)));
    seeds.Add("raw-rows-per-strip",
              fixtures::MakeRawTiff(pixels, fixtures::RawTiffTags(2, 3, 3, PHOTOMETRIC_RGB, 3, 18)));
}
