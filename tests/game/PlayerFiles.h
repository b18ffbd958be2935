#pragma once
// The game world inside its temporary directory, as the program runs in its
// own: the system file and the "save" directory of the player's files lie
// there, with the system data at the start-up's values.
#include <string>

#include "GameWorld.h"

namespace game_test {

// Equal bytes; else the sizes and the first offset where they differ.
testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected);

class PlayerFilesTest : public GameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The bytes of a file under the directory ("" when there is none).
    std::string Bytes(const std::string& name) const;
    bool Exists(const std::string& name) const;
    void Put(const std::string& name, const std::string& bytes) const;
    // The names of the files in a folder of the directory, sorted.
    std::vector<std::string> Files(const std::string& folder) const;

private:
    static void ClearVariables();

    std::string oldCwd_;
};

}  // namespace game_test
