// Writes a test sound for the demo:
//   soundgen ogg OUT RATE CHANNELS FRAMES [HZ]
//   soundgen wav OUT RATE CHANNELS BITS FRAMES [HZ]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/soundgen/SoundGen.h"

namespace {

// Returns 2 so that main can pass it straight on as the exit status, distinct from the 1 of a
// failed write.
int Usage() {
    std::fputs(
        "usage: soundgen ogg OUT RATE CHANNELS FRAMES [HZ]\n"
        "       soundgen wav OUT RATE CHANNELS BITS FRAMES [HZ]\n",
        stderr);
    return 2;
}

// Replaces an existing file; after a failed write, whatever was written stays on disk.
bool Write(const char* path, const std::string& bytes) {
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::fprintf(stderr, "soundgen: cannot create %s\n", path);
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so the file is closed even after a short fwrite, and because flushing
    // buffered bytes can itself fail.
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", path);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) return Usage();
    const bool ogg = std::strcmp(argv[1], "ogg") == 0;
    const bool wav = std::strcmp(argv[1], "wav") == 0;
    const uint32_t rate = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
    const int channels = std::atoi(argv[4]);
    // Text that is not a number parses as 0, so a rate of "abc" is rejected here too.
    if ((!ogg && !wav) || rate < 1000 || rate > 192000 || (channels != 1 && channels != 2)) return Usage();
    std::string bytes;
    if (ogg) {
        const uint32_t frames = static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 10));
        const double hz = argc > 6 ? std::atof(argv[6]) : 440.0;
        bytes = soundgen::MakeOggVorbis(channels, rate, frames, hz);
    } else {
        // BITS takes the place FRAMES has in the ogg form, so wav needs one more argument and HZ
        // moves to argv[7].
        if (argc < 7) return Usage();
        const int bits = std::atoi(argv[5]);
        if (bits != 8 && bits != 16) return Usage();
        const uint32_t frames = static_cast<uint32_t>(std::strtoul(argv[6], nullptr, 10));
        const double hz = argc > 7 ? std::atof(argv[7]) : 440.0;
        bytes = soundgen::MakeWave(static_cast<uint16_t>(channels), rate, static_cast<uint16_t>(bits), frames, hz);
    }
    // OUT is opened only now, so a usage error leaves an existing file untouched.
    return Write(argv[2], bytes) ? 0 : 1;
}
