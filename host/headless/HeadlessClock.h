#pragma once
#include "host/Clock.h"

namespace host {

// A virtual clock: time moves only when told to (Advance, Sleep).
class HeadlessClock : public Clock {
public:
    explicit HeadlessClock(uint32_t start = 0) : now_(start) {}
    uint32_t Milliseconds() override { return now_; }
    void Sleep(uint32_t ms) override { now_ += ms; }
    void Advance(uint32_t ms) { now_ += ms; }
    void Set(uint32_t ms) { now_ = ms; }

private:
    uint32_t now_;
};

}  // namespace host
