// The real program on the demo's data with one thing damaged or missing at a
// time: what the player is shown, the exit code, and what becomes of the
// settings file, the system file and the saves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ReplayFixture.h"
#include "foundation/Archive.h"
#include "script/SystemData.h"
#include "support/TestText.h"

using testing_support::ReadFile;
using testing_support::WriteFile;
using namespace replay_test;

namespace {

namespace fs = std::filesystem;

// The loose demo data as a data root of the test's own: directories of links
// to the build's files, so that a case can take one away or put a damaged
// copy in its place without copying the rest.
void LinkTree(const fs::path& from, const fs::path& to) {
    fs::create_directory(to);
    for (const fs::directory_entry& e : fs::directory_iterator(from)) {
        if (e.is_directory())
            LinkTree(e.path(), to / e.path().filename());
        else
            fs::create_symlink(e.path(), to / e.path().filename());
    }
}

// A damage done under the test's directory (its bin/ and data/).
using Damage = std::function<void(const std::string& root)>;
using Edit = std::function<std::string(const std::string& bytes)>;

Damage Nothing() {
    return [](const std::string&) {};
}

Damage Remove(std::vector<std::string> paths) {
    return [paths](const std::string& root) {
        for (const std::string& path : paths) ASSERT_EQ(unlink((root + "/" + path).c_str()), 0) << path;
    };
}

// The file (or link) replaced by a file of what the edit makes of its bytes.
Damage Rewrite(std::string path, Edit edit) {
    return [path, edit](const std::string& root) {
        const std::string file = root + "/" + path;
        const std::string bytes = ReadFile(file);
        ASSERT_FALSE(bytes.empty()) << file;
        unlink(file.c_str());
        WriteFile(file, edit(bytes));
    };
}

// The first byte of an entry's zlib stream turned over in a packed archive
// of the data root.
Damage SpoilEntry(std::string archive, std::string entry) {
    return [archive, entry](const std::string& root) {
        const std::string file = root + "/" + archive;
        int64_t at = -1;
        if (Archive* a = OpenArchive5(file.c_str())) {
            if (ArchiveBeginEntry(a, entry.c_str()) && a->GetUnpackedSize() != 0) at = ArchiveTell(a);
            CloseArchive(a);
        }
        ASSERT_GE(at, 0) << entry << " is not a compressed entry of " << file;
        std::string bytes = ReadFile(file);
        bytes[static_cast<size_t>(at)] = static_cast<char>(~bytes[static_cast<size_t>(at)]);
        unlink(file.c_str());
        WriteFile(file, bytes);
    };
}

Edit CutTo(size_t size) {
    return [size](const std::string& bytes) { return bytes.substr(0, size); };
}

Edit Append(std::string line) {
    return [line](const std::string& bytes) { return bytes + line; };
}

// The line put in after the n-th line of the text.
Edit InsertAfterLine(int n, std::string line) {
    return [n, line](const std::string& text) {
        size_t at = 0;
        for (int i = 0; i < n && at < text.size(); ++i) {
            const size_t end = text.find('\n', at);
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return text.substr(0, at) + line + text.substr(at);
    };
}

// Where the sounds of a directory sound source lie, under the test's directory.
std::vector<std::string> SoundFiles(const std::vector<std::string>& names) {
    std::vector<std::string> files;
    for (const std::string& name : names) files.push_back("data/script/sound/" + name);
    return files;
}

int LineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// One message box of boxes.log.
struct Box {
    std::string caption;
    std::string text;  // lines after the first indented by two blanks
    std::string buttons;
};

std::vector<Box> BoxesOf(const std::string& log) {
    auto field = [](const std::string& record, const std::string& name, const std::string& next) {
        const size_t at = record.find("\n" + name + ": ");
        if (at == std::string::npos) return std::string();
        const size_t start = at + name.size() + 3;
        const size_t end = record.find("\n" + next + ": ", start);
        return record.substr(start, end == std::string::npos ? std::string::npos : end - start);
    };
    std::vector<Box> boxes;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find("\n\n", at);
        if (end == std::string::npos) end = log.size();
        const std::string record = "\n" + log.substr(at, end - at) + "\n";
        if (record.find("\ncaption: ") != std::string::npos)
            boxes.push_back({field(record, "caption", "text"), field(record, "text", "buttons"),
                             field(record, "buttons", "default")});
        at = end + 2;
    }
    return boxes;
}

// What the player is shown: no box, or the entry point's error box for a
// record of type 0 after boxes captioned `before`. An empty source stands for
// a source file of the program's own, whose name and line are the program's
// business.
struct Shown {
    std::string source;
    int line = 0;
    std::string message;  // empty: no box at all
    std::vector<std::string> before = {};
};

Shown Error(std::string source, int line, std::string message, std::vector<std::string> before = {}) {
    return Shown{std::move(source), line, std::move(message), std::move(before)};
}

void ExpectErrorBox(const Box& box, const Shown& shown) {
    EXPECT_EQ(box.caption, "Orvella Exception Error");
    EXPECT_EQ(box.buttons, "ok");
    const std::string head = "Type: 0\n  Source: ";
    const std::string linePrefix = "  Line: ";
    const std::string tail = "\n  Ptr: 00000000\n  Message: ";
    ASSERT_EQ(box.text.compare(0, head.size(), head), 0) << box.text;
    const size_t sourceEnd = box.text.find('\n', head.size());
    const size_t ptr = box.text.find(tail, head.size());
    ASSERT_TRUE(sourceEnd != std::string::npos && ptr != std::string::npos && sourceEnd < ptr) << box.text;
    const std::string source = box.text.substr(head.size(), sourceEnd - head.size());
    const std::string line = box.text.substr(sourceEnd + 1, ptr - sourceEnd - 1);
    ASSERT_EQ(line.compare(0, linePrefix.size(), linePrefix), 0) << box.text;
    if (shown.source.empty()) {
        EXPECT_TRUE(source.ends_with(".cpp")) << box.text;
        EXPECT_GT(std::atoi(line.c_str() + linePrefix.size()), 0) << box.text;
    } else {
        EXPECT_EQ(source, shown.source) << box.text;
        EXPECT_EQ(line, linePrefix + std::to_string(shown.line)) << box.text;
    }
    EXPECT_EQ(box.text.substr(ptr + tail.size()), shown.message) << box.text;
}

SystemDataRecord Record(int32_t slot, const char* family, const char* given) {
    SystemDataRecord r{};
    r.LastSaveSlot = slot;
    std::snprintf(r.HeroFamilyName, sizeof r.HeroFamilyName, "%s", family);
    std::snprintf(r.HeroGivenName, sizeof r.HeroGivenName, "%s", given);
    return r;
}

// What a case leaves of the system file.
enum class SystemFile {
    Kept,       // the player's file byte for byte: no pass of the game began
    Rewritten,  // written whole at the end of the pass, with all it held
    Renewed,    // a damaged file replaced whole: only what checked out stays
};

class DamagedDataTest : public ReplayRunTest {
protected:
    void SetUp() override {
        ReplayRunTest::SetUp();
        ASSERT_EQ(unlink(dir.File("data").c_str()), 0);
    }

    // A fresh data root (the loose demo data unless another is given), and
    // the player's files: settings of their own, a
    // system file with a page read, a scene and a picture group seen, and a
    // save.
    void Reset(const char* dataSet = DEMO_LOOSE_DIR) {
        fs::remove_all(dir.File("data"));
        LinkTree(dataSet, dir.File("data"));
        fs::remove_all(dir.File("out"));
        WriteFile(dir.File("bin/orvella.ini"), kSettings);
        WriteFile(dir.File("bin/save00.dat"), SystemFileBytes());
        fs::create_directories(dir.File("bin/save"));
        WriteFile(dir.File("bin/save/save01.dat"), kSave);
    }

    static std::string SystemFileBytes() {
        SystemDataRecord r = Record(3, "Aoi", "Kei");
        r.PageReadMap[0] = 0x04;  // page 5
        const std::vector<std::string> prefixes = {"A02"};
        return BuildSystemFile(r, {"AJ01"}, &prefixes);
    }

    static constexpr const char* kSettings = "[ORVELLA]\r\nMainVolume=70\r\nSkipFrame=2\r\nOptions=-W\r\n";
    static constexpr const char* kSave = "the player's first save";
};

TEST_F(DamagedDataTest, EachDamageEndsWithItsBoxAndLeavesThePlayersFilesWhole) {
    const std::string demoScript = ReadFile(std::string(DEMO_LOOSE_DIR) + "/script/data/_start.txt");
    ASSERT_FALSE(demoScript.empty());

    struct Case {
        const char* what;
        Damage damage;
        const char* switches;
        Shown shown;
        int code;
        SystemFile systemFile;
        const char* dataSet = DEMO_LOOSE_DIR;  // the demo data the case damages
        std::vector<std::string> silent = {};  // sounds that must not start
    };
    const char* kSpoiltEntry = "Archive5::ReadDecode: inflate error 'incorrect header check'.";
    // The scenario's music and the first page's voice.
    const std::vector<std::string> missingSounds = {"bgm/BGM02.ogg", "voice/V0001.ogg"};
    const Case cases[] = {
        {"no system.saf", Remove({"data/system.saf"}), "",
         Error("", 0, "ArchiveOpen: File not found '../data/system.saf'."), 1, SystemFile::Kept},
        // The loose scripts are there, but -A asks for the archives.
        {"-A without script.saf", Nothing(), "-A", Error("", 0, "ArchiveOpen: File not found '../data/script.saf'."), 1,
         SystemFile::Kept},
        {"a compile error in the scenario", Rewrite("data/script/data/_start.txt", Append(".BOGUS\r\n")), "",
         Error("_start.txt", LineCount(demoScript) + 1, U8(u8"コマンド名が違います。")), 1, SystemFile::Kept},
        // A block that does not begin with "#" after the 20 default lines.
        {"an error in the branch table", Rewrite("data/script/data/iv.txt", InsertAfterLine(20, "oops\r\n")), "",
         Error("iv.txt", 21, U8(u8"書式が違います")), 1, SystemFile::Kept},
        // The scenario's first background, which its first picture command draws.
        {"a missing picture", Remove({"data/script/data/A020000.tif"}), "",
         Error("", 0, "Script Error: file not found 'A020000'."), 1, SystemFile::Rewritten},
        {"a broken TIFF picture", Rewrite("data/script/data/A020000.tif", CutTo(100)), "",
         Error("", 0, "Script Error: file not found 'A020000.tif'."), 1, SystemFile::Rewritten},
        // The same picture in the archives, its zlib stream spoilt: the box
        // gives zlib's words, the debug line before it the entry and archive.
        {"a broken picture in script.saf", SpoilEntry("data/script.saf", "A020000.tif"), "", Error("", 0, kSpoiltEntry),
         1, SystemFile::Rewritten, DEMO_DATA_DIR},
        // A layer of the first character; libpng's own box names the fault first.
        {"a broken PNG picture", Rewrite("data/script/data/A000100.png", CutTo(100)), "",
         Error("", 0, U8(u8"Script Error: 画像ファイルが壊れています 'A000100.png'."), {"libpng error"}), 1,
         SystemFile::Rewritten},
        // Silence, and the game goes on to F12.
        {"a missing sound", Remove(SoundFiles(missingSounds)), "", Shown{}, 0, SystemFile::Rewritten, DEMO_LOOSE_DIR,
         missingSounds},
        {"a system file cut inside its record", Rewrite("bin/save00.dat", CutTo(1000)), "", Shown{}, 0,
         SystemFile::Renewed},
        {"a system file cut inside its lists", Rewrite("bin/save00.dat", CutTo(kSystemRecordSize + 3)), "", Shown{}, 0,
         SystemFile::Renewed},
    };

    // The settings that an orderly run writes back from the player's.
    Reset();
    ASSERT_EQ(Replay("460 key F12 down\n").code, 0);
    const std::string settings = Ini();
    for (const char* kept : {"MainVolume=70\r\n", "SkipFrame=2\r\n", "MessageSkip=3\r\n"})
        ASSERT_NE(settings.find(kept), std::string::npos) << settings;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(c.dataSet);
        c.damage(dir.path());
        const std::string damagedSystem = ReadFile(dir.File("bin/save00.dat"));

        // Every box is answered OK; the game is started from the title, and F12
        // ends it where nothing stopped it before.
        std::string input;
        for (size_t i = 0; i <= c.shown.before.size(); ++i) input += "0 answer ok\n";
        input += kStartGame + InScenario(300) + " key F12 down\n";
        const ToolRun r = Replay(input, "--frames " + InScenario(600), c.switches);
        EXPECT_EQ(r.code, c.code) << r.output;

        const std::vector<Box> boxes = BoxesOf(Log("boxes.log"));
        if (c.shown.message.empty()) {
            EXPECT_TRUE(boxes.empty()) << Log("boxes.log");
        } else {
            ASSERT_EQ(boxes.size(), c.shown.before.size() + 1) << Log("boxes.log");
            for (size_t i = 0; i < c.shown.before.size(); ++i) EXPECT_EQ(boxes[i].caption, c.shown.before[i]);
            ExpectErrorBox(boxes.back(), c.shown);
            // The debug output carries the same record.
            const std::string debug = Log("debug.log");
            EXPECT_NE(debug.find("Exception Error:\n    Type: 0\n"), std::string::npos) << debug;
            EXPECT_NE(debug.find(" Message: " + c.shown.message + "\n"), std::string::npos) << debug;
            if (c.shown.message == std::string(kSpoiltEntry)) {
                EXPECT_NE(debug.find("Archive5::ReadDecode: inflating 'A020000.tif' in '../data/script.saf'\n"),
                          std::string::npos)
                    << debug;
            }
        }
        const std::string sound = Log("sound.log");
        for (const std::string& name : c.silent) {
            EXPECT_EQ(sound.find(" start " + name + " "), std::string::npos) << sound;
            // The rest is heard: the title's music before the scenario.
            EXPECT_NE(sound.find(" start bgm/BGM01.ogg "), std::string::npos) << sound;
        }

        EXPECT_EQ(Ini(), settings) << "the settings are written back whole";
        EXPECT_EQ(ReadFile(dir.File("bin/save/save01.dat")), kSave);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.File("bin/save")), fs::directory_iterator()), 1)
            << "no save is made or removed";

        const std::string after = ReadFile(dir.File("bin/save00.dat"));
        if (c.systemFile == SystemFile::Kept) {
            EXPECT_EQ(after, SystemFileBytes());
            continue;
        }
        // Written whole: the bytes are what their own record and lists make.
        SystemDataRecord read = Record(kNoSaveSlot, "", "");
        std::vector<std::string> flags, prefixes;
        ReadSystemFile(after, read, flags, prefixes);
        EXPECT_EQ(BuildSystemFile(read, flags, &prefixes), after);
        if (c.systemFile == SystemFile::Rewritten) {
            EXPECT_EQ(read.LastSaveSlot, 3);
            EXPECT_STREQ(read.HeroFamilyName, "Aoi");
            EXPECT_STREQ(read.HeroGivenName, "Kei");
            EXPECT_EQ(read.PageReadMap[0] & 0x04, 0x04) << "the page read before";
            EXPECT_EQ(flags, std::vector<std::string>{"AJ01"});
            EXPECT_NE(std::find(prefixes.begin(), prefixes.end(), "A02"), prefixes.end());
        } else if (damagedSystem.size() < kSystemRecordSize) {
            // Nothing of the record checked out: the start-up's values stay.
            EXPECT_EQ(read.LastSaveSlot, kNoSaveSlot);
            EXPECT_STREQ(read.HeroFamilyName, "Quendal");
            EXPECT_STREQ(read.HeroGivenName, "Ferrin");
            EXPECT_TRUE(flags.empty());
        } else {
            // The record is whole; the scene flag cut short is dropped.
            EXPECT_EQ(read.LastSaveSlot, 3);
            EXPECT_STREQ(read.HeroFamilyName, "Aoi");
            EXPECT_TRUE(flags.empty());
        }
    }
}

}  // namespace
