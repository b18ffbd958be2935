#pragma once
#include <cstdint>

// The record every fatal error travels in, thrown by value. Type 1 is the
// orderly quit, which nobody is shown.
struct ExceptionHandle {
    static constexpr int kTextSize = 256;

    char Source[kTextSize];
    int32_t Line;
    void* Ptr;
    char Message[kTextSize];
    int32_t Type;

    // Every field starts at zero, so a record that was never filled shows
    // empty texts and no stale values.
    ExceptionHandle();

    // Copies the file name (cut at a character boundary) and the line.
    ExceptionHandle& SetSource(const char* file, int line);

    // Stores type and pointer and formats the message (bounded, never cutting a
    // two-byte character); returns a copy for the caller to throw.
    ExceptionHandle Format(int type, void* ptr, const char* format, ...) __attribute__((format(printf, 4, 5)));
};

// Throws an error of type 0 that names this source file and line.
#define ORVELLA_THROW(...) throw ExceptionHandle().SetSource(__FILE_NAME__, __LINE__).Format(0, nullptr, __VA_ARGS__)

// The orderly quit.
#define ORVELLA_THROW_QUIT() throw ExceptionHandle().SetSource(__FILE_NAME__, __LINE__).Format(1, nullptr, "Quit")

// A pointer as the error box shows it: eight upper-case hexadecimal digits
// (the low 32 bits on a 64-bit build). buf must hold at least 9 bytes.
const char* FormatPointer(const void* ptr, char* buf);

// The text of the error box for a record.
void FormatExceptionBox(const ExceptionHandle& e, char* out, int size);

// Reports a caught record to the debug output in the six lines of the
// shutdown report. The orderly quit (type 1) is not reported.
void ReportException(const ExceptionHandle& e);

// The error box of the program entry (caption "Orvella Exception Error"),
// unless the record is the orderly quit. Returns true when a box was shown.
bool ShowExceptionBox(const ExceptionHandle& e);
