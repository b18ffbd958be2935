#pragma once
// The demo's scripts as the game reads them (CP932, CR LF).
#include <filesystem>
#include <string>

#include "common/Seeds.h"
#include "tools/demogen/DemoGenerator.h"

namespace fuzz {

// Adds each demo script whose name passes `wanted`, as "demo-NAME".
template <class Wanted>
void AddDemoScripts(Seeds& seeds, Wanted wanted) {
    const std::filesystem::path dir = std::filesystem::path(seeds.SourceDir()) / "demo" / "scripts";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || !wanted(name)) continue;
        seeds.Add("demo-" + name, demo::GameScriptText(seeds.ReadSource("demo/scripts/" + name), name));
    }
}

}  // namespace fuzz
