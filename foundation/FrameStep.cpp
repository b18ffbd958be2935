#include "foundation/FrameStep.h"

#include <utility>

namespace {
FrameStepHandler& Current() {
    static FrameStepHandler handler;
    return handler;
}
}  // namespace

void SetFrameStepHandler(FrameStepHandler handler) {
    Current() = std::move(handler);
}

void FrameStep() {
    // A copy, so that a handler may replace itself while it runs.
    FrameStepHandler h = Current();
    if (h) h();
}

ScopedFrameStepHandler::ScopedFrameStepHandler(FrameStepHandler handler) : previous_(std::move(Current())) {
    Current() = std::move(handler);
}

ScopedFrameStepHandler::~ScopedFrameStepHandler() {
    Current() = std::move(previous_);
}
