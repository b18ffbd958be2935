/*
 * Fills an error record at the throw site and turns a caught one into text. SetSource returns a
 * reference so that Format can be chained on the same temporary, and Format returns the copy that
 * is thrown. The three output functions print the same five fields, with the pointer text coming
 * from FormatPointer; ReportException and ShowExceptionBox pass over type 1, while
 * FormatExceptionBox formats it too.
 */
#include "foundation/ExceptionHandle.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/Cp932.h"
#include "foundation/DebugOutput.h"

ExceptionHandle::ExceptionHandle() : Source{}, Line(0), Ptr(nullptr), Message{}, Type(0) {}

ExceptionHandle& ExceptionHandle::SetSource(const char* file, int line) {
    // A null file name is stored as an empty text.
    cp932::CopyBounded(Source, sizeof Source, file ? file : "");
    Line = line;
    return *this;
}

ExceptionHandle ExceptionHandle::Format(int type, void* ptr, const char* format, ...) {
    Type = type;
    Ptr = ptr;
    va_list ap;
    va_start(ap, format);
    cp932::VFormatBounded(Message, sizeof Message, format, ap);
    va_end(ap);
    return *this;
}

const char* FormatPointer(const void* ptr, char* buf) {
    // The mask keeps the text at eight digits, which with the terminator fills the 9 bytes:
    // 0x123456789A gives 3456789A.
    std::snprintf(buf, 9, "%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(ptr) & 0xFFFFFFFFu));
    return buf;
}

void FormatExceptionBox(const ExceptionHandle& e, char* out, int size) {
    char ptr[9];
    cp932::FormatBounded(out, static_cast<size_t>(size), "Type: %d\r\nSource: %s\r\nLine: %d\r\nPtr: %s\r\nMessage: %s",
                         e.Type, e.Source, e.Line, FormatPointer(e.Ptr, ptr), e.Message);
}

void ReportException(const ExceptionHandle& e) {
    if (e.Type == 1) return;
    char ptr[9];
    DebugPrintf("Exception Error:\n");
    DebugPrintf("    Type: %d\n", e.Type);
    DebugPrintf("  Source: %s\n", e.Source);
    DebugPrintf("    Line: %d\n", e.Line);
    DebugPrintf("     Ptr: %s\n", FormatPointer(e.Ptr, ptr));
    DebugPrintf(" Message: %s\n", e.Message);
}

bool ShowExceptionBox(const ExceptionHandle& e) {
    if (e.Type == 1) return false;
    char ptr[9];
    MessageBoxPrintf(nullptr, "Orvella Exception Error", "Type: %d\r\nSource: %s\r\nLine: %d\r\nPtr: %s\r\nMessage: %s",
                     e.Type, e.Source, e.Line, FormatPointer(e.Ptr, ptr), e.Message);
    return true;
}
