// The real program run through the replay tool, installed in a program
// directory of the test's own with the demo game's data beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "draw/decode/PngDecoder.h"
#include "support/TestText.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Logs are UTF-8; literals here are CP932 unless written as u8"".
std::string U8(std::u8string_view text) {
    return std::string(text.begin(), text.end());
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

struct ToolRun {
    int code = -1;
    std::string output;  // standard output and error
};

ToolRun Shell(const std::string& command) {
    ToolRun r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A snap read back: 0xRRGGBB by client coordinates.
class Snap {
public:
    explicit Snap(const std::string& path) {
        const std::string png = ReadFile(path);
        dib_ = DecodePng(png.data(), png.size());
    }
    bool Ok() const { return static_cast<bool>(dib_); }
    int Width() const { return dib_.Header()->biWidth; }
    int Height() const { return dib_.Header()->biHeight; }
    uint32_t Pixel(int x, int y) const {
        const int stride = (Width() * 3 + 3) & ~3;
        const uint8_t* p = dib_.Bits() + static_cast<size_t>(Height() - 1 - y) * stride + 3 * x;
        return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }

private:
    PackedDib dib_;
};

class ReplayRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's own files, as an installation holds them.
        ASSERT_EQ(mkdir(dir.File("bin").c_str(), 0755), 0);
        std::filesystem::copy(REPLAY_RESOURCES_DIR, dir.File("bin/resources"));
        ASSERT_TRUE(Exists(dir.File("bin/resources/menu.txt")));
        // The program finds its data in ../data/ when none lies beside it.
        ASSERT_EQ(symlink(DEMO_DATA_DIR, dir.File("data").c_str()), 0);
    }

    ToolRun Replay(const std::string& input, const std::string& options = "", const std::string& switches = "") {
        WriteFile(dir.File("in.txt"), input);
        return Shell(std::string(REPLAY_TOOL) + " " + options + " " + dir.File("bin") + " " + dir.File("in.txt") + " " +
                     dir.File("out") + (switches.empty() ? "" : " -- " + switches));
    }
    std::string Log(const std::string& name) { return ReadFile(dir.File("out/" + name)); }
    std::string Ini() { return ReadFile(dir.File("bin/orvella.ini")); }

    TempDir dir;
};

TEST_F(ReplayRunTest, TheProgramStartsSnapsAndEndsWithF12) {
    const ToolRun r =
        Replay("# from the start to F12\n0 snap start\n5 snap five\n10 key F12 down\n10 answer yes\n50 snap late\n");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("line 5: no message box asked for this answer"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("line 6 (frame 50) and the lines after it were not reached"), std::string::npos)
        << r.output;
    EXPECT_FALSE(Exists(dir.File("out/late.png")));
    for (const char* name : {"start", "five"}) {
        Snap snap(dir.File(std::string("out/") + name + ".png"));
        ASSERT_TRUE(snap.Ok()) << name;
        EXPECT_EQ(snap.Width(), 800);
        EXPECT_EQ(snap.Height(), 600);
        EXPECT_EQ(snap.Pixel(0, 0), 0u) << "the window's black background";
        EXPECT_EQ(snap.Pixel(799, 599), 0u);
    }
    const std::string debug = Log("debug.log");
    EXPECT_NE(debug.find("DirectX=800\n"), std::string::npos) << debug;
    EXPECT_NE(debug.find("Initial Start\n"), std::string::npos) << debug;
    EXPECT_TRUE(Exists(dir.File("out/boxes.log")));
    EXPECT_TRUE(Log("boxes.log").empty());
    EXPECT_TRUE(Exists(dir.File("out/sound.log")));
    EXPECT_NE(Ini().find("[ORVELLA]\r\n"), std::string::npos) << "the settings beside the program";
    EXPECT_TRUE(Exists(dir.File("bin/save"))) << "the save folder beside the program";
}

TEST_F(ReplayRunTest, TheFrameLimitEndsTheRunWith124) {
    struct Case {
        const char* input;
        const char* limit;
        int code;
    };
    // F12 at frame 10 is seen by the 11th frame step, which ends the program
    // before its own end.
    const Case cases[] = {
        {"10 key F12 down\n", "10", 124},
        {"10 key F12 down\n", "11", 0},
        {"10 key F12 down\n10 key F12 up\n", "11", 0},  // a tap within one frame
        {"", "30", 124},
    };
    for (const Case& c : cases) {
        const ToolRun r = Replay(c.input, std::string("--frames ") + c.limit);
        EXPECT_EQ(r.code, c.code) << c.input << c.limit << r.output;
        if (c.code == 124) {
            EXPECT_NE(r.output.find(std::string("frame limit of ") + c.limit + " frames"), std::string::npos)
                << r.output;
            EXPECT_NE(Log("debug.log").find("Initial Start\n"), std::string::npos) << "the logs up to the stop";
        }
    }
}

TEST_F(ReplayRunTest, TheCloseBoxAsksAndTheAnswerDecides) {
    struct Case {
        const char* input;
        int code;  // with a limit of 40 frames
        const char* answer;
    };
    const Case cases[] = {
        {"5 close\n5 answer yes\n", 0, "yes"},      {"5 close\n5 answer no\n", 124, "no"},
        {"5 menu 40000\n5 answer yes\n", 0, "yes"},  // the exit item closes the same way
        {"2 answer yes\n5 close\n", 0, "yes"},       // an answer waits for the next box
        {"5 close\n9 answer yes\n", 0, "yes"},       // the line after the close answers its box
    };
    for (const Case& c : cases) {
        const ToolRun r = Replay(c.input, "--frames 40");
        EXPECT_EQ(r.code, c.code) << c.input << r.output;
        EXPECT_EQ(Log("boxes.log"), U8(u8"frame: 5\ncaption: 終了\ntext: 終了してもよろしいですか？\n"
                                       u8"buttons: yes no\ndefault: no\nanswer: ") +
                                        c.answer + "\n\n")
            << c.input;
    }
    EXPECT_NE(Ini().find("[ORVELLA]"), std::string::npos);
}

TEST_F(ReplayRunTest, ABoxWithoutAFittingAnswerStopsTheRun) {
    struct Case {
        const char* input;
        std::string message;
        std::string logged;
    };
    const Case cases[] = {
        {"5 close\n", U8(u8"frame 5: the message box \"終了\" (\"終了してもよろしいですか？\") has no answer"),
         "answer: none, the run stops\n"},
        {"5 close\n6 key F12 down\n", U8(u8"frame 5: the message box \"終了\""), "answer: none, the run stops\n"},
        {"5 close\n5 answer ok\n",
         U8(u8"line 2: the message box \"終了\" (\"終了してもよろしいですか？\") at frame 5 has no button ok"),
         "answer: ok is not a button, the run stops\n"},
    };
    for (const Case& c : cases) {
        const ToolRun r = Replay(c.input);
        EXPECT_EQ(r.code, 2) << c.input << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_NE(Log("boxes.log").find(c.logged), std::string::npos) << Log("boxes.log");
        EXPECT_TRUE(Ini().empty()) << "stopped where it stood";
    }
}

// Start-up asks for the display driver with --SelDriver, before the first
// frame: the dialog takes the dialog events that follow, in order.
TEST_F(ReplayRunTest, TheDriverDialogTakesTheDialogEventsThatFollow) {
    struct Case {
        const char* input;
        int code;
        std::string logged;  // in boxes.log
    };
    const std::string opened = U8(u8"frame: 0\ndialog: 102 \"ドライバの選択\"\n");
    const Case cases[] = {
        {"0 dialog 1000 select 0\n0 dialog 1 press\n5 key F12 down\n", 0, "  > 1 press\n  close 0\nresult: 0\n\n"},
        {"0 dialog 2 press\n5 key F12 down\n", 0, "  > 2 press\n  close -1\nresult: -1\n\n"},
        {"0 dialog 0 key ESCAPE\n5 key F12 down\n", 0, "result: -1\n\n"},
        {"5 key F12 down\n", 2, "result: none, the run stops\n\n"},
    };
    for (const Case& c : cases) {
        const ToolRun r = Replay(c.input, "", "--SelDriver");
        EXPECT_EQ(r.code, c.code) << c.input << r.output;
        const std::string boxes = Log("boxes.log");
        EXPECT_EQ(boxes.find(opened), 0u) << boxes;
        EXPECT_NE(boxes.find(c.logged), std::string::npos) << c.input << boxes;
        if (c.code == 2) {
            EXPECT_NE(r.output.find(U8(u8"frame 0: dialog 102 \"ドライバの選択\" has no more events")),
                      std::string::npos)
                << r.output;
        }
    }
}

TEST_F(ReplayRunTest, ADialogEventWithoutItsDialogStopsTheRun) {
    const ToolRun r = Replay("3 key A down\n5 dialog 1 press\n9 key F12 down\n");
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("in.txt: line 2: no dialog was open at frame 5 to take this event"), std::string::npos)
        << r.output;
}

TEST_F(ReplayRunTest, MenuCommandsReachTheProgramAsTheMenuBarAndKeysSendThem) {
    struct Case {
        const char* input;  // then F12 at frame 20
        const char* switches;
        std::string settings;  // in the settings file, or ""
        std::string output;    // in the tool's notes, or ""
        std::string box;       // a box's text, or ""
    };
    const Case cases[] = {
        {"5 menu 40006\n", "", "SkipFrame=4\r\n", "", ""},
        {"5 menu 40005\n6 menu 40009\n", "", "SkipFrame=0\r\n", "", ""},
        {"5 menu 40003\n", "", "", "line 1: menu item 40003 is grayed: it is not chosen", ""},
        // Alt+Enter goes full screen, where the bar is hidden.
        {"5 key LMENU down\n5 key RETURN down\n6 key RETURN up\n6 key LMENU up\n8 menu 40006\n", "", "FullScreen=1\r\n",
         "line 5: the menu bar is hidden: item 40006 is not chosen", ""},
        // Ctrl+Z and its command, which has no item.
        {"5 key LCONTROL down\n5 key Z down\n5 answer no\n", "", "", "",
         U8(u8"text: シナリオを少し戻ります。よろしいですか？")},
        {"5 menu 40012\n5 answer no\n", "", "", "", U8(u8"text: シナリオを少し戻ります。よろしいですか？")},
        // The debug menu's item exists only with -D, grayed while no scenario runs.
        {"5 menu 40013\n", "-D", "", "line 1: menu item 40013 is grayed", ""},
    };
    for (const Case& c : cases) {
        unlink(dir.File("bin/orvella.ini").c_str());  // each case from the default settings
        const ToolRun r = Replay(std::string(c.input) + "20 key F12 down\n", "--frames 40", c.switches);
        EXPECT_EQ(r.code, 0) << c.input << r.output;
        if (!c.settings.empty()) {
            EXPECT_NE(Ini().find(c.settings), std::string::npos) << c.input << Ini();
        }
        if (!c.output.empty()) {
            EXPECT_NE(r.output.find(c.output), std::string::npos) << c.input << r.output;
        }
        if (c.box.empty()) {
            EXPECT_TRUE(Log("boxes.log").empty()) << c.input;
        } else {
            EXPECT_NE(Log("boxes.log").find(c.box), std::string::npos) << c.input;
        }
    }
    EXPECT_EQ(Ini().find("SkipFrame=4"), std::string::npos) << "the item chosen under -D was not chosen";
}

TEST_F(ReplayRunTest, FaultsOfTheCallEndBeforeTheProgramStarts) {
    struct Case {
        std::string arguments;  // after the tool's path
        const char* input;
        const char* message;
    };
    const std::string places = dir.File("bin") + " " + dir.File("in.txt") + " " + dir.File("out");
    const Case cases[] = {
        {places, "0 snap a\n1 key NOPE down\n", "in.txt: line 2: key: 'NOPE' is not a key name"},
        {places, "3 dialog 1 bounce\n", "in.txt: line 1: dialog: unknown dialog event 'bounce'"},
        {"--frames 0 " + places, "", "--frames needs a number of frames above 0"},
        {places + " --frames", "", "--frames needs a number of frames"},
        {dir.File("bin") + " " + dir.File("in.txt"), "", "PROGRAM_DIR, INPUT and OUT_DIR are needed"},
        {dir.File("nowhere") + " " + dir.File("in.txt") + " " + dir.File("out"), "", "does not exist"},
        {dir.File("bin") + " " + dir.File("missing.txt") + " " + dir.File("out"), "", "cannot read the input"},
    };
    for (const Case& c : cases) {
        WriteFile(dir.File("in.txt"), c.input);
        const ToolRun r = Shell(std::string(REPLAY_TOOL) + " " + c.arguments);
        EXPECT_EQ(r.code, 2) << c.arguments;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_TRUE(Ini().empty()) << "the program did not run: " << c.arguments;
        EXPECT_FALSE(Exists(dir.File("out/debug.log"))) << c.arguments;
    }
}

// The program changes into its own directory; the caller's relative paths
// still mean what they meant to the caller.
TEST_F(ReplayRunTest, RelativePathsAreTheCallers) {
    WriteFile(dir.File("in.txt"), "1 snap first\n2 key F12 down\n");
    const ToolRun r = Shell("cd " + dir.path() + " && " + REPLAY_TOOL + " bin in.txt out");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(Snap(dir.File("out/first.png")).Ok());
    EXPECT_NE(Log("debug.log").find("Initial Start"), std::string::npos);
    EXPECT_FALSE(Exists(dir.File("bin/out")));
}

}  // namespace
