#pragma once
#include <string>
#include <vector>

#include "host/DebugSink.h"

namespace host {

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

}  // namespace host
