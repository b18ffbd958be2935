/*
 * Runs a command through popen and drains its pipe before closing it; an empty result can also
 * mean the pipe failed to open.
 */
#include "support/ShellCommand.h"

#include <cstdio>

namespace testing_support {

std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

}  // namespace testing_support
