// PNG pictures written by libpng: every colour type at every depth it takes,
// interlaced or not, with and without transparency chunks.
#include <png.h>

#include <string>
#include <vector>

#include "common/Seeds.h"
#include "tools/fixtures/PictureFixtures.h"

// Makes one seed for each type, depth and interlace setting: 15 type and depth pairs, each plain
// and interlaced, give 30.
void fuzz::MakeSeeds(Seeds& seeds) {
    struct Kind {
        const char* name;
        int colorType;
        // Samples per pixel. It must agree with colorType, because the row size is worked out from
        // it.
        int channels;
        std::vector<int> depths;
    };
    const Kind kinds[] = {
        {"grey", PNG_COLOR_TYPE_GRAY, 1, {1, 2, 4, 8, 16}},
        {"palette", PNG_COLOR_TYPE_PALETTE, 1, {1, 2, 4, 8}},
        {"rgb", PNG_COLOR_TYPE_RGB, 3, {8, 16}},
        {"grey-alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 2, {8, 16}},
        {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 4, {8, 16}},
    };
    for (const Kind& k : kinds) {
        for (const int depth : k.depths) {
            for (const bool interlace : {false, true}) {
                fixtures::PngPicture pic;
                // At 9 by 5 none of the seven Adam7 passes is empty (the third starts at row 4),
                // and depths below 8 end each row in a partly used byte.
                pic.width = 9;
                pic.height = 5;
                pic.colorType = k.colorType;
                pic.bitDepth = depth;
                pic.interlace = interlace;
                // Nine 1-bit grey pixels take 2 bytes; nine 16-bit RGB pixels take 54.
                const size_t rowBytes = (pic.width * k.channels * depth + 7) / 8;
                for (uint32_t y = 0; y < pic.height; ++y) {
                    std::vector<uint8_t> row(rowBytes);
                    for (size_t x = 0; x < rowBytes; ++x) row[x] = static_cast<uint8_t>(x * 29 + y * 7);
                    // Indices stay inside the palette of 2^depth entries.
                    if (k.colorType == PNG_COLOR_TYPE_PALETTE && depth == 8)
                        for (uint8_t& b : row) b %= 16;
                    pic.rows.push_back(row);
                }
                if (k.colorType == PNG_COLOR_TYPE_PALETTE) {
                    // Below depth 8 the palette is full, so no bit pattern can be out of range; at
                    // depth 8 it has 16 entries, matching the reduced row bytes.
                    const size_t entries = depth == 8 ? 16 : size_t{1} << depth;
                    for (size_t i = 0; i < entries; ++i)
                        pic.palette.push_back(RGBQUAD{static_cast<uint8_t>(i * 3), static_cast<uint8_t>(i * 5),
                                                      static_cast<uint8_t>(i * 7), 0});
                    // Palette transparency is one alpha per entry, and two alphas fit even the
                    // 1-bit palette. Later entries stay opaque.
                    pic.trns = !interlace;
                    pic.trnsAlpha = {0, 128};
                } else if (k.colorType == PNG_COLOR_TYPE_GRAY || k.colorType == PNG_COLOR_TYPE_RGB) {
                    // Here transparency is a single colour key, and grey 1 is in range even at
                    // depth 1. The types with alpha get none, as PNG forbids the chunk there.
                    pic.trns = interlace;
                    pic.trnsGrey = 1;
                    pic.trnsRed = pic.trnsGreen = pic.trnsBlue = 2;
                }
                seeds.Add(std::string(k.name) + "-" + std::to_string(depth) + (interlace ? "-interlaced" : ""),
                          fixtures::MakePng(pic));
            }
        }
    }
}
