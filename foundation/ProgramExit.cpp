/*
 * Keeps the current exit handler in a function-local static, created on first use, so it is ready
 * even for calls made during static initialisation.
 */
#include "foundation/ProgramExit.h"

#include <cstdlib>
#include <utility>

namespace {
ExitHandler& Current() {
    static ExitHandler handler;
    return handler;
}
}  // namespace

void SetExitHandler(ExitHandler handler) {
    Current() = std::move(handler);
}

void ExitProgram(int code) {
    // A copy, so that a handler may replace itself while it runs.
    ExitHandler h = Current();
    if (h) {
        h(code);
        return;
    }
    std::exit(code);
}

ScopedExitHandler::ScopedExitHandler(ExitHandler handler) : previous_(std::move(Current())) {
    Current() = std::move(handler);
}

ScopedExitHandler::~ScopedExitHandler() {
    Current() = std::move(previous_);
}
