// TIFF pictures: the input is the file, decoded in memory.
#include <cstddef>
#include <cstdint>

#include "common/FuzzSupport.h"
#include "common/Pictures.h"
#include "draw/decode/TiffDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietProcess();
    fuzz::CheckDecodedPicture(DecodeTiff(data, size), "DecodeTiff");
    return 0;
}
