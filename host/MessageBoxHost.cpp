/*
 * Routes message boxes to the installed host, or to a fallback that prints the box and picks its
 * default button.
 */
#include "host/MessageBoxHost.h"

#include <cstdio>

namespace host {

// YesNo with DefButton2 is 0x104: def becomes 1 and the answer is No. An index the button set
// lacks gives its first button.
int DefaultAnswer(uint32_t flags) {
    uint32_t def = (flags & mb::DefMask) >> 8;
    switch (flags & mb::ButtonMask) {
        case mb::OkCancel:
            return def == 1 ? answer::Cancel : answer::Ok;
        case mb::YesNo:
            return def == 1 ? answer::No : answer::Yes;
        case mb::YesNoCancel:
            return def == 2 ? answer::Cancel : def == 1 ? answer::No : answer::Yes;
        default:
            return answer::Ok;
    }
}

namespace {

class StderrMessageBox : public MessageBoxHost {
public:
    int Show(const char* text, const char* caption, uint32_t flags) override {
        std::fprintf(stderr, "[%s]\n%s\n", caption ? caption : "", text ? text : "");
        return DefaultAnswer(flags);
    }
};

StderrMessageBox stderrBox;
// Not owned: whoever installs a host must keep it alive until another replaces it.
MessageBoxHost* installed = nullptr;

}  // namespace

MessageBoxHost& GetMessageBoxHost() {
    return installed ? *installed : stderrBox;
}
MessageBoxHost* SetMessageBoxHost(MessageBoxHost* h) {
    MessageBoxHost* previous = installed;
    installed = h;
    return previous;
}

}  // namespace host
