#include "host/FontRasterizer.h"

#include <iconv.h>

namespace host {
namespace {

FontRasterizer* installed = nullptr;
uint32_t generation = 0;

// Every CP932 code's Unicode, filled once: one iconv call per code is far too
// slow for text typed a character at a time.
struct Cp932Table {
    char32_t single[256] = {};
    std::unique_ptr<char32_t[]> pairs{new char32_t[65536]()};

    static char32_t Convert(iconv_t cd, const char* bytes, size_t length) {
        char in[2] = {bytes[0], length > 1 ? bytes[1] : '\0'};
        char* inPtr = in;
        size_t inLeft = length;
        char32_t out[2] = {0, 0};
        char* outPtr = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof(out);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return 0;
        return outLeft == sizeof(out) - sizeof(char32_t) ? out[0] : 0;
    }

    Cp932Table() {
        iconv_t cd = iconv_open("UTF-32LE", "CP932");
        if (cd == reinterpret_cast<iconv_t>(-1)) return;
        for (int b = 1; b < 256; ++b) {
            char c = static_cast<char>(b);
            single[b] = Convert(cd, &c, 1);
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (lead > 0x9F && lead < 0xE0) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                pairs[lead * 256 + trail] = Convert(cd, pair, 2);
            }
        }
        iconv_close(cd);
    }
};

const Cp932Table& Table() {
    static const Cp932Table table;
    return table;
}

}  // namespace

FontRasterizer* GetFontRasterizer() {
    return installed;
}
FontRasterizer* SetFontRasterizer(FontRasterizer* rasterizer) {
    FontRasterizer* previous = installed;
    installed = rasterizer;
    ++generation;
    return previous;
}
uint32_t FontRasterizerGeneration() {
    return generation;
}

char32_t Cp932ToUnicode(uint32_t code) {
    const Cp932Table& t = Table();
    if (code < 256) return t.single[code];
    if (code > 0xFFFF) return 0;
    return t.pairs[code];
}

}  // namespace host
