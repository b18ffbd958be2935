// PNG pictures: the input is the file, decoded in memory.
#include <cstddef>
#include <cstdint>

#include "common/FuzzSupport.h"
#include "common/Pictures.h"
#include "draw/decode/PngDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietProcess();
    fuzz::CheckDecodedPicture(DecodePng(data, size), "DecodePng");
    return 0;
}
