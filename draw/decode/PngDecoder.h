#pragma once
#include <cstddef>

#include "draw/surface/PackedDib.h"

class Archive;

// Decodes a PNG file held in memory into a packed bottom-up DIB: 1, 4 or 8 bits
// with the palette or a grey ramp, 24-bit BGR, or 32-bit BGRA when the picture
// has alpha or a transparency chunk. 16-bit channels are cut to 8 bits and
// 2-bit pictures widened to one byte per pixel. Damaged, truncated or oversized
// data gives an empty block; libpng's errors also show their message box,
// warnings go only to the debug output. One picture is decoded at a time.
PackedDib DecodePng(const void* data, size_t size);

// Loads an entry of the archive whole and decodes it; the entry's memory is
// freed right after. A missing entry throws ExceptionHandle like LoadArchiveEntry.
PackedDib DecodePngEntry(Archive* archive, const char* name);
