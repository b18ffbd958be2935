// The display device's pictures: the input is read both as a BMP file image
// and as a packed DIB by the surface table's own parser; what it accepts is
// turned into 32-bit pixels, a surface and a palette.
#include <cstddef>
#include <cstdint>

#include "common/FuzzSupport.h"
#include "host/DeviceSurface.h"
#include "platform/SurfaceTable.h"

namespace {

// Surfaces of a few million pixels at most, to keep each input quick.
constexpr int64_t kMaxPixels = int64_t{4} << 20;

void Use(const SurfaceDib& dib, const uint8_t* data, size_t size, const char* parser) {
    const uint8_t* end = data + size;
    FUZZ_CHECK(dib.bits >= data && dib.bits <= end &&
                   uint64_t{static_cast<uint32_t>(dib.stride)} * static_cast<uint32_t>(dib.height) <=
                       static_cast<uint64_t>(end - dib.bits),
               "%s accepts rows past the data", parser);
    FUZZ_CHECK(dib.colourCount == 0 || (dib.colours >= data && dib.colours + 4 * dib.colourCount <= end),
               "%s accepts colours past the data", parser);
    if (int64_t{dib.width} * dib.height > kMaxPixels) return;
    Bitmap32 bitmap;
    FUZZ_CHECK(BitmapFromDib(dib, bitmap), "%s accepts a picture BitmapFromDib refuses", parser);
    host::DeviceSurface* surface = CreateSurfaceFromDib(nullptr, dib, 0);
    FUZZ_CHECK(surface != nullptr, "%s accepts a picture no surface is made from", parser);
    delete surface;
    PaletteEntry palette[256];
    FillPaletteFromDib(dib, palette, 0, 256);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietProcess();
    SurfaceDib dib;
    if (ParseBmpFile(data, size, dib)) Use(dib, data, size, "ParseBmpFile");
    if (ParseDib(data, size, nullptr, dib)) Use(dib, data, size, "ParseDib");
    return 0;
}
