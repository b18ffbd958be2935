#pragma once
#include "host/ScopedInstall.h"

namespace host {

// Where debugger text goes: standard error in the program, a capture in tests.
class DebugSink {
public:
    virtual ~DebugSink() = default;
    virtual void Write(const char* text) = 0;
};

DebugSink& GetDebugSink();
// Installs a sink (null: the standard-error one); returns the one installed before.
DebugSink* SetDebugSink(DebugSink* sink);

using ScopedDebugSink = ScopedInstall<DebugSink*, SetDebugSink>;

}  // namespace host
