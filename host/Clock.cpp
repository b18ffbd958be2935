/*
 * Keeps a replaceable clock for timing and sleeping, and reads the calendar separately from the
 * real-time clock, so an installed Clock does not change LocalCalendarTime.
 */
#include "host/Clock.h"

// <chrono> is not used: its C++20 stream operators hold a micro sign that has
// no CP932 form, which gcc refuses under -fexec-charset=CP932.

#include <time.h>

namespace host {
namespace {

class SystemClock : public Clock {
public:
    // The sum is formed in 64 bits and cut to 32 only at the end, so it wraps evenly: 4294967 s
    // and 296 ms give 0.
    uint32_t Milliseconds() override {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                     static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
    }
    void Sleep(uint32_t ms) override {
        timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
        // A signal ends nanosleep early and leaves the remaining time in ts, so the loop sleeps
        // just the rest.
        while (nanosleep(&ts, &ts) != 0) {
        }
    }
};

SystemClock systemClock;
Clock* installed = nullptr;

}  // namespace

Clock& GetClock() {
    return installed ? *installed : systemClock;
}
Clock* SetClock(Clock* clock) {
    Clock* previous = installed;
    installed = clock;
    return previous;
}

CalendarTime LocalCalendarTime() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    auto field = [](long v) { return static_cast<uint16_t>(v); };
    return CalendarTime{field(local.tm_year + 1900), field(local.tm_mon + 1),    field(local.tm_wday),
                        field(local.tm_mday),        field(local.tm_hour),       field(local.tm_min),
                        field(local.tm_sec),         field(ts.tv_nsec / 1000000)};
}

}  // namespace host
