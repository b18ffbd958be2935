/*
 * Turns an archive index into entry paths and reads the entries behind them in two ways that must
 * agree. Paths come either straight from a flat list of records or from a depth-first walk that
 * starts at record 0. For each path the entry's size is asked first, then the entry is loaded
 * whole, and the loaded bytes become the reference for a byte source opened on the same path. A
 * load or an open may be refused with an ExceptionHandle, but a load that succeeds obliges the
 * byte source to open and match.
 */
#include "common/ArchiveWalk.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/FuzzSupport.h"
#include "foundation/Archive.h"
#include "foundation/ByteSource.h"
#include "foundation/LittleEndian.h"

namespace fuzz {

namespace {

// Bytes loaded per input at most. An entry unpacks to 1032 times its stored
// size at most, so this is a stored entry of 8 KiB unpacked whole.
constexpr uint64_t kLoadBudget = 8u << 20;
// Size of the stack buffers for streamed and raw reads; longer entries therefore take several Read
// calls.
constexpr size_t kChunk = 4096;

// A view over the caller's index, which must outlive it. A record is the name followed by 12
// bytes, of which the first and the last four are read as little-endian numbers. With 12-byte
// names a record takes 24 bytes, First lies at offset 12 and Children at offset 20.
struct IndexView {
    const uint8_t* index;
    int32_t count;
    size_t nameSize;
    size_t RecordSize() const { return nameSize + 12; }
    const uint8_t* Record(uint64_t i) const { return index + i * RecordSize(); }
    uint32_t First(uint64_t i) const { return ReadLe32(Record(i) + nameSize); }
    uint32_t Children(uint64_t i) const { return ReadLe32(Record(i) + nameSize + 8); }
    // The directory mark shares the first byte of the name, so Name has to clear it before the
    // name can be part of a path.
    bool IsDirectory(uint64_t i) const { return Record(i)[0] & kArchiveDirectoryBit; }
    // Names fill their field with trailing spaces, which are dropped; spaces inside a name stay.
    // In a flat index the first byte is kept as it is.
    std::string Name(uint64_t i, bool directories) const {
        std::string s(reinterpret_cast<const char*>(Record(i)), nameSize);
        if (directories) s[0] = static_cast<char>(s[0] & ~kArchiveDirectoryBit);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
};

// Appends the files below one directory to out, each with the prefix gathered on the way down.
void Walk(const IndexView& v, uint64_t directory, const std::string& prefix, std::vector<bool>& walked,
          std::vector<std::string>& out) {
    // Marked before its children are visited, so a directory that lists itself or one of its
    // parents ends the recursion instead of repeating it.
    if (walked[directory]) return;
    walked[directory] = true;
    // The sum is formed in 64 bits: a first record of 0xFFFFFFFF with one child ends at
    // 0x100000000 and fails the check, where 32 bits would wrap to 0 and pass.
    const uint64_t first = v.First(directory);
    const uint64_t end = first + v.Children(directory);
    // The reader refuses an index whose directories list records past its end.
    FUZZ_CHECK(end <= static_cast<uint64_t>(v.count), "directory %llu lists records past the index",
               static_cast<unsigned long long>(directory));
    for (uint64_t k = first; k < end; ++k) {
        if (v.IsDirectory(k))
            Walk(v, k, prefix + v.Name(k, true) + "/", walked, out);
        else
            out.push_back(prefix + v.Name(k, true));
    }
}

// The byte source must give expected from the position it stands at onwards.
void ExpectRest(ByteSource* source, std::string_view expected, uint64_t from, const std::string& path) {
    std::string got;
    char buffer[kChunk];
    while (size_t n = source->Read(buffer, sizeof buffer)) got.append(buffer, n);
    // A position at or past the end expects nothing; the test also keeps substr from throwing for
    // a start beyond the size.
    const std::string_view want = from < expected.size() ? expected.substr(from) : std::string_view();
    FUZZ_CHECK(got == want, "'%s' from %llu: the byte source gives %zu bytes unlike the %zu loaded", path.c_str(),
               static_cast<unsigned long long>(from), got.size(), want.size());
}

// Reads from the start, then again after each seek, so that a source which has already reached its
// end must also be able to go back.
void CheckSource(ByteSource* source, std::string_view expected, const std::string& path) {
    const auto size = static_cast<int64_t>(expected.size());
    FUZZ_CHECK(source->GetSize() == expected.size(), "'%s': the byte source's size differs from the load's",
               path.c_str());
    ExpectRest(source, expected, 0, path);
    // Pairs of offset and origin, where origin 0 counts from the start and 2 from the end. For 100
    // bytes they lead to 50, 0, 95, 101 and -1; for 3 bytes the third is limited to -3 and leads
    // to 0.
    const int64_t positions[][2] = {{size / 2, 0}, {0, 0}, {-std::min<int64_t>(size, 5), 2}, {1, 2}, {-size - 1, 2}};
    for (const auto& [offset, origin] : positions) {
        const int64_t at = source->Seek(offset, static_cast<int>(origin));
        const int64_t want = (origin == 2 ? size : 0) + offset;
        // Seek and Tell must both report the position asked for, even when it lies outside the
        // data.
        FUZZ_CHECK(at == want && source->Tell() == want, "'%s': a seek to %lld gave %lld", path.c_str(),
                   static_cast<long long>(want), static_cast<long long>(at));
        // Before the start and past the end nothing is read.
        ExpectRest(source, want < 0 ? std::string_view() : expected, want < 0 ? 0 : static_cast<uint64_t>(want), path);
    }
}

}  // namespace

std::vector<std::string> IndexFilePaths(const void* index, int32_t count, int nameSize, bool directories) {
    std::vector<std::string> out;
    // An empty index has no record 0, so it has to be left out before the walk starts there.
    if (!index || count <= 0) return out;
    const IndexView v{static_cast<const uint8_t*>(index), count, static_cast<size_t>(nameSize)};
    if (!directories) {
        for (int32_t i = 0; i < count; ++i) out.push_back(v.Name(static_cast<uint64_t>(i), false));
        return out;
    }
    std::vector<bool> walked(static_cast<size_t>(count));
    Walk(v, 0, "", walked, out);
    return out;
}

void ReadEveryEntry(Archive* archive, const std::vector<std::string>& paths) {
    uint64_t budget = kLoadBudget;
    for (const std::string& path : paths) {
        // Sizes the reader refuses cost nothing: they are loaded to see the refusal.
        const uint32_t size = ArchiveBeginEntry(archive, path.c_str());
        const bool plausible = size && Accepted([&] { ArchiveCheckEntrySize(archive, path.c_str(), size); });
        // The selection made for the size query ends here, before the load, after which no entry
        // may be selected.
        ArchiveEndEntry(archive);
        if (plausible) {
            // Only this path is skipped: with 2 MiB left, an entry of 3 MiB is passed over while a
            // later one of 1 MiB is still loaded.
            if (size > budget) continue;
            budget -= size;
        }
        ArchiveBuffer data;
        uint32_t loaded = 0;
        const bool ok = Accepted([&] { data = LoadArchiveEntry(archive, path.c_str(), &loaded); });
        FUZZ_CHECK(!archive->GetCurrentEntry(), "loading '%s' leaves an entry selected", path.c_str());
        RefPtr<ByteSource> source(NewEntryByteSource(archive));
        int opened = 0;
        // Opened even when the load was refused, so that the source's own handling of a damaged
        // entry runs too; its result counts only after a successful load.
        const bool sourceOk = Accepted([&] { opened = source->Open(path.c_str()); });
        if (!ok) continue;
        FUZZ_CHECK(loaded == size, "'%s' loads %u bytes of %u", path.c_str(), loaded, size);
        FUZZ_CHECK(sourceOk && opened == 1, "'%s' loads but its byte source does not open", path.c_str());
        CheckSource(source.get(), std::string_view(reinterpret_cast<const char*>(data.get()), loaded), path);

        // The raw reads stay inside the buffer they are given.
        char raw[kChunk];
        uint32_t n = 0;
        archive->ReadEntry(path.c_str(), raw, sizeof raw, &n);
        FUZZ_CHECK(n <= sizeof raw, "ReadEntry of '%s' reports %u bytes for a buffer of %zu", path.c_str(), n,
                   sizeof raw);
        if (archive->SelectEntry(path.c_str())) {
            archive->SeekSectors(1, 0);
            archive->SeekSectors(-2, 1);
            archive->EndEntry();
        }
    }
}

}  // namespace fuzz
