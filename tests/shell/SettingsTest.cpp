/*
 * Tests how the settings file and the command line turn into the program's global state, and how
 * the settings are written back. The settings tests build an ini text in memory, let ReadSettings
 * fill the globals and compare them, or go on to WriteSettings and look at the resulting text. The
 * switch tests do the same with ParseSwitches and finish with a round trip from JoinArguments
 * through ArgTokenizer. The globals outlive each test, so several tests put values back at their
 * end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/ArgTokenizer.h"
#include "main/CommandLine.h"
#include "main/SettingsFile.h"
#include "main/state/GameSettings.h"
#include "support/TestText.h"

namespace {

host::IniFile Ini(const std::string& body) {
    host::IniFile ini;
    ini.Parse("[ORVELLA]\r\n" + body);
    return ini;
}

}  // namespace

TEST(Settings, MissingFileGivesEveryDefault) {
    // Nothing was parsed, so the values come from ReadSettings alone; it must assign them even
    // without a key, as the globals may hold what an earlier test left.
    host::IniFile ini;
    EXPECT_EQ(ReadSettings(ini), "");
    EXPECT_EQ(Settings.FullScreen, 0);
    EXPECT_EQ(Settings.DisplaySpeed, 0);
    EXPECT_EQ(Settings.TextSkip1, 1);
    EXPECT_EQ(Settings.TextSkip2, 1);
    EXPECT_EQ(Settings.BaseColor[0], 64);
    EXPECT_EQ(Settings.BaseColor[1], 64);
    EXPECT_EQ(Settings.BaseColor[2], 240);
    EXPECT_EQ(Settings.BaseColor[3], 160);
    EXPECT_STREQ(Settings.FontName, "ＭＳ 明朝");
    EXPECT_EQ(Settings.EnableVoice + Settings.EnableBgm + Settings.EnableSe, 3);
    EXPECT_EQ(Settings.MainVolume, 50);
    EXPECT_EQ(Settings.BgmVolume, 50);
    EXPECT_EQ(Settings.VoiceVolume, 50);
    EXPECT_EQ(Settings.SeVolume, 50);
    EXPECT_EQ(SkipFrame, 1);
    EXPECT_EQ(RefreshRate, 0);
    EXPECT_EQ(SoundFreq, 0);
    EXPECT_EQ(SoundPriority, 0);
    EXPECT_EQ(StreamSize, 4);
    EXPECT_EQ(MessageWait, 2);
    EXPECT_EQ(MessageSkip, 3);
}

// An out-of-range value is not handled alike for every key. Some keep only the low byte: 257
// becomes 257 - 256 = 1 and 300 becomes 44. A negative volume becomes 0 rather than the default
// 50, while a negative StreamSize, MessageWait or MessageSkip gives the default; too large a value
// there stops at the maximum, as 1000 does at 30. FullScreen is on for 1 but not for 01.
TEST(Settings, ValuesAndTheirRules) {
    struct Case {
        const char* line;
        int (*read)();
        int expected;
    } cases[] = {
        {"FullScreen=1", [] { return int(Settings.FullScreen); }, 1},
        {"FullScreen=01", [] { return int(Settings.FullScreen); }, 0},
        {"FullScreen=", [] { return int(Settings.FullScreen); }, 0},
        {"DisplaySpeed=257", [] { return int(Settings.DisplaySpeed); }, 1},
        {"TextSkip1=0", [] { return int(Settings.TextSkip1); }, 0},
        {"TextSkip2=", [] { return int(Settings.TextSkip2); }, 1},
        {"MainVolume=-5", [] { return int(Settings.MainVolume); }, 0},
        {"MainVolume=300", [] { return int(Settings.MainVolume); }, 44},
        {"MainVolume=  70abc", [] { return int(Settings.MainVolume); }, 70},
        {"MainVolume=", [] { return int(Settings.MainVolume); }, 50},
        {"EnableBgm=-1", [] { return int(Settings.EnableBgm); }, 0},
        {"SkipFrame=-2", [] { return int(SkipFrame); }, 1},
        {"SkipFrame=0", [] { return int(SkipFrame); }, 0},
        {"SkipFrame=8", [] { return int(SkipFrame); }, 8},
        {"SkipFrame=3", [] { return int(SkipFrame); }, 3},
        {"SkipFrame=100", [] { return int(SkipFrame); }, 100},
        {"RefreshRate=-60", [] { return int(RefreshRate); }, 0},
        {"SoundFreq=2", [] { return int(SoundFreq); }, 2},
        {"SoundPriority=-1", [] { return int(SoundPriority); }, 0},
        {"StreamSize=-1", [] { return int(StreamSize); }, 4},
        {"StreamSize=0", [] { return int(StreamSize); }, 1},
        {"StreamSize=1000", [] { return int(StreamSize); }, 30},
        {"MessageWait=-1", [] { return int(MessageWait); }, 2},
        {"MessageWait=9", [] { return int(MessageWait); }, 3},
        {"MessageSkip=-7", [] { return int(MessageSkip); }, 3},
        {"MessageSkip=5", [] { return int(MessageSkip); }, 4},
        {"MessageSkip=0", [] { return int(MessageSkip); }, 0},
    };
    for (const auto& c : cases) {
        ReadSettings(Ini(std::string(c.line) + "\r\n"));
        EXPECT_EQ(c.read(), c.expected) << c.line;
    }
}

// A number that is absent or unreadable leaves its default, and a number above 255 keeps its low
// byte: 256 gives 0 and 511 gives 511 - 256 = 255.
TEST(Settings, BaseColorKeepsTheDefaultsOfMissingNumbers) {
    ReadSettings(Ini("BaseColor=1,2\r\n"));
    EXPECT_EQ(Settings.BaseColor[0], 1);
    EXPECT_EQ(Settings.BaseColor[1], 2);
    EXPECT_EQ(Settings.BaseColor[2], 240);
    EXPECT_EQ(Settings.BaseColor[3], 160);
    ReadSettings(Ini("BaseColor=x\r\n"));
    EXPECT_EQ(Settings.BaseColor[0], 64);
    ReadSettings(Ini("BaseColor=256,0,0,511\r\n"));
    EXPECT_EQ(Settings.BaseColor[0], 0);
    EXPECT_EQ(Settings.BaseColor[3], 255);
}

TEST(Settings, FontNameIsCutAtACharacterBoundary) {
    // 15 two-byte characters and "a" fill 31 bytes; one more character does not fit.
    std::string name;
    for (int i = 0; i < 15; ++i) name += "あ";
    ReadSettings(Ini("FontName=" + name + "a\r\n"));
    EXPECT_EQ(std::string(Settings.FontName), name + "a");
    // 1 + 30 bytes fill the 31 that fit, so the two-byte character after them has to go as a
    // whole.
    ReadSettings(Ini("FontName=a" + name + "い\r\n"));
    EXPECT_EQ(std::string(Settings.FontName), "a" + name) << "the last character would have been halved";
}

TEST(Settings, WriteBackHoldsEveryKeyButOptionsInOrder) {
    ReadSettings(Ini("Options=-W\r\nMainVolume=30\r\nSkipFrame=16\r\n"));
    // Changed after the read, so the ini text says nothing of these two and only the current
    // speeds can give the 1 and 4 expected below.
    SetMessageWait(1);
    SetMessageSkip(4);
    host::IniFile ini = Ini("Options=-W\r\nMainVolume=30\r\nSkipFrame=16\r\n");
    // The second argument is the opposite of the key: 1 writes FullScreen=0, and the 0 passed
    // further down writes FullScreen=1.
    WriteSettings(ini, 1);
    EXPECT_EQ(ini.Get("ORVELLA", "FullScreen", "?"), "0");
    EXPECT_EQ(ini.Get("ORVELLA", "MainVolume", "?"), "30");
    EXPECT_EQ(ini.Get("ORVELLA", "SkipFrame", "?"), "16");
    EXPECT_EQ(ini.Get("ORVELLA", "MessageWait", "?"), "1") << "the speed in use is written";
    EXPECT_EQ(ini.Get("ORVELLA", "MessageSkip", "?"), "4");
    EXPECT_EQ(ini.Get("ORVELLA", "Options", "?"), "-W") << "kept, never written";

    host::IniFile fresh;
    // BaseColor comes out as the defaults because the read at the top found no such key and reset
    // it.
    WriteSettings(fresh, 0);
    std::string text = fresh.Text();
    const char* keys[] = {"FullScreen=1", "DisplaySpeed=",  "TextSkip1=",  "TextSkip2=",   "BaseColor=64,64,240,160",
                          "FontName=",    "EnableVoice=",   "EnableBgm=",  "EnableSe=",    "MainVolume=",
                          "BgmVolume=",   "VoiceVolume=",   "SeVolume=",   "SkipFrame=",   "RefreshRate=",
                          "SoundFreq=",   "SoundPriority=", "StreamSize=", "MessageWait=", "MessageSkip="};
    size_t at = 0;
    for (const char* k : keys) {
        // The search starts at the key found before, so a key written too early is missed and the
        // order is checked along with the presence.
        size_t found = text.find(k, at);
        ASSERT_NE(found, std::string::npos) << k;
        at = found;
    }
    EXPECT_EQ(text.find("Options"), std::string::npos);
}

TEST(Settings, SkipFrameIsWrittenBackAsRead) {
    struct Case {
        const char* read;
        const char* written;
    } cases[] = {{"3", "3"}, {"100", "100"}, {"0", "0"}, {"16", "16"}, {"-2", "1"}};
    for (const Case& c : cases) {
        host::IniFile ini = Ini(std::string("SkipFrame=") + c.read + "\r\n");
        ReadSettings(ini);
        WriteSettings(ini, 1);
        EXPECT_EQ(ini.Get("ORVELLA", "SkipFrame", "?"), c.written) << c.read;
    }
    SkipFrame = 1;
}

TEST(Switches, Table) {
    struct Case {
        const char* line;
        int debug, archives, cursor, mmx, sound, full, driver;
    } cases[] = {
        {"orvella", 0, 0, 0, 0, 1, 1, 0},
        {"orvella -a -I -m", 0, 1, 1, 1, 1, 1, 0},
        {"orvella -D", 1, 0, 0, 0, 1, 1, 0},
        {"orvella -d2", 2, 0, 0, 0, 1, 1, 0},
        {"orvella -S -w", 0, 0, 0, 0, 0, 0, 0},
        {"orvella --seldriver -X -", 0, 0, 0, 0, 1, 1, 1},
        {"orvella --SELDRIVERX", 0, 0, 0, 0, 1, 1, 0},
    };
    for (const auto& c : cases) {
        // Set before each line so that a switch from the case before cannot count. DebugLevel
        // starts at 7, which no case expects: without -D on the line, ParseSwitches itself must
        // bring it to 0. The table also has -D and -d2 both working, and a long switch that must
        // match in full, as --SELDRIVERX sets nothing.
        UseArchives = NoCursorSampling = NoMmx = SelectDriver = 0;
        SoundFlag = 1;
        Settings.FullScreen = 1;
        DebugLevel = 7;
        ParseSwitches(c.line);
        EXPECT_EQ(DebugLevel, c.debug) << c.line;
        EXPECT_EQ(UseArchives, c.archives) << c.line;
        EXPECT_EQ(NoCursorSampling, c.cursor) << c.line;
        EXPECT_EQ(NoMmx, c.mmx) << c.line;
        EXPECT_EQ(SoundFlag, c.sound) << c.line;
        EXPECT_EQ(Settings.FullScreen, c.full) << c.line;
        EXPECT_EQ(SelectDriver, c.driver) << c.line;
    }
    EXPECT_EQ(WorkingCommandLine.programPath, "orvella");
    SoundFlag = 1;
}

TEST(Switches, OptionsAreAppendedWholeAndArgumentFilesRead) {
    testing_support::TempDir dir;
    testing_support::WriteFile(dir.File("args.txt"), "-S\n-D2\n");
    // The file's two lines are read as switches: -S turns the sound off and -D2 sets the level to
    // 2. The -W, and the -A behind the 400 characters, come from the appended options.
    WorkingCommandLine.text = "orvella @" + dir.File("args.txt");
    std::string longOptions(400, 'x');
    AppendOptions("-W " + longOptions + " -A");
    EXPECT_EQ(WorkingCommandLine.text.substr(WorkingCommandLine.text.size() - 3), " -A") << "no fixed-size buffer";
    SoundFlag = 1;
    UseArchives = 0;
    Settings.FullScreen = 1;
    ParseSwitches(WorkingCommandLine.text);
    EXPECT_EQ(SoundFlag, 0);
    EXPECT_EQ(DebugLevel, 2);
    EXPECT_EQ(Settings.FullScreen, 0);
    EXPECT_EQ(UseArchives, 1);
    SoundFlag = 1;
    UseArchives = 0;
    DebugLevel = 0;
}

TEST(Switches, JoinedArgumentsComeBackAsTheyWere) {
    // "ソ" and "表" end in the byte of a backslash.
    const std::vector<std::vector<std::string>> cases = {
        {"/opt/my games/orvella", "-W", "a \"quoted\" word", ""},
        {"x\\ y", "a\\"},
        {"a\\", "\"b", "c\\\\"},
        {"a\\\"b", "\\\"", "\"\\"},
        {"a b\\", "tab\there\\\\", " ", "\" \""},
        {"ソ", "-W", "表\"x", "a ソ", "表 \"表\"", "ソ\\"},
        {"", "", "\"\"", "-S", ""},
    };
    for (const auto& args : cases) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        const std::string line = JoinArguments(static_cast<int>(argv.size()), argv.data());
        SCOPED_TRACE(line);
        ArgTokenizer t(line.c_str());
        for (const std::string& expected : args) {
            const char* a = t.Next();
            // Fatal, because comparing a null pointer with a std::string is undefined.
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a, expected);
        }
        // No argument may be left over; an empty one still counts, so the last row has to give
        // exactly five.
        EXPECT_EQ(t.Next(), nullptr);
    }
}
