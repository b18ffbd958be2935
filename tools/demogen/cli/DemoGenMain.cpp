// Writes the demo game's data:
//   demogen OUT_DIR LOOSE_DIR SCRIPT...
// OUT_DIR receives system.saf, script.saf and sound.saf; LOOSE_DIR the same
// data laid out as files (with its own system.saf). Each SCRIPT is a UTF-8
// file that goes into the script data under its file name.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "host/SafeFile.h"
#include "tools/demogen/DemoGenerator.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: demogen OUT_DIR LOOSE_DIR SCRIPT...\n", stderr);
        return 2;
    }
    try {
        std::vector<demo::ScriptFile> scripts;
        for (int i = 3; i < argc; ++i) {
            demo::ScriptFile s;
            s.name = std::filesystem::path(argv[i]).filename().string();
            if (!host::ReadFileWhole(argv[i], s.utf8)) {
                std::fprintf(stderr, "demogen: cannot read '%s'\n", argv[i]);
                return 1;
            }
            scripts.push_back(std::move(s));
        }
        demo::WriteDemoData(scripts, argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demogen: %s\n", e.what());
        return 1;
    }
    return 0;
}
