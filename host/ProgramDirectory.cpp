/*
 * Finds the executable's directory once, on the first call, and lets a non-empty override take its
 * place.
 */
#include "host/ProgramDirectory.h"

#include <unistd.h>

#include <climits>

namespace host {
namespace {

std::string RealProgramDirectory() {
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so n gives the string its length; "/opt/app/run" ends
    // up as "/opt/app/".
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    std::string path(buf, static_cast<size_t>(n));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string& Override() {
    static std::string dir;
    return dir;
}

}  // namespace

const std::string& ProgramDirectory() {
    static const std::string real = RealProgramDirectory();
    const std::string& o = Override();
    return o.empty() ? real : o;
}

void SetProgramDirectory(const std::string& dir) {
    std::string d = dir;
    if (!d.empty() && d.back() != '/') d += '/';
    Override() = d;
}

}  // namespace host
