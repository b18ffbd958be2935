// The game's pictures by name: the input is a ".gdt" file in a directory
// source, loaded by LoadSurfaceByName as a 32-bit surface with its header.
// The same bytes are also loaded as a BMP entry, the way the game's BMP
// pictures are, at both surface depths.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "common/FuzzSupport.h"
#include "draw/surface/DibSurface.h"
#include "foundation/Archive.h"
#include "foundation/LittleEndian.h"
#include "script/PicturesByName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietProcess();
    static const std::string dir = [] {
        const std::string d = fuzz::TempDir() + "/pictures";
        std::filesystem::create_directories(d);
        return d;
    }();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::WriteFile(dir + "/pic.gdt", bytes);
    fuzz::WriteFile(dir + "/pic.bmp", bytes);
    RefPtr<Archive> source(OpenDirectoryArchive(dir.c_str()));

    GdtHeader header;
    std::memset(&header, 0xA5, sizeof header);
    std::unique_ptr<DibSurface> surface;
    if (fuzz::Accepted([&] { surface = LoadSurfaceByName(source.get(), "pic", 0, 1, &header); })) {
        FUZZ_CHECK(surface && surface->HasPixels(), "a .gdt picture is accepted without pixels");
        for (int i = 0; i < 4; ++i)
            FUZZ_CHECK(header.values[i] == static_cast<int16_t>(ReadLe16(data + 2 * i)), "header value %d differs", i);
        const size_t length = strnlen(header.name, sizeof header.name);
        FUZZ_CHECK(length < sizeof header.name && length <= data[kGdtNameOffset - 1] &&
                       std::memcmp(header.name, data + kGdtNameOffset, length) == 0,
                   "the header's name is not the file's");
    }
    for (const int32_t bits : {32, 8}) {
        if (fuzz::Accepted([&] { surface = LoadSurfaceArchive_Qv(source.get(), "pic.bmp", bits); }))
            FUZZ_CHECK(surface && surface->HasPixels(), "a BMP picture is accepted without pixels");
    }
    return 0;
}
