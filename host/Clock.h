#pragma once
#include <cstdint>

#include "host/ScopedInstall.h"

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
// Installs a clock (tests install a virtual one; null: the system clock);
// returns the one installed before.
Clock* SetClock(Clock* clock);
using ScopedClock = ScopedInstall<Clock*, SetClock>;

inline uint32_t Milliseconds() {
    return GetClock().Milliseconds();
}

}  // namespace host
