#pragma once
// The seed generators: each target's file in seeds/ defines MakeSeeds, which
// makes its first inputs with the project's own writers; the build runs it
// into the target's seed directory.
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace fuzz {

class Seeds {
public:
    explicit Seeds(std::string sourceDir) : sourceDir_(std::move(sourceDir)) {}

    // Adds an input; names are letters, digits, '-', '_' and '.', each once.
    void Add(std::string_view name, std::string bytes);
    // The repository, for the demo's scripts and the tests' data files.
    const std::string& SourceDir() const { return sourceDir_; }
    // The file's bytes; throws std::runtime_error when it cannot be read.
    std::string ReadSource(std::string_view relativePath) const;
    const std::map<std::string, std::string>& All() const { return seeds_; }

private:
    std::string sourceDir_;
    std::map<std::string, std::string> seeds_;
};

void MakeSeeds(Seeds& seeds);

}  // namespace fuzz
