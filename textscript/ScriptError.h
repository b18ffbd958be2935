#pragma once
#include <cstdint>

namespace TextScript {

// A script error whose code indexes ScriptErrorTexts. Nothing raises it any
// more, but the compiler and the run loop still report it.
struct ScriptError {
    int32_t line;
    int32_t code;
};

// A script error with a formatted text: raised by the lexer, the grammar's
// checks, the allocators, the branch table and the run-time commands.
struct ScriptError2 {
    static constexpr int kTextSize = 1024;

    int32_t line;
    char text[kTextSize];

    // The text is cut at a character boundary when it does not fit.
    ScriptError2(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
};

}  // namespace TextScript

inline constexpr int kScriptErrorTextCount = 16;
extern const char* const ScriptErrorTexts[kScriptErrorTextCount];

// ScriptErrorTexts[code], or the text of code 0 for a code outside the table.
const char* ScriptErrorText(int code);

// Writes "<file>(<line>): <what> Error: <text>" to the debugger and throws an
// ExceptionHandle of type 0 naming the script and the line. what is "Compile"
// or "Runtime".
[[noreturn]] void RaiseScriptFailure(const char* what, const char* fileName, int line, const char* text);
