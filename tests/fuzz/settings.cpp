// The settings file: the input is the file's text, parsed and read into the
// settings. The settings are then written into the same file, as the program
// does when it ends, and read again: the same settings come back, and the
// written file, parsed once more, gives the same text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/FuzzSupport.h"
#include "host/IniFile.h"
#include "main/SettingsFile.h"
#include "main/state/GameSettings.h"

namespace {

// Everything ReadSettings sets, with the flags that the file stores as 0 or 1
// taken as such.
struct Record {
    GameSettings settings;
    int32_t values[8];
    std::string options;

    static Record Read(const host::IniFile& ini) {
        Record r{};
        r.options = ReadSettings(ini);
        std::memcpy(&r.settings, &Settings, sizeof Settings);
        r.settings.DisplaySpeed = Settings.DisplaySpeed ? 1 : 0;
        r.settings.TextSkip1 = Settings.TextSkip1 ? 1 : 0;
        r.settings.TextSkip2 = Settings.TextSkip2 ? 1 : 0;
        // The font name's bytes after its end are not part of it.
        const size_t length = strnlen(Settings.FontName, sizeof Settings.FontName);
        std::memset(r.settings.FontName + length, 0, sizeof Settings.FontName - length);
        const int32_t values[] = {SkipFrame,  RefreshRate, SoundFreq,   SoundPriority,
                                  StreamSize, MessageWait, MessageSkip, 0};
        std::memcpy(r.values, values, sizeof values);
        // The program hands the speeds to the message code, from which they are written.
        SetMessageWait(MessageWait);
        SetMessageSkip(MessageSkip);
        return r;
    }
    bool operator==(const Record& o) const {
        return std::memcmp(&settings, &o.settings, sizeof settings) == 0 &&
               std::memcmp(values, o.values, sizeof values) == 0 && options == o.options;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietProcess();
    std::memset(&Settings, 0, sizeof Settings);
    host::IniFile ini;
    ini.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const Record read = Record::Read(ini);

    WriteSettings(ini, -1);
    const std::string written = ini.Text();
    host::IniFile again;
    again.Parse(written);
    FUZZ_CHECK(again.Text() == written, "the written settings file reads back as another text");
    const Record reread = Record::Read(again);
    FUZZ_CHECK(reread == read, "the settings written and read again differ from those read");
    return 0;
}
