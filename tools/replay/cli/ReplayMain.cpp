// orvella-replay: runs the whole program headless from a replay input.
//   orvella-replay [--frames N] PROGRAM_DIR INPUT OUT_DIR [-- SWITCHES...]
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/SafeFile.h"
#include "tools/replay/ReplayRun.h"

namespace {

// Bad arguments go through here and print the usage line. Bad paths and input go through Fault
// instead, with the same exit code but no usage text.
int Usage(const char* fault) {
    std::fprintf(stderr,
                 "orvella-replay: %s\nusage: orvella-replay [--frames N] PROGRAM_DIR INPUT OUT_DIR [-- SWITCHES...]\n",
                 fault);
    return kReplayFaultExit;
}

int Fault(const std::string& message) {
    std::fprintf(stderr, "orvella-replay: %s\n", message.c_str());
    return kReplayFaultExit;
}

// The absolute form of an existing directory: the program changes into its
// own directory, so nothing may stay relative.
bool AbsoluteDirectory(const std::string& path, std::string& out) {
    // realpath fails on a path that does not exist, so main has to make OUT_DIR before it asks for
    // its absolute form. The stat after it turns away a path that exists but is a file.
    char resolved[PATH_MAX];
    struct stat st;
    if (!realpath(path.c_str(), resolved) || stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    out = resolved;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ReplayOptions options;
    std::vector<std::string> places;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        // Stepping past "--" leaves i at the first switch for the loop below. Without a "--", i
        // ends at argc and no switches are passed on.
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--frames") {
            if (++i >= argc) return Usage("--frames needs a number of frames");
            const char* n = argv[i];
            // from_chars stops at the first character that is no digit, so "12x" parses as 12 and
            // is refused by the check on end. 0 is refused too, since frameLimit 0 means no limit.
            auto [end, ec] = std::from_chars(n, n + std::strlen(n), options.frameLimit);
            if (ec != std::errc() || *end != '\0' || options.frameLimit <= 0)
                return Usage("--frames needs a number of frames above 0");
            continue;
        }
        places.push_back(a);
    }
    for (; i < argc; ++i) options.switches.push_back(argv[i]);
    if (places.size() != 3) return Usage("PROGRAM_DIR, INPUT and OUT_DIR are needed");

    if (!AbsoluteDirectory(places[0], options.programDir))
        return Fault("the program directory '" + places[0] + "' does not exist");
    std::string input;
    // The input is read and parsed before the output directory is made, so a bad input leaves no
    // new directory behind.
    if (!host::ReadFileWhole(places[1], input)) return Fault("cannot read the input '" + places[1] + "'");
    options.inputName = places[1];
    std::string error;
    if (!ParseReplayInput(input, options.events, error)) return Fault(options.inputName + ": " + error);
    // A directory left from an earlier run is accepted. EEXIST is also what a plain file of that
    // name gives, which AbsoluteDirectory then refuses.
    if (mkdir(places[2].c_str(), 0755) != 0 && errno != EEXIST)
        return Fault("cannot make the output directory '" + places[2] + "': " + std::strerror(errno));
    if (!AbsoluteDirectory(places[2], options.outDir))
        return Fault("the output directory '" + places[2] + "' is not a directory");
    return RunReplay(options);
}
