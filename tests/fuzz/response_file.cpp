// Response files: the input is the text of a file that the command line names
// with "@", read for its arguments and the switches among them. An input with
// no "@" is also taken as the command line itself (with one, that line would
// name files to read from wherever the input says).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/FuzzSupport.h"
#include "foundation/ArgTokenizer.h"
#include "main/CommandLine.h"
#include "main/state/GameSettings.h"

namespace {

void FreshSwitches() {
    DebugLevel = 0;
    UseArchives = 0;
    NoCursorSampling = 0;
    NoMmx = 0;
    SelectDriver = 0;
    SoundFlag = 1;
    Settings.FullScreen = 1;
    WorkingCommandLine = CommandLine();
}

void CheckTokens(const std::string& line) {
    ArgTokenizer tokenizer(line.c_str());
    while (const char* token = tokenizer.Next())
        FUZZ_CHECK(std::strlen(token) < ArgTokenizer::kTokenSize, "an argument of %zu bytes", std::strlen(token));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietProcess();
    static const std::string path = fuzz::TempDir() + "/args.txt";
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::WriteFile(path, text);
    const std::string line = "orvella @" + path + " -W";
    FreshSwitches();
    CheckTokens(line);
    ParseSwitches(line);
    FUZZ_CHECK(Settings.FullScreen == 0, "the switch after the response file is lost");
    if (text.find('@') == std::string_view::npos) {
        const std::string own(text.substr(0, text.find('\0')));
        FreshSwitches();
        CheckTokens(own);
        ParseSwitches(own);
    }
    return 0;
}
