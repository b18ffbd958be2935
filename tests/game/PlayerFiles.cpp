/*
 * Gives tests a working directory laid out like the game's own and puts the script globals in a
 * known state around each test. Setup enters the fixture's directory, creates "save" and points
 * the globals at fresh objects; teardown undoes this and returns to the old directory before the
 * base class cleans up. The helpers read, write and list by paths under that directory, so they
 * see the same files as game code using relative paths.
 */
#include "PlayerFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "draw/text/TextRecord.h"
#include "host/SafeFile.h"
#include "script/HistoryList.h"
#include "script/SystemData.h"
#include "textscript/ScriptVariable.h"

namespace game_test {

testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return testing::AssertionSuccess();
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    auto byteAt = [](const std::string& s, size_t i) {
        // An offset at a string's length reads as "end": for "ab" against "abc" the offset is 2,
        // "end" where 99 was expected.
        return i < s.size() ? std::to_string(static_cast<unsigned char>(s[i])) : std::string("end");
    };
    return testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                       << " were expected; first difference at offset " << at << ": "
                                       << byteAt(actual, at) << " where " << byteAt(expected, at) << " was expected";
}

void PlayerFilesTest::SetUp() {
    GameTest::SetUp();
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    ASSERT_EQ(mkdir("save", 0755), 0);
    ResetSystemData();
    CurrentScriptHost = host.get();
    HistoryList = new HistoryEntries;
    ClearVariables();
}

void PlayerFilesTest::ClearVariables() {
    ScriptVariables.Clear();
    VariableSnapshot.Clear();
    CurrentPage = 0;
    ResumePage = -1;
}

void PlayerFilesTest::TearDown() {
    // Comes first so that a fault hook left by a test that stopped early cannot reach into the
    // next one.
    host::SetFileFaultHook(nullptr);
    ClearVariables();
    delete HistoryList;
    HistoryList = nullptr;
    CurrentScriptHost = nullptr;
    SetHeroNameSources(nullptr, nullptr);
    ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    GameTest::TearDown();
}

std::string PlayerFilesTest::Bytes(const std::string& name) const {
    return testing_support::ReadFile(dir.File(name));
}

bool PlayerFilesTest::Exists(const std::string& name) const {
    struct stat st;
    return stat(dir.File(name).c_str(), &st) == 0;
}

void PlayerFilesTest::Put(const std::string& name, const std::string& bytes) const {
    testing_support::WriteFile(dir.File(name), bytes);
}

std::vector<std::string> PlayerFilesTest::Files(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.File(folder)))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so tests can compare the list only once it is
    // sorted.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace game_test
