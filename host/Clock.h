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

// A moment of the local calendar, the fields as save files keep them.
struct CalendarTime {
    uint16_t year;
    uint16_t month;      // 1..12
    uint16_t dayOfWeek;  // 0 Sunday .. 6 Saturday
    uint16_t day;        // 1..31
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t milliseconds;
};
// The local time now, by the wall clock (never the installed one).
CalendarTime LocalCalendarTime();

}  // namespace host
