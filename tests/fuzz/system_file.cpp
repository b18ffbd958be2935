// The system file: the input is "save00.dat", read by the script host into
// the system data, the scene flags and the seen picture prefixes over the
// start-up's values. What it reads is written back and read again over the
// start-up's values: the same comes back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/FuzzSupport.h"
#include "common/PlayerFiles.h"
#include "script/GuiScriptStateGroup.h"
#include "script/SystemData.h"

namespace {

struct Read {
    SystemDataRecord data;
    std::vector<std::string> flags;
    std::vector<std::string> prefixes;

    bool operator==(const Read& o) const {
        return data.LastSaveSlot == o.data.LastSaveSlot &&
               std::strncmp(data.HeroFamilyName, o.data.HeroFamilyName, kHeroNameSize) == 0 &&
               std::strncmp(data.HeroGivenName, o.data.HeroGivenName, kHeroNameSize) == 0 &&
               std::memcmp(data.PageReadMap, o.data.PageReadMap, sizeof data.PageReadMap) == 0 && flags == o.flags &&
               prefixes == o.prefixes;
    }
};

// Reads the system file over the start-up's values.
Read ReadFresh(GuiScriptStateGroup& host) {
    ResetSystemData();
    host.sceneFlags.clear();
    static std::vector<std::string> prefixes;
    prefixes.clear();
    SeenCgPrefixes = &prefixes;
    FUZZ_CHECK(host.ReadSystemData() == 1, "a system file that is there is not read");
    return Read{SystemData, host.sceneFlags, prefixes};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietProcess();
    fuzz::WorkInTempDir();
    fuzz::WriteFile(kSystemFileName, std::string_view(reinterpret_cast<const char*>(data), size));
    GuiScriptStateGroup host;
    const Read first = ReadFresh(host);
    FUZZ_CHECK(first.data.LastSaveSlot >= kNoSaveSlot && first.data.LastSaveSlot < kSaveSlotCount, "last slot %d",
               first.data.LastSaveSlot);
    FUZZ_CHECK(std::memchr(first.data.HeroFamilyName, '\0', kHeroNameSize) &&
                   std::memchr(first.data.HeroGivenName, '\0', kHeroNameSize),
               "a hero's name without its end");
    FUZZ_CHECK(host.WriteSystemData() == 1, "the system file cannot be written back");
    FUZZ_CHECK(ReadFresh(host) == first, "the system file written back reads otherwise");
    SeenCgPrefixes = nullptr;
    return 0;
}
