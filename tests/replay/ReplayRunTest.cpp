// Runs of the real program through the replay tool: the tool's input and
// output, the menu, the dialogs and the demo played from its start to its end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ReplayFixture.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

using namespace replay_test;

TEST_F(ReplayRunTest, TheProgramStartsSnapsAndEndsWithF12) {
    static_assert(kLogoFrames < 460);
    const ToolRun r =
        Replay("# from the start to F12\n0 snap start\n5 snap five\n460 key F12 down\n460 answer yes\n600 snap late\n");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("line 5: no message box asked for this answer"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("line 6 (frame 600) and the lines after it were not reached"), std::string::npos)
        << r.output;
    EXPECT_FALSE(Exists(dir.File("out/late.png")));
    // The logo fades in over the window's black background: opacity 0, then
    // 16 at the fifth frame (0xF0 * 16 / 255).
    for (auto [name, color] : {std::pair{"start", 0u}, std::pair{"five", 0x0F0F0Fu}}) {
        Snap snap(dir.File(std::string("out/") + name + ".png"));
        ASSERT_TRUE(snap.Ok()) << name;
        EXPECT_EQ(snap.Width(), 800);
        EXPECT_EQ(snap.Height(), 600);
        EXPECT_EQ(snap.Pixel(0, 0), color) << name;
        EXPECT_EQ(snap.Pixel(799, 599), color) << name;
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
    // F12 at frame 460 (after the logo) is seen by the 461st frame step,
    // which ends the program before its own end.
    const Case cases[] = {
        {"460 key F12 down\n", "460", 124},
        {"460 key F12 down\n", "461", 0},
        {"460 key F12 down\n460 key F12 up\n", "461", 0},  // a tap within one frame
        {"", "470", 124},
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

// A game dialog opened by its menu command takes the dialog events after it;
// what OK chose reaches the settings file, what Esc left does not. The
// settings commands are there once the maker's logo has gone (frame 600).
TEST_F(ReplayRunTest, TheSoundDialogOfTheMenuTakesTheEventsThatFollow) {
    struct Case {
        const char* closing;
        std::string logged;  // in boxes.log
        const char* volume;  // in the settings file
    };
    const Case cases[] = {
        {"600 dialog 1 press\n", "  > 1 press\n  close 1\nresult: 1\n", "MainVolume=0\r\n"},
        {"600 dialog 0 key ESCAPE\n", "  > 0 key ESCAPE\n  close -1\nresult: -1\n", "MainVolume=50\r\n"},
    };
    for (const Case& c : cases) {
        std::remove(dir.File("bin/orvella.ini").c_str());
        const ToolRun r =
            Replay(std::string("600 menu 40027\n600 dialog 1052 value 0\n") + c.closing + "610 key F12 down\n");
        EXPECT_EQ(r.code, 0) << r.output;
        const std::string boxes = Log("boxes.log");
        EXPECT_NE(boxes.find(U8(u8"dialog: 115 \"サウンド設定\"\n")), std::string::npos) << boxes;
        EXPECT_NE(boxes.find("  > 1052 value 0\n"), std::string::npos) << boxes;
        EXPECT_NE(boxes.find(c.logged), std::string::npos) << c.closing << boxes;
        EXPECT_NE(Ini().find(c.volume), std::string::npos) << c.closing << Ini();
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
        const char* input;  // then F12 at frame `end`
        const char* switches;
        std::string settings;    // in the settings file, or ""
        std::string output;      // in the tool's notes, or ""
        std::string box;         // a box's text, or ""
        std::string debug = {};  // in the debug log, or ""
        int end = 20;
    };
    const Case cases[] = {
        {"5 menu 40006\n", "", "SkipFrame=4\r\n", "", ""},
        {"5 menu 40005\n6 menu 40009\n", "", "SkipFrame=0\r\n", "", ""},
        // No return to the title while the logo shows; the scenario offers it
        // from its title screen on.
        {"5 menu 40003\n", "", "", "line 1: menu item 40003 is grayed: it is not chosen", ""},
        {"480 menu 40003\n", "", "", "", "", "Reset Start\n", 500},
        // Alt+Enter goes full screen, where the bar is hidden.
        {"5 key LMENU down\n5 key RETURN down\n6 key RETURN up\n6 key LMENU up\n8 menu 40006\n", "", "FullScreen=1\r\n",
         "line 5: the menu bar is hidden: item 40006 is not chosen", ""},
        // Ctrl+Z and its command, which has no item.
        {"5 key LCONTROL down\n5 key Z down\n5 answer no\n", "", "", "",
         U8(u8"text: シナリオを少し戻ります。よろしいですか？")},
        {"5 menu 40012\n5 answer no\n", "", "", "", U8(u8"text: シナリオを少し戻ります。よろしいですか？")},
        // The debug menu's item exists only with -D, grayed but while a page waits.
        {"5 menu 40013\n", "-D", "", "line 1: menu item 40013 is grayed", ""},
    };
    for (const Case& c : cases) {
        unlink(dir.File("bin/orvella.ini").c_str());  // each case from the default settings
        const ToolRun r = Replay(std::string(c.input) + std::to_string(c.end) + " key F12 down\n",
                                 "--frames " + std::to_string(c.end + 20), c.switches);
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
        if (!c.debug.empty()) {
            EXPECT_NE(Log("debug.log").find(c.debug), std::string::npos) << c.input;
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
    WriteFile(dir.File("in.txt"), "1 snap first\n" + std::to_string(kLogoFrames + 2) + " key F12 down\n");
    const ToolRun r = Shell("cd " + dir.path() + " && " + REPLAY_TOOL + " bin in.txt out");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(Snap(dir.File("out/first.png")).Ok());
    EXPECT_NE(Log("debug.log").find("Initial Start"), std::string::npos);
    EXPECT_FALSE(Exists(dir.File("bin/out")));
}

}  // namespace

namespace {

// Clicks on the picture, away from the buttons, every 20 frames from `from`
// to `to`: each ends a page wait or hurries the typing on. They fall in turn
// on the first line of a selection and on the second option of the route
// screen, so that every choice is made too.
std::string ReaderClicks(int from, int to) {
    static const char* const kPlaces[] = {"300 170", "300 300"};
    std::string input;
    for (int f = from, n = 0; f <= to; f += 20, ++n) {
        const std::string at = kPlaces[n % 2];
        input += std::to_string(f) + " press " + at + " left\n" + std::to_string(f + 1) + " release " + at + " left\n";
    }
    return input;
}

// The sound log's lines that start a channel, as "channel name".
std::vector<std::string> Starts(const std::string& log) {
    std::vector<std::string> starts;
    size_t at = 0;
    while ((at = log.find(" start ", at)) != std::string::npos) {
        const size_t lineStart = log.rfind('\n', at) + 1;
        const size_t channel = log.find("channel ", lineStart) + 8;
        const size_t end = log.find(' ', at + 7);
        starts.push_back(log.substr(channel, 1) + " " + log.substr(at + 7, end - at - 7));
        at = end;
    }
    return starts;
}

}  // namespace

// The demo from its start to its end, started from the title screen: the end
// of the scenario brings the title back.
TEST_F(ReplayRunTest, TheDemoPlaysFromItsStartToItsEnd) {
    struct Case {
        const char* what;
        std::string input;
        int endFrame;  // F12
        std::vector<std::string> voices;
    };
    const std::vector<std::string> everyVoice = {"3 voice/V0001.ogg", "3 voice/V0002.ogg", "3 voice/V0003.ogg",
                                                 "3 voice/V0001.ogg", "3 voice/V0004.ogg"};
    const Case cases[] = {
        {"a click at each page",
         InScenario(198) + " snap wait\n" + ReaderClicks(kScenarioStart + 200, kScenarioStart + 3500), 3600,
         everyVoice},
        // Shift held: every page passes at once, and no voice is started; the
        // choices still take a click.
        {"Shift held",
         InScenario(0) + " key LSHIFT down\n" + ReaderClicks(kScenarioStart + 20, kScenarioStart + 2300),
         2400,
         {}},
        // The auto button at the first page: the pages go on by themselves
        // as each voice ends, up to the first choice; clicks from there on.
        {"auto",
         InScenario(198) + " press 770 500 left\n" + InScenario(199) + " release 770 500 left\n" +
             ReaderClicks(kScenarioStart + 1100, kScenarioStart + 4200),
         4300, everyVoice},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir.File("bin/save"));
        unlink(dir.File("bin/save00.dat").c_str());
        const ToolRun r =
            Replay(kStartGame + c.input + InScenario(c.endFrame) + " key F12 down\n", "--frames " + InScenario(5000));
        ASSERT_EQ(r.code, 0) << c.what << r.output;
        const std::string debug = Log("debug.log");
        EXPECT_NE(debug.find("Initial Start\n"), std::string::npos) << c.what << debug;
        EXPECT_NE(debug.find("Reset Start\n"), std::string::npos) << c.what << ": the end was reached\n" << debug;
        // The voices of the first pass: up to the title's music of the second.
        std::vector<std::string> voices;
        int music = 0, scenarioMusic = 0;
        for (const std::string& s : Starts(Log("sound.log"))) {
            if (s == "0 bgm/BGM01.ogg" && ++music == 2) break;
            if (s == "0 bgm/BGM02.ogg") ++scenarioMusic;
            if (s[0] == '3') voices.push_back(s);
        }
        EXPECT_EQ(music, 2) << c.what;
        EXPECT_EQ(scenarioMusic, 1) << c.what;
        EXPECT_EQ(voices, c.voices) << c.what;
        const std::string system = ReadFile(dir.File("bin/save00.dat"));
        ASSERT_GE(system.size(), 2182u) << c.what;
        EXPECT_NE(system[132], 0) << c.what << ": the pages read";
    }
    // The first page wait of the first case: the page mark and the message
    // typed over the picture in the tinted window.
    Snap wait(dir.File("out/wait.png"));
    ASSERT_TRUE(wait.Ok());
    EXPECT_EQ(wait.Pixel(760, 568), 0xF0F000u) << "the page mark";
    const uint32_t window = wait.Pixel(5, 595);
    EXPECT_GT(window & 0xFF, window >> 16) << "blue over the picture's red";
    int ink = 0;
    for (int y = 444; y < 480; ++y)
        for (int x = 24; x < 760; ++x) ink += (wait.Pixel(x, y) & 0xE0E0E0) == 0xE0E0E0;
    EXPECT_GT(ink, 200) << "white text";
}

// The playthroughs the game's benchmark replays run to the program's own end
// with every line of input used.
TEST_F(ReplayRunTest, EveryPlaythroughRunsToTheProgramsEnd) {
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PLAYTHROUGH_DIR)) {
        if (entry.path().extension() != ".txt") continue;
        ++inputs;
        const std::string name = entry.path().filename().string();
        std::filesystem::remove_all(dir.File("bin/save"));
        unlink(dir.File("bin/save00.dat").c_str());
        unlink(dir.File("bin/orvella.ini").c_str());
        const ToolRun r = Replay(ReadFile(entry.path().string()), "--frames 20000");
        EXPECT_EQ(r.code, 0) << name << r.output;
        EXPECT_EQ(r.output.find("not reached"), std::string::npos) << name << r.output;
        EXPECT_EQ(r.output.find("no message box asked"), std::string::npos) << name << r.output;
        EXPECT_NE(Log("debug.log").find("Reset Start\n"), std::string::npos) << name << ": the scenario's end";
        EXPECT_NE(Ini().find("[ORVELLA]"), std::string::npos) << name << ": the settings written on the way out";
    }
    EXPECT_GT(inputs, 0);
}
