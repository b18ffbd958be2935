// The real program with the GTK backend under the test display: its window,
// F12, and the close box, driven through xdotool.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <thread>

#include "ProgramRun.h"
#include "XClose.h"
#include "XSelection.h"
#include "foundation/LittleEndian.h"
#include "support/TestText.h"
#include "tools/fixtures/PictureFixtures.h"
#include "tools/saf/SafWriter.h"

using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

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

// A small data directory: one message and its page break.
class ProgramWindowTest : public ProgramRunTest {
protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* d : {"data/script", "data/script/data", "data/script/data/title", "data/script/sound"})
            ASSERT_EQ(mkdir(dir.File(d).c_str(), 0755), 0);
        CopyFromBin("resources/menu.txt");
        // One message and its page break: the program waits there for the reader.
        WriteFile(dir.File("data/script/data/_start.txt"), "お待ちください。\r\n\r\n");
        std::string branchTable;  // its 20 default lines, empty
        for (int line = 0; line < 20; ++line) branchTable += "\r\n";
        WriteFile(dir.File("data/script/data/iv.txt"), branchTable);
        saf::SafWriter system;
        system.AddFile("readme.txt", "system data");
        system.AddFile("SUBMIT.WAV", TinyWave());
        system.AddFile("CANCEL.WAV", TinyWave());
        fixtures::PngPicture picture;  // the interface picture start-up loads
        picture.colorType = 6;         // RGBA
        picture.rows = {{0xFF, 0xFF, 0xFF, 0xFF}};
        system.AddFile("SYSTEM.png", fixtures::MakePng(picture));
        system.WriteFile(dir.File("data/system.saf"));
        // The maker's logo that start-up shows first, and the title screen's picture.
        WriteFile(dir.File("data/script/data/brand.png"), fixtures::MakePng(picture));
        fixtures::PngPicture title;
        title.width = 800;
        title.height = 1192;
        title.colorType = 6;
        title.rows.assign(title.height, std::vector<uint8_t>(4 * title.width, 0xFF));
        WriteFile(dir.File("data/script/data/title/title.png"), fixtures::MakePng(title));
    }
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
        ASSERT_FALSE(w.empty()) << RunLog();
        CheckWindow(w);
        Shell("xdotool windowfocus --sync " + w + " 2>/dev/null");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Shell(c.keys);
        const int code = WaitExit();
        EXPECT_EQ(code, 0) << RunLog();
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
    ASSERT_FALSE(w.empty()) << RunLog();
    CheckWindow(w);
    // The accelerator Ctrl+Z asks before stepping back; No leaves everything.
    Shell("xdotool windowfocus --sync " + w + " 2>/dev/null");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Shell("xdotool key ctrl+z");
    Answer(false, u8"^確認$");
    // While a box is up its owner takes no close request, as a disabled window would not.
    WaitGone(reinterpret_cast<const char*>(u8"^確認$"));
    SendClose(w);
    Answer(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(Running()) << "a declined close keeps the program running";
    WaitGone(reinterpret_cast<const char*>(u8"^終了$"));
    SendClose(w);
    Answer(true);
    EXPECT_EQ(WaitExit(), 0) << RunLog();
    CheckSettingsWritten();
}

// A script that does not compile: the main window goes, the entry point's
// error box names the script, the line and the fault, and once it is
// answered the program ends with code 1, its settings written back.
TEST_F(ProgramWindowTest, AScriptErrorShowsTheErrorBoxAndEndsWithCodeOne) {
    WriteFile(dir.File("data/script/data/_start.txt"), "お待ちください。\r\n\r\n.BOGUS\r\n");
    WriteFile(dir.File("bin/orvella.ini"), "[ORVELLA]\r\nMainVolume=70\r\n");
    Start();
    // It comes after the maker's logo, some seven seconds in.
    std::string box;
    for (int i = 0; i < 3 && box.empty() && Running(); ++i) box = FindWindow("^Orvella Exception Error$");
    ASSERT_FALSE(box.empty()) << RunLog();
    EXPECT_TRUE(Shell("xdotool search --onlyvisible --name '^Orvella$' 2>/dev/null").empty())
        << "the main window has gone before the box";
    // Tabbing onto the text selects it, and the selection is what the box says.
    Shell("xdotool windowfocus --sync " + box + " 2>/dev/null");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Shell("xdotool key shift+Tab");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(PrimarySelection(), reinterpret_cast<const char*>(u8"Type: 0\r\nSource: _start.txt\r\nLine: 3\r\n"
                                                                u8"Ptr: 00000000\r\nMessage: コマンド名が違います。"));
    EXPECT_TRUE(Running()) << "the box waits for its answer";
    Shell("xdotool key Return");
    EXPECT_EQ(WaitExit(), 1) << RunLog();
    CheckSettingsWritten();
    EXPECT_NE(ReadFile(dir.File("bin/orvella.ini")).find("MainVolume=70\r\n"), std::string::npos);
}
