/*
 * A test's run goes through here from a fresh Xvfb server to the program's exit code. SetUp has a
 * fixed order: StartServer puts the new display into DISPLAY, which the connection, the xdotool
 * commands and the program then inherit, and the directories must exist before the program is
 * copied in. Start leaves the child in pid, which WaitExit, Running and TearDown work on.
 * Everything that waits polls with a bounded number of tries, so a stuck program fails a test
 * instead of blocking it.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <thread>

using testing_support::ReadFile;
using testing_support::WriteFile;

void ProgramRunTest::SetUp() {
    // A display server of its own: keys sent here reach no other test's window.
    ASSERT_TRUE(StartServer()) << "Xvfb did not start";
    connection = std::make_unique<DisplayConnection>();
    ASSERT_TRUE(connection->ok()) << "the display cannot be opened";
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    buildBin = std::string(cwd) + "/../../bin/";
    // mkdir makes one level at a time, so bin has to come before bin/resources.
    for (const char* d : {"bin", "bin/resources", "data"}) ASSERT_EQ(mkdir(dir.File(d).c_str(), 0755), 0);
    CopyFromBin("orvella", 0755);
}

void ProgramRunTest::TearDown() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // The connection closes before the server is stopped: Xlib ends the whole process when it
    // finds its server gone.
    connection.reset();
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
}

void ProgramRunTest::CopyFromBin(const std::string& name, mode_t mode) {
    const std::string to = dir.File("bin/" + name);
    WriteFile(to, ReadFile(buildBin + name));
    chmod(to.c_str(), mode);
}

// Xvfb picks a free display number itself and writes it, followed by a newline, to the pipe given
// with -displayfd. Reading that line therefore also waits until the server is up.
bool ProgramRunTest::StartServer() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    server = fork();
    if (server < 0) return false;
    if (server == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy of the write end closed, a child that ends without a number gives end
    // of file here, and the empty number reports the failure.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return false;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    unsetenv("XAUTHORITY");
    return true;
}

void ProgramRunTest::Start(const std::vector<std::string>& switches) {
    std::string program = dir.File("bin/orvella");
    std::vector<char*> argv{program.data()};
    std::vector<std::string> args = switches;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::string log = dir.File("run.log");
        freopen(log.c_str(), "w", stderr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
}

std::string ProgramRunTest::FindWindow(const std::string& title) {
    for (int i = 0; i < 100; ++i) {
        std::string out = Shell("xdotool search --onlyvisible --name '" + title + "' 2>/dev/null | head -1");
        if (!out.empty()) return out;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

void ProgramRunTest::WaitGone(const std::string& title) {
    const std::string command = "xdotool search --onlyvisible --name '" + title + "' 2>/dev/null | head -1";
    for (int i = 0; i < 100 && !Shell(command).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void ProgramRunTest::Answer(bool yes, const char8_t* caption) {
    const std::string title = reinterpret_cast<const char*>(caption);
    const std::string box = FindWindow(title);
    ASSERT_FALSE(box.empty()) << "no box " << title;
    Shell("xdotool windowfocus --sync " + box + " 2>/dev/null");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Shell(yes ? "xdotool key alt+y" : "xdotool key alt+n");
}

int ProgramRunTest::WaitExit() {
    for (int i = 0; i < 200; ++i) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            // The child is reaped, so its number may be given to another process; -1 keeps
            // TearDown from killing that one. After a timeout pid stays set and TearDown ends the
            // program.
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
}

bool ProgramRunTest::Running() {
    return waitpid(pid, nullptr, WNOHANG) == 0;
}

std::string ProgramRunTest::RunLog() const {
    return ReadFile(dir.File("run.log"));
}
