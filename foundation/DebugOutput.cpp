#include "foundation/DebugOutput.h"

#include <cstdarg>

#include "foundation/Cp932.h"
#include "host/DebugSink.h"
#include "host/MessageBoxHost.h"

namespace {
// Large enough for the longest report (a script error with a 1024-byte text).
// One per thread: the sound thread may report while the main thread does.
thread_local char debugBuffer[4096];
}  // namespace

void DebugPrintf(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    cp932::VFormatBounded(debugBuffer, sizeof debugBuffer, format, ap);
    va_end(ap);
    host::GetDebugSink().Write(debugBuffer);
}

void MessageBoxPrintf(void* /*owner*/, const char* caption, const char* format, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, format);
    cp932::VFormatBounded(text, sizeof text, format, ap);
    va_end(ap);
    host::GetMessageBoxHost().Show(text, caption, host::mb::Ok);
}

int ShowMessageBox(const char* text, const char* caption, uint32_t flags) {
    return host::GetMessageBoxHost().Show(text, caption, flags);
}
