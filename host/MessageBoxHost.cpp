#include "host/MessageBoxHost.h"

#include <cstdio>

namespace host {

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
MessageBoxHost* current = &stderrBox;

}  // namespace

int ScriptedMessageBox::Show(const char* text, const char* caption, uint32_t flags) {
    shown.push_back({text ? text : "", caption ? caption : "", flags});
    if (answers.empty()) return DefaultAnswer(flags);
    int a = answers.front();
    answers.pop_front();
    return a;
}

MessageBoxHost& GetMessageBoxHost() {
    return *current;
}
void SetMessageBoxHost(MessageBoxHost* h) {
    current = h ? h : &stderrBox;
}

}  // namespace host
