/*
 * Converts floats to integers with a defined result for input that a plain cast could not hold.
 */
#include "scene/Geometry.h"

#include <cmath>

int16_t TruncateToInt16(float value) {
    if (std::isnan(value)) return 0;
    // Tested before the cast, so 40000.0f gives 32767 instead of wrapping.
    if (value >= 32767.0f) return INT16_MAX;
    if (value <= -32768.0f) return INT16_MIN;
    return static_cast<int16_t>(static_cast<int32_t>(value));
}

int32_t TruncateToInt32(float value) {
    if (std::isnan(value)) return 0;
    // 2^31 is exactly representable; every float below it converts safely.
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}
