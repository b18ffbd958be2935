#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/MessageBoxHost.h"

namespace host {

// Records every box and answers from a queue (the default button when empty).
class ScriptedMessageBox : public MessageBoxHost {
public:
    struct Shown {
        std::string text;
        std::string caption;
        uint32_t flags;
    };
    int Show(const char* text, const char* caption, uint32_t flags) override;
    std::vector<Shown> shown;
    std::deque<int> answers;
};

}  // namespace host
