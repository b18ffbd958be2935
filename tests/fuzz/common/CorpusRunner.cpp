// Runs a harness over stored inputs, as the fuzzer's binary does with files
// for arguments: every regular file of each directory (in name order) and
// every file named, once each. The first argument is the seed directory,
// which must hold inputs; the others (regression inputs) may be missing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

std::vector<std::filesystem::path> Inputs(const std::filesystem::path& place) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    if (std::filesystem::is_directory(place, ec)) {
        for (const auto& e : std::filesystem::directory_iterator(place, ec))
            if (e.is_regular_file()) out.push_back(e.path());
        std::sort(out.begin(), out.end());
    } else if (std::filesystem::is_regular_file(place, ec)) {
        out.push_back(place);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR [INPUTS...]\n", argv[0]);
        return 2;
    }
    // Harnesses may change the working directory: the inputs are found first.
    std::vector<std::vector<std::filesystem::path>> places;
    for (int i = 1; i < argc; ++i) places.push_back(Inputs(std::filesystem::absolute(argv[i])));
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    size_t ran = 0;
    for (size_t i = 0; i < places.size(); ++i) {
        const std::vector<std::filesystem::path>& inputs = places[i];
        if (i == 0 && inputs.empty()) {
            std::fprintf(stderr, "%s: no seeds in %s\n", argv[0], argv[1]);
            return 1;
        }
        for (const auto& path : inputs) {
            std::ifstream f(path, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            if (!f.eof() && !f) {
                std::fprintf(stderr, "%s: cannot read %s\n", argv[0], path.c_str());
                return 1;
            }
            std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
            std::fflush(stdout);
            // As the fuzzer does, an empty input still comes at a valid address.
            static const uint8_t kNothing = 0;
            LLVMFuzzerTestOneInput(bytes.empty() ? &kNothing : reinterpret_cast<const uint8_t*>(bytes.data()),
                                   bytes.size());
            ++ran;
        }
    }
    std::printf("%zu inputs\n", ran);
    return 0;
}
