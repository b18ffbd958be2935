#pragma once
#include <cstdint>

// Formats a line for the debugger (the host's debug sink). Texts longer than
// the buffer are cut at a character boundary.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats into a 1024-byte buffer and shows it in a message box with an OK
// button; the answer is not looked at. owner is unused on this platform.
void MessageBoxPrintf(void* owner, const char* caption, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Shows a message box with the given flags (host::mb) and returns the answer.
int ShowMessageBox(const char* text, const char* caption, uint32_t flags);
