#pragma once
// What every harness shares: a quiet, headless process with a temporary
// directory of its own, the refusal a reader may answer with, the checks whose
// failure is a finding, and a byte source over memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/ByteSource.h"
#include "foundation/ExceptionHandle.h"

namespace fuzz {

// Once per process (later calls do nothing): debug text goes nowhere, message
// boxes are answered with their default button without being shown or kept,
// and the headless display is the display.
void QuietProcess();

// A directory of this process (under TMPDIR, else /tmp), removed with
// everything in it when the process ends normally.
const std::string& TempDir();

// Replaces the file with the bytes, whole.
void WriteFile(const std::string& path, std::string_view bytes);

// Reports a broken promise of the code under test and aborts, which the
// fuzzer and the corpus runner both count as a finding.
[[noreturn]] void Finding(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Runs f; the system's refusal of damaged input (an ExceptionHandle) is
// caught and gives false. Anything else thrown goes on: a finding.
template <class F>
bool Accepted(F&& f) {
    try {
        f();
        return true;
    } catch (const ExceptionHandle&) {
        return false;
    }
}

// A closed byte source over a view of bytes (which must outlive it), as an
// archive entry inflated in memory is served. Count 1.
ByteSource* NewMemoryByteSource(std::string_view bytes);

}  // namespace fuzz

#define FUZZ_CHECK(condition, ...) ((condition) ? void(0) : ::fuzz::Finding(__VA_ARGS__))
