// The real program with the GTK backend under the test display: its window,
// F12, and the close box, driven through xdotool.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "XClose.h"
#include "foundation/LittleEndian.h"
#include "support/TestText.h"
#include "tools/fixtures/PictureFixtures.h"
#include "tools/saf/SafWriter.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// A short PCM wave (16-bit stereo, 44100 Hz) for the two interface sounds.
std::string TinyWave() {
    const uint32_t dataBytes = 64;
    std::string w = "RIFF";
    AppendLe32(w, 36 + dataBytes);
    w += "WAVEfmt ";
    AppendLe32(w, 16);
    AppendLe16(w, 1);
    AppendLe16(w, 2);
    AppendLe32(w, 44100);
    AppendLe32(w, 44100 * 4);
    AppendLe16(w, 4);
    AppendLe16(w, 16);
    w += "data";
    AppendLe32(w, dataBytes);
    w += std::string(dataBytes, '\0');
    return w;
}

void Copy(const std::string& from, const std::string& to, mode_t mode) {
    WriteFile(to, ReadFile(from));
    chmod(to.c_str(), mode);
}

// A program directory of its own (the program, its resources) beside a small
// data directory, so that parallel runs and the build tree are not disturbed.
class ProgramWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A display server of its own: keys sent here reach no other test's window.
        ASSERT_TRUE(StartServer()) << "Xvfb did not start";
        connection = std::make_unique<DisplayConnection>();
        ASSERT_TRUE(connection->ok()) << "the display cannot be opened";
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        std::string bin = std::string(cwd) + "/../../bin/";
        for (const char* d : {"bin", "bin/resources", "data", "data/script", "data/script/data", "data/script/sound"})
            ASSERT_EQ(mkdir(dir.File(d).c_str(), 0755), 0);
        Copy(bin + "orvella", dir.File("bin/orvella"), 0755);
        Copy(bin + "resources/menu.txt", dir.File("bin/resources/menu.txt"), 0644);
        WriteFile(dir.File("data/script/data/_start.txt"), "\r\n");
        saf::SafWriter system;
        system.AddFile("readme.txt", "system data");
        system.AddFile("SUBMIT.WAV", TinyWave());
        system.AddFile("CANCEL.WAV", TinyWave());
        fixtures::PngPicture picture;  // the interface picture start-up loads
        picture.colorType = 6;         // RGBA
        picture.rows = {{0xFF, 0xFF, 0xFF, 0xFF}};
        system.AddFile("SYSTEM.png", fixtures::MakePng(picture));
        system.WriteFile(dir.File("data/system.saf"));
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        connection.reset();
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }

    bool StartServer() {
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

    void Start() {
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::string log = dir.File("run.log");
            freopen(log.c_str(), "w", stderr);
            std::string program = dir.File("bin/orvella");
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    // The visible window with this title (an extended regular expression), or "".
    std::string FindWindow(const std::string& title) {
        for (int i = 0; i < 100; ++i) {
            std::string out = Shell("xdotool search --onlyvisible --name '" + title + "' 2>/dev/null | head -1");
            while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
            if (!out.empty()) return out;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "";
    }

    // The exit code, or -1 when the program did not end in time.
    int WaitExit() {
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }

    bool Running() { return waitpid(pid, nullptr, WNOHANG) == 0; }

    void CheckWindow(const std::string& w) {
        std::string geometry = Shell("xdotool getwindowgeometry " + w);
        int width = 0, height = 0;
        auto at = geometry.find("Geometry: ");
        ASSERT_NE(at, std::string::npos) << geometry;
        ASSERT_EQ(std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &width, &height), 2);
        // The 800 x 600 client area with the menu bar above it.
        EXPECT_EQ(width, 800);
        EXPECT_GT(height, 600);
        EXPECT_LT(height, 660);
    }

    void CheckSettingsWritten() {
        std::string ini = ReadFile(dir.File("bin/orvella.ini"));
        EXPECT_NE(ini.find("[ORVELLA]"), std::string::npos) << ini;
        EXPECT_NE(ini.find("FullScreen=0"), std::string::npos) << ini;
        EXPECT_NE(ini.find("MessageSkip=3"), std::string::npos) << ini;
    }

    void SendClose(const std::string& w) { ASSERT_TRUE(SendWindowClose(std::stoul(w))); }

    void WaitGone(const char8_t* title) {
        std::string command = std::string("xdotool search --onlyvisible --name '") +
                              reinterpret_cast<const char*>(title) + "' 2>/dev/null | head -1";
        for (int i = 0; i < 100 && !Shell(command).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // Answers the close box with Yes (Alt+Y) or No (Alt+N).
    void Answer(bool yes, const char8_t* caption = u8"^終了$") {
        std::string box = FindWindow(reinterpret_cast<const char*>(caption));
        ASSERT_FALSE(box.empty()) << "no box " << reinterpret_cast<const char*>(caption);
        Shell("xdotool windowfocus --sync " + box + " 2>/dev/null");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Shell(yes ? "xdotool key alt+y" : "xdotool key alt+n");
    }

    std::unique_ptr<DisplayConnection> connection;
    TempDir dir;
    pid_t pid = -1;
    pid_t server = -1;
};

}  // namespace

TEST_F(ProgramWindowTest, F12EndsTheProgramWithCodeZero) {
    struct Case {
        const char* name;
        const char* keys;
    } cases[] = {
        // The press and the release come within one frame, between two reads of the keyboard.
        {"tapped", "xdotool key F12"},
        {"held for a while, as a hand does", "xdotool keydown F12; sleep 0.4; xdotool keyup F12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(dir.File("bin/orvella.ini").c_str());
        Start();
        std::string w = FindWindow("^Orvella$");
        ASSERT_FALSE(w.empty()) << ReadFile(dir.File("run.log"));
        CheckWindow(w);
        Shell("xdotool windowfocus --sync " + w + " 2>/dev/null");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Shell(c.keys);
        const int code = WaitExit();
        EXPECT_EQ(code, 0) << ReadFile(dir.File("run.log"));
        if (code < 0) {
            // Still running: the next case needs the display to itself.
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
            continue;
        }
        CheckSettingsWritten();
    }
}

TEST_F(ProgramWindowTest, ConfirmedCloseEndsTheProgramWithCodeZero) {
    Start();
    std::string w = FindWindow("^Orvella$");
    ASSERT_FALSE(w.empty()) << ReadFile(dir.File("run.log"));
    CheckWindow(w);
    // The accelerator Ctrl+Z asks before stepping back; No leaves everything.
    Shell("xdotool windowfocus --sync " + w + " 2>/dev/null");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Shell("xdotool key ctrl+z");
    Answer(false, u8"^確認$");
    // While a box is up its owner takes no close request, as a disabled window would not.
    WaitGone(u8"^確認$");
    SendClose(w);
    Answer(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(Running()) << "a declined close keeps the program running";
    WaitGone(u8"^終了$");
    SendClose(w);
    Answer(true);
    EXPECT_EQ(WaitExit(), 0) << ReadFile(dir.File("run.log"));
    CheckSettingsWritten();
}
