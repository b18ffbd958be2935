// Reads every entry of a generated 64 MiB archive (half stored, half zlib)
// through LoadArchiveEntry and through byte sources in 64 KiB reads, beside
// zlib's own uncompress and memcpy over the same data.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Archive.h"
#include "foundation/ByteSource.h"
#include "tools/saf/SafWriter.h"

namespace {

// Each benchmark draws on one lazily built fixture: a temporary archive on disk, plus the same
// contents kept in memory as plain strings and as zlib streams. The loaders go through the open
// archive, while the memcpy and zlib baselines use the in-memory copies and so touch no archive
// code. Fixture() is called before each timing loop, so building the data is not measured. Rates
// count unpacked bytes in every case, which lets stored, compressed and baseline figures be
// compared directly.
constexpr size_t kEntrySize = 1 << 20;
constexpr int kEntriesPerKind = 32;  // 32 MiB stored + 32 MiB compressed
constexpr size_t kReadSize = 64 << 10;

// The names and data vectors run in parallel: index i in each refers to the same entry. The
// archive handle stays open for the life of the object and is shared by the benchmarks that load
// from it.
struct Data {
    std::string path;
    std::vector<std::string> storedNames, zlibNames;
    std::vector<std::string> storedData, zlibData, zlibPacked;
    Archive* archive = nullptr;

    Data() {
        // This must be a writable array because mkstemp replaces the XXXXXX in place. Only the
        // resulting name is used, so the descriptor is closed at once and the empty file keeps the
        // name reserved until the archive is written there.
        char tmpl[] = "/tmp/orvella-bench-XXXXXX";
        int fd = mkstemp(tmpl);
        if (fd < 0) std::abort();
        close(fd);
        path = tmpl;
        saf::SafWriter writer;
        // The seed is fixed and the sequence runs on through all entries, so each run of the
        // program gets the same data while the entries differ from one another.
        uint32_t x = 12345;
        static const char* const kWords[] = {"the ", "quick ", "fox ",  "message ", "window ", "script ",
                                             "\r\n", "voice ", "page ", "選択 ",    "背景 "};
        for (int i = 0; i < kEntriesPerKind; ++i) {
            std::string noise(kEntrySize, '\0');
            // Taking the top byte of each step gives noise that zlib could hardly shrink, which
            // suits the stored half.
            for (char& c : noise) {
                x = x * 1103515245u + 12345u;
                c = static_cast<char>(x >> 24);
            }
            std::string text;
            while (text.size() < kEntrySize) {
                x = x * 1103515245u + 12345u;
                text += kWords[(x >> 16) % (sizeof kWords / sizeof kWords[0])];
            }
            // The last word usually overshoots the size. Cutting here keeps every entry at exactly
            // kEntrySize, which the buffers and byte counts below assume, even if it splits a
            // multi-byte character.
            text.resize(kEntrySize);
            storedNames.push_back("bgm/s" + std::to_string(i) + ".ogg");
            zlibNames.push_back("script/z" + std::to_string(i) + ".txt");
            writer.AddFile(storedNames.back(), noise, saf::Compression::Store);
            writer.AddFile(zlibNames.back(), text, saf::Compression::Zlib);
            // compressBound gives the worst-case output size. compress2 then overwrites size with
            // the real length, and the resize below trims the string so that packed.size() is the
            // exact stream length for uncompress.
            uLongf size = compressBound(kEntrySize);
            std::string packed(size, '\0');
            compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                      kEntrySize, Z_DEFAULT_COMPRESSION);
            packed.resize(size);
            storedData.push_back(std::move(noise));
            zlibData.push_back(std::move(text));
            zlibPacked.push_back(std::move(packed));
        }
        // The archive can only be opened after this call, since OpenArchive5 reads the same path.
        writer.WriteFile(path);
        archive = OpenArchive5(path.c_str());
    }
    ~Data() {
        CloseArchive(archive);
        std::remove(path.c_str());
    }
};

// Built on the first call and destroyed at program exit, which closes the archive and deletes the
// temporary file.
Data& Fixture() {
    static Data data;
    return data;
}

// One buffer serves all entries, so no allocation of the benchmark's own is timed. An iteration
// covers 32 entries of 1 MiB, or 33,554,432 bytes.
void LoadEntries(benchmark::State& state, const std::vector<std::string>& names) {
    Data& d = Fixture();
    std::vector<char> buffer(kEntrySize);
    for (auto _ : state) {
        for (const std::string& name : names) {
            LoadArchiveEntry(d.archive, name.c_str(), buffer.data(), buffer.size(), nullptr);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(names.size() * kEntrySize));
}

void ByteSourceEntries(benchmark::State& state, const std::vector<std::string>& names) {
    Data& d = Fixture();
    std::vector<char> buffer(kReadSize);
    // One source is reopened for each name, so the loop times Open and Read but not the creation
    // or release of the source. With full reads, a 1 MiB entry takes 16 of 64 KiB, and a last call
    // returning zero or less ends the inner loop.
    ByteSource* source = NewEntryByteSource(d.archive);
    for (auto _ : state) {
        for (const std::string& name : names) {
            source->Open(name.c_str());
            while (source->Read(buffer.data(), kReadSize) > 0) benchmark::DoNotOptimize(buffer.data());
        }
    }
    source->Release();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(names.size() * kEntrySize));
}

void BM_LoadArchiveEntry_Stored(benchmark::State& state) {
    LoadEntries(state, Fixture().storedNames);
}
void BM_LoadArchiveEntry_Zlib(benchmark::State& state) {
    LoadEntries(state, Fixture().zlibNames);
}
void BM_ByteSource64K_Stored(benchmark::State& state) {
    ByteSourceEntries(state, Fixture().storedNames);
}
void BM_ByteSource64K_Zlib(benchmark::State& state) {
    ByteSourceEntries(state, Fixture().zlibNames);
}

void BM_LoadArchiveEntry_StoredAllocating(benchmark::State& state) {
    Data& d = Fixture();
    for (auto _ : state) {
        for (const std::string& name : d.storedNames) {
            // The buffer lives for one pass of the inner loop, so obtaining and giving up its
            // memory are part of the time, unlike in LoadEntries.
            ArchiveBuffer b = LoadArchiveEntry(d.archive, name.c_str());
            benchmark::DoNotOptimize(b.get());
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(d.storedNames.size() * kEntrySize));
}

void BM_ZlibUncompress(benchmark::State& state) {
    Data& d = Fixture();
    std::vector<char> buffer(kEntrySize);
    for (auto _ : state) {
        for (const std::string& packed : d.zlibPacked) {
            // uncompress takes the capacity in size and overwrites it with the length produced, so
            // it has to be set again for each stream.
            uLongf size = kEntrySize;
            uncompress(reinterpret_cast<Bytef*>(buffer.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                       packed.size());
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(d.zlibPacked.size() * kEntrySize));
}

void BM_Memcpy(benchmark::State& state) {
    Data& d = Fixture();
    std::vector<char> buffer(kEntrySize);
    for (auto _ : state) {
        for (const std::string& data : d.storedData) {
            std::memcpy(buffer.data(), data.data(), kEntrySize);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(d.storedData.size() * kEntrySize));
}

}  // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadArchiveEntry_Stored)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadArchiveEntry_StoredAllocating)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByteSource64K_Stored)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadArchiveEntry_Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByteSource64K_Zlib)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
