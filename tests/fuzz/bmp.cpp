// BMP file images: the input is the file, read by the drawing library's BMP
// helpers (which write the header's image size into it, so they get a copy).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/FuzzSupport.h"
#include "common/Pictures.h"
#include "draw/decode/BmpFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietProcess();
    {
        // Each helper gets its own copy, so a header changed by one call is not what the next one
        // reads.
        std::vector<uint8_t> image(data, data + size);
        uint32_t offset = 0, stride = 0;
        if (const BITMAPINFOHEADER* h = BmpInfoHeader(image.data(), size, &offset, &stride)) {
            // The height is widened to 64 bits before it is negated, because -2147483648 has no
            // positive counterpart in 32 bits; here it gives 2147483648 rows.
            const uint64_t rows = static_cast<uint64_t>(h->biHeight < 0 ? -int64_t{h->biHeight} : h->biHeight);
            // The offset is compared first, so that size - offset cannot wrap below zero. The
            // 64-bit product keeps a large stride times many rows from wrapping to a small number
            // that would pass.
            FUZZ_CHECK(offset <= size && uint64_t{stride} * rows <= size - offset,
                       "BmpInfoHeader accepts pixels past the file: %u + %u x %llu of %zu", offset, stride,
                       static_cast<unsigned long long>(rows), size);
        }
    }
    for (const bool section : {false, true}) {
        std::vector<uint8_t> image(data, data + size);
        fuzz::CheckDecodedPicture(CreateBitmapFromBmp(image.data(), size, section), "CreateBitmapFromBmp");
    }
    std::vector<uint8_t> image(data, data + size);
    DibSection section = CreateDibSectionFromBmp(image.data(), size);
    if (section.bitmap) {
        // One past the block's last byte; the check admits this address itself as a start of the
        // pixels.
        const uint8_t* end = section.bitmap.Data() + section.bitmap.Size();
        FUZZ_CHECK(section.pixels >= section.bitmap.Data() && section.pixels <= end,
                   "the section's pixels lie outside its block");
    }
    return 0;
}
