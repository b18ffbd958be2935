#pragma once
// The picture harnesses' common checks.
#include <cstddef>
#include <cstdint>

#include "draw/surface/DibView.h"
#include "draw/surface/PackedDib.h"

namespace fuzz {

// Converts the view whole (or the rectangle, when given) into a new 32-bit
// picture; the converter's result (1 done, 0 no converter). Views of more
// than a few million pixels are not converted (1), to keep each input quick.
int ConvertTo32(const DibView& view, const RECT* sourceRect = nullptr);

// What a decoder gives back must be a packed DIB that a view takes, of sides
// 1 to 16384, whose pixels convert to 32 bits.
void CheckDecodedPicture(const PackedDib& picture, const char* decoder);

}  // namespace fuzz
