#pragma once
#include <cstdint>

#include "host/ScopedInstall.h"

namespace host {

// Message-box flags and answers, with the values the game's code uses.
namespace mb {
constexpr uint32_t Ok = 0x0;
constexpr uint32_t OkCancel = 0x1;
constexpr uint32_t YesNoCancel = 0x3;
constexpr uint32_t YesNo = 0x4;
constexpr uint32_t ButtonMask = 0xF;
constexpr uint32_t IconStop = 0x10;
constexpr uint32_t IconQuestion = 0x20;
constexpr uint32_t IconWarning = 0x30;
constexpr uint32_t IconInformation = 0x40;
constexpr uint32_t IconMask = 0xF0;
constexpr uint32_t DefButton2 = 0x100;
constexpr uint32_t DefButton3 = 0x200;
constexpr uint32_t DefMask = 0xF00;
}  // namespace mb

namespace answer {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
}  // namespace answer

// Shows a modal message box; text and caption are CP932. Returns an answer code.
class MessageBoxHost {
public:
    virtual ~MessageBoxHost() = default;
    virtual int Show(const char* text, const char* caption, uint32_t flags) = 0;
};

MessageBoxHost& GetMessageBoxHost();
// Installs a host and returns the one installed before. Null stands for the
// default, which prints the box to standard error and answers with the
// default button.
MessageBoxHost* SetMessageBoxHost(MessageBoxHost* host);

// The answer a box gets when nobody is asked: its default button.
int DefaultAnswer(uint32_t flags);

using ScopedMessageBoxHost = ScopedInstall<MessageBoxHost*, SetMessageBoxHost>;

}  // namespace host
