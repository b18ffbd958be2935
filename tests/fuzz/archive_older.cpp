// The older packed layouts: the input is the archive file, opened by each of
// the three readers of 24-byte records (the flat one with LZSS entries and an
// index in the caller's buffer, the flat one with zlib entries, the one with
// directories), each loading every file it finds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/ArchiveWalk.h"
#include "common/FuzzSupport.h"
#include "foundation/Archive.h"
#include "foundation/ArchiveBase.h"
#include "foundation/LittleEndian.h"

namespace {

constexpr size_t kHeaderSize = 4;

void ReadWith(Archive* reader, const std::string& path, bool directories, const uint8_t* data, size_t size) {
    RefPtr<Archive> archive(reader);
    // The caller's index buffer holds exactly the records the header counts,
    // so that a read past them shows.
    std::vector<ArchiveEntry24> index(size >= kHeaderSize ? ReadLe16(data + 2) : 0);
    archive->SetIndexBuffer(index.empty() ? nullptr : index.data(), index.size() * sizeof(ArchiveEntry24));
    if (!fuzz::Accepted([&] { archive->ArchiveOpen(path.c_str()); })) return;
    int32_t count = 0;
    const void* records = ArchiveGetIndex(archive.get(), &count);
    fuzz::ReadEveryEntry(archive.get(), fuzz::IndexFilePaths(records, count, ArchiveEntry24::kNameSize, directories));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietProcess();
    static const std::string path = fuzz::TempDir() + "/input.dat";
    fuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    ReadWith(NewArchiveBase(), path, false, data, size);
    ReadWith(NewArchive3(), path, false, data, size);
    ReadWith(NewArchive4(), path, true, data, size);
    return 0;
}
