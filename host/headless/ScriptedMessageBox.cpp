/*
 * Logs each message box, null strings as empty ones, before taking the answer from the queue's
 * front.
 */
#include "host/headless/ScriptedMessageBox.h"

namespace host {

int ScriptedMessageBox::Show(const char* text, const char* caption, uint32_t flags) {
    shown.push_back({text ? text : "", caption ? caption : "", flags});
    if (answers.empty()) return DefaultAnswer(flags);
    int a = answers.front();
    answers.pop_front();
    return a;
}

}  // namespace host
