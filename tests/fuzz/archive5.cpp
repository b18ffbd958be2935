// The .saf archive: the input is the archive file, written to one temporary
// file of the process. It is opened, its index walked from the root, and every
// file loaded whole (inflated when packed) and served by an entry byte source.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/ArchiveWalk.h"
#include "common/FuzzSupport.h"
#include "foundation/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietProcess();
    static const std::string path = fuzz::TempDir() + "/input.saf";
    fuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    Archive* opened = nullptr;
    if (!fuzz::Accepted([&] { opened = OpenArchive5(path.c_str()); })) return 0;
    RefPtr<Archive> archive(opened);
    int32_t count = 0;
    const void* index = ArchiveGetIndex(archive.get(), &count);
    fuzz::ReadEveryEntry(archive.get(),
                         fuzz::IndexFilePaths(index, count, ArchiveEntry32::kNameSize, /*directories=*/true));
    return 0;
}
