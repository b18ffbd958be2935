/*
 * Checks that file operations lose no data when they fail: a rename never replaces a file, and a
 * whole-file write leaves either the old content or the new. Each test works in its own temporary
 * directory and reads the files back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "host/SafeFile.h"
#include "support/TestText.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST(SafeFileTest, RenamesNeverReplaceAndRemovalsSayWhenTheyFail) {
    TempDir dir;
    const std::string a = dir.File("a"), b = dir.File("b"), c = dir.File("c");
    WriteFile(a, "A");
    WriteFile(b, "B");
    std::string error;
    EXPECT_FALSE(host::RenameNoReplace(a, b, &error));
    // The message has to name the target that was in the way.
    EXPECT_NE(error.find("b"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(a), "A");
    EXPECT_EQ(ReadFile(b), "B");

    EXPECT_TRUE(host::RenameNoReplace(a, c));
    EXPECT_FALSE(Exists(a));
    EXPECT_EQ(ReadFile(c), "A");
    EXPECT_FALSE(host::RenameNoReplace(a, dir.File("d"))) << "no file to move";

    EXPECT_TRUE(host::RemoveFile(c));
    EXPECT_FALSE(Exists(c));
    EXPECT_FALSE(host::RemoveFile(c, &error));
    EXPECT_FALSE(error.empty());
}

TEST(SafeFileTest, AFailingStepLeavesTheOldFileAndNoTemporaryOne) {
    using host::FileStep;
    TempDir dir;
    const std::string path = dir.File("f");
    WriteFile(path, "old");
    for (FileStep failing : {FileStep::Create, FileStep::Write, FileStep::Flush, FileStep::Close, FileStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(failing));
        // The hook makes just one step report failure, so each stage of the write is tried in
        // turn.
        host::SetFileFaultHook([failing](FileStep step) { return step == failing; });
        std::string error;
        EXPECT_FALSE(host::WriteFileWhole(path, "new", 3, &error));
        EXPECT_FALSE(error.empty());
        // The hook outlives the call, so it is taken out before the next pass and the final,
        // successful write.
        host::SetFileFaultHook(nullptr);
        EXPECT_EQ(ReadFile(path), "old");
        std::string names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names += entry.path().filename().string() + " ";
        // The directory must hold only the target; a leftover temporary file would add a name.
        EXPECT_EQ(names, "f ");
    }
    EXPECT_TRUE(host::WriteFileWhole(path, "new", 3));
    EXPECT_EQ(ReadFile(path), "new");
}

}  // namespace
