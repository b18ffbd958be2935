#pragma once
#include <string>

// The program: single-instance check, window system, matrix stack, task
// slots and the application with its error box; returns the exit code
// (0 after a normal end or the orderly quit, 1 after an error).
int WinMain(const std::string& commandLine);
