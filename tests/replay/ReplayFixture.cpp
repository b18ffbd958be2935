/*
 * Sets up a program directory in a temporary place, runs the replay tool on it through the shell
 * and reads back its pictures. Replay writes the input to a file and builds the command line;
 * Shell runs it and returns the exit code with both output streams merged. Runs within one test
 * share the directory, so files left by one are there for the next.
 */
#include "ReplayFixture.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

using testing_support::ReadFile;
using testing_support::WriteFile;

namespace replay_test {

std::string U8(std::u8string_view text) {
    return std::string(text.begin(), text.end());
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

ToolRun Shell(const std::string& command) {
    ToolRun r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int status = pclose(p);
    // A run ended by a signal gives -1, as does a failed popen; no real exit status is negative.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

Snap::Snap(const std::string& path) {
    const std::string png = ReadFile(path);
    dib_ = DecodePng(png.data(), png.size());
}

uint32_t Snap::Pixel(int x, int y) const {
    // Rows are padded to a multiple of 4 bytes, so 5 pixels take 16 bytes, not 15. They are stored
    // bottom row first, and each pixel as blue, green, red.
    const int stride = (Width() * 3 + 3) & ~3;
    const uint8_t* p = dib_.Bits() + static_cast<size_t>(Height() - 1 - y) * stride + 3 * x;
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

void ReplayRunTest::SetUp() {
    // The program's own files, as an installation holds them.
    ASSERT_EQ(mkdir(dir.File("bin").c_str(), 0755), 0);
    std::filesystem::copy(REPLAY_RESOURCES_DIR, dir.File("bin/resources"));
    ASSERT_TRUE(Exists(dir.File("bin/resources/menu.txt")));
    // The program finds its data in ../data/ when none lies beside it.
    ASSERT_EQ(symlink(DEMO_DATA_DIR, dir.File("data").c_str()), 0);
}

ToolRun ReplayRunTest::Replay(const std::string& input, const std::string& options, const std::string& switches) {
    WriteFile(dir.File("in.txt"), input);
    return Shell(std::string(REPLAY_TOOL) + " " + options + " " + dir.File("bin") + " " + dir.File("in.txt") + " " +
                 dir.File("out") + (switches.empty() ? "" : " -- " + switches));
}

std::string InScenario(int frame) {
    // Frame 198 of the scenario, for example, is 487 + 198 = "685".
    return std::to_string(kScenarioStart + frame);
}

}  // namespace replay_test
