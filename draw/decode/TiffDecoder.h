#pragma once
#include <cstddef>

#include "draw/surface/PackedDib.h"

// Decodes a TIFF file held in memory into a packed bottom-up DIB. The layouts
// shown are those with 8 bits per sample in contiguous planes: grey or palette
// (one sample, an 8-bit DIB with a grey ramp or the colour map), RGB (24-bit
// BGR) and RGB with alpha (32-bit BGRA). Anything else, and damaged or
// oversized data, gives an empty block with the reason on the debug output.
PackedDib DecodeTiff(const void* data, size_t size);
