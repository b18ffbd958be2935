// A target's seed generator: SEEDS_DIR SOURCE_DIR. The directory is emptied,
// then receives every seed that MakeSeeds adds.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/Seeds.h"

namespace fuzz {

// The allowed characters leave out the slash, so a name cannot lead into a subdirectory.
void Seeds::Add(std::string_view name, std::string bytes) {
    if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.") !=
                            std::string_view::npos)
        throw std::runtime_error("bad seed name '" + std::string(name) + "'");
    // emplace leaves the first seed in place when the name is taken, and its false result becomes
    // the error.
    if (!seeds_.emplace(name, std::move(bytes)).second)
        throw std::runtime_error("seed '" + std::string(name) + "' added twice");
}

std::string Seeds::ReadSource(std::string_view relativePath) const {
    const std::string path = sourceDir_ + "/" + std::string(relativePath);
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    // The file's stream is tested, not the string's: inserting an empty file sets the fail bit of
    // s only, so an empty file gives an empty string while one that did not open throws.
    if (!f) throw std::runtime_error("cannot read " + path);
    return s.str();
}

}  // namespace fuzz

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SEEDS_DIR SOURCE_DIR\n", argv[0]);
        return 2;
    }
    try {
        fuzz::Seeds seeds(argv[2]);
        // All seeds are made in memory before the directory is touched, so an exception from
        // MakeSeeds, or an empty result, leaves the earlier seeds on disk.
        fuzz::MakeSeeds(seeds);
        if (seeds.All().empty()) throw std::runtime_error("no seeds made");
        const std::filesystem::path dir(argv[1]);
        // Removing the directory also drops seeds that are no longer made.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        for (const auto& [name, bytes] : seeds.All()) {
            std::ofstream f(dir / name, std::ios::binary | std::ios::trunc);
            f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!f) throw std::runtime_error("cannot write " + (dir / name).string());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
