#pragma once
// The picture harnesses' common checks.
#include <cstddef>
#include <cstdint>

#include "draw/surface/DibView.h"
#include "draw/surface/PackedDib.h"

namespace fuzz {

// Converts the view whole (or the rectangle, when given) into a new 32-bit
// picture; the converter's result (1 done, 0 refused). Views of more than a
// few million pixels are not converted, to keep each input quick.
int ConvertTo32(const DibView& view, const RECT* sourceRect = nullptr);

// False for a 16-bit bit-field picture with a mask empty in its 16 bits: it has no colours,
// and the converters refuse it.
bool HasColours(const DibView& view);

// What a decoder gives back must be a packed DIB that a view takes, of sides
// 1 to 16384, whose pixels convert to 32 bits when it has colours.
void CheckDecodedPicture(const PackedDib& picture, const char* decoder);

}  // namespace fuzz
