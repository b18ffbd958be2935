#pragma once
#include <functional>

// Ends the program with an exit code. The default handler calls std::exit;
// tests install one that records the code (and may throw to leave the caller).
// When an installed handler returns, the caller carries on as its comment says.
using ExitHandler = std::function<void(int code)>;

void SetExitHandler(ExitHandler handler);  // an empty handler restores std::exit
void ExitProgram(int code);

// Installs a handler for the lifetime of the guard, restoring the previous one.
class ScopedExitHandler {
public:
    explicit ScopedExitHandler(ExitHandler handler);
    ~ScopedExitHandler();
    ScopedExitHandler(const ScopedExitHandler&) = delete;
    ScopedExitHandler& operator=(const ScopedExitHandler&) = delete;

private:
    ExitHandler previous_;
};
