// The real program where no display can be opened: it says so and ends with
// a non-zero code instead of running on without a window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "support/TestText.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

struct Outcome {
    int code = -1;  // the exit code; 128 + the signal when killed; -1 when it did not end in time
    std::string errors;
};

// Runs the program from a directory of its own with DISPLAY as given (null:
// unset) and no other way to a display: no Wayland socket can be found either.
Outcome RunWithout(const char* display) {
    TempDir dir;
    char cwd[PATH_MAX];
    EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string program = dir.File("orvella");
    WriteFile(program, ReadFile(std::string(cwd) + "/../../bin/orvella"));
    chmod(program.c_str(), 0755);
    EXPECT_EQ(mkdir(dir.File("runtime").c_str(), 0700), 0);
    const std::string log = dir.File("errors.log");

    pid_t pid = fork();
    if (pid == 0) {
        if (display)
            setenv("DISPLAY", display, 1);
        else
            unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("WAYLAND_SOCKET");
        unsetenv("GDK_BACKEND");
        setenv("XDG_RUNTIME_DIR", dir.File("runtime").c_str(), 1);
        if (!freopen(log.c_str(), "w", stderr)) _exit(126);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    Outcome run;
    if (pid < 0) return run;
    for (int i = 0; i < 100 && run.code < 0; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        else
            usleep(100 * 1000);
    }
    if (run.code < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    run.errors = ReadFile(log);
    return run;
}

}  // namespace

TEST(NoDisplay, TheProgramSaysSoAndEndsWithAnError) {
    struct Case {
        const char* display;  // null: unset
        const char* what;
    } cases[] = {
        {nullptr, "DISPLAY unset"},
        {":9999", "DISPLAY names a server that is not there"},
    };
    for (const auto& c : cases) {
        const Outcome run = RunWithout(c.display);
        EXPECT_GT(run.code, 0) << c.what << ": " << run.errors;
        EXPECT_LT(run.code, 128) << c.what << ": it must end, not crash or hang: " << run.errors;
        EXPECT_NE(run.errors.find("orvella: cannot open a display"), std::string::npos) << c.what << ": " << run.errors;
    }
}
