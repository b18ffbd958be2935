#include "host/DebugSink.h"

#include <cstdio>
#include <mutex>

namespace host {
namespace {

// Debug text is CP932; it is written as it stands, the way a debugger shows it.
class StderrSink : public DebugSink {
public:
    void Write(const char* text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        std::fputs(text, stderr);
    }

private:
    std::mutex mutex_;
};

StderrSink stderrSink;
DebugSink* installed = nullptr;

}  // namespace

DebugSink& GetDebugSink() {
    return installed ? *installed : stderrSink;
}
DebugSink* SetDebugSink(DebugSink* sink) {
    DebugSink* previous = installed;
    installed = sink;
    return previous;
}

}  // namespace host
