#pragma once
#include <cstdint>

namespace host {

// A rectangle of the desktop or of a client area; right and bottom are exclusive.
struct HostRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

}  // namespace host
