#pragma once
#include <string>
#include <vector>

namespace host {

// Where debugger text goes: standard error in the program, a capture in tests.
class DebugSink {
public:
    virtual ~DebugSink() = default;
    virtual void Write(const char* text) = 0;
};

DebugSink& GetDebugSink();
// Null restores the standard-error sink.
void SetDebugSink(DebugSink* sink);

// Keeps every text written, for tests.
class CaptureDebugSink : public DebugSink {
public:
    void Write(const char* text) override { lines.emplace_back(text); }
    std::string All() const {
        std::string s;
        for (const auto& l : lines) s += l;
        return s;
    }
    std::vector<std::string> lines;
};

// Installs a sink for the lifetime of the guard.
class ScopedDebugSink {
public:
    explicit ScopedDebugSink(DebugSink* sink) { SetDebugSink(sink); }
    ~ScopedDebugSink() { SetDebugSink(nullptr); }
    ScopedDebugSink(const ScopedDebugSink&) = delete;
    ScopedDebugSink& operator=(const ScopedDebugSink&) = delete;
};

}  // namespace host
