#pragma once
#include <cstdint>

namespace host {

// Millisecond clock that wraps at 2^32, like the system's multimedia timer.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t Milliseconds() = 0;
    virtual void Sleep(uint32_t ms) = 0;
};

// The process-wide clock; a steady system clock unless one is installed.
Clock& GetClock();
// Installs a clock (tests install a virtual one); null restores the system clock.
void SetClock(Clock* clock);

inline uint32_t Milliseconds() {
    return GetClock().Milliseconds();
}

}  // namespace host
