/*
 * Collects files and directories in a tree in memory and turns that tree into the bytes of one
 * archive. AddFile and AddDirectory both go through Walk, which checks each name of the path and
 * makes the nodes that are still absent. Build only reads the tree: it numbers the entries, gives
 * each file its sectors, then writes header, index and data. WriteFile puts Build's result on
 * disk. The order in which paths are added does not affect the layout, since children are kept
 * sorted by key.
 */
#include "tools/saf/SafWriter.h"

#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <deque>

#include "foundation/Archive.h"
#include "foundation/Archive5.h"
#include "foundation/Cp932.h"
#include "foundation/LittleEndian.h"
#include "host/TextConvert.h"

namespace saf {

// A parent owns its children through the map. The name keeps its given spelling and is what goes
// into the index, while the map key serves lookup and order. data and compression matter only for
// a file, children only for a directory.
struct SafWriter::Node {
    std::string name;
    bool directory = false;
    std::string data;
    Compression compression = Compression::Auto;
    // Keyed by the upper-cased name: lookups ignore ASCII case, so two
    // names that differ only in case could not both be found.
    std::map<std::string, std::unique_ptr<Node>> children;
};

namespace {

// The parts are views into path and live no longer than its bytes. Empty parts are kept: "a//b"
// gives "a", "" and "b", so that CheckName can refuse the empty one.
std::vector<std::string_view> SplitSlash(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i < path.size();) {
        size_t n = cp932::CharLength(path, i);
        if (n == 1 && path[i] == '/') {
            parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
        i += n;
    }
    parts.push_back(path.substr(start));
    return parts;
}

std::string Shown(std::string_view cp932Text) {
    return host::Utf8FromCp932(cp932Text);
}

}  // namespace

std::string Deflate(const std::string& data) {
    // compressBound gives the largest size the result can have, so one call is enough. size goes
    // in as the room available and comes back as the length used, hence the resize.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw PackError("zlib could not compress an entry");
    out.resize(size);
    return out;
}

SafWriter::SafWriter() : root_(std::make_unique<Node>()) {
    // The root never passes CheckName and keeps its empty name. Build needs it marked as a
    // directory, because it becomes index entry 0.
    root_->directory = true;
}
SafWriter::~SafWriter() = default;

std::string SafWriter::CheckName(std::string_view name) {
    if (name.empty()) return "an empty name";
    if (name.size() > static_cast<size_t>(ArchiveEntry32::kNameSize)) return "a name longer than 20 bytes";
    if (static_cast<unsigned char>(name[0]) & kArchiveDirectoryBit)
        return "a name whose first byte is 0x80 or above (a two-byte or half-width kana character), which would "
               "read as a directory";
    // Build pads names with blanks up to the field's size, so a blank at the end could not be told
    // from the padding.
    if (name.back() == ' ') return "a name ending with a blank";
    if (name == "." || name == "..") return "a name that means a directory of the path";
    // Stepping by whole characters matters here: the second byte of a two-byte character may be
    // 0x5C, the code of a backslash, as in 0x83 0x5C.
    for (size_t i = 0; i < name.size();) {
        size_t n = cp932::CharLength(name, i);
        if (n == 1 && name[i] == '\\') return "a name containing a backslash";
        i += n;
    }
    return {};
}

// Follows path from the root and returns the node of its last name. Names before the last are
// always directories. If a later name is refused, the directories already made for the earlier
// ones stay in the tree.
SafWriter::Node& SafWriter::Walk(std::string_view path, bool lastIsDirectory) {
    Node* node = root_.get();
    std::vector<std::string_view> parts = SplitSlash(path);
    for (size_t k = 0; k < parts.size(); ++k) {
        const bool last = k + 1 == parts.size();
        const bool directory = !last || lastIsDirectory;
        std::string_view part = parts[k];
        std::string why = CheckName(part);
        if (!why.empty()) throw PackError("cannot pack '" + Shown(path) + "': " + why);
        std::string key = cp932::ToUpper(part);
        // A directory may be met again, but only with the same spelling. After "Data/a", the path
        // "data/b" is refused for its spelling, a file "Data" for its kind, and a second "Data/a"
        // because a file can be added only once.
        auto it = node->children.find(key);
        if (it == node->children.end()) {
            auto child = std::make_unique<Node>();
            child->name.assign(part);
            child->directory = directory;
            it = node->children.emplace(key, std::move(child)).first;
        } else if (it->second->name != part || it->second->directory != directory || (last && !directory)) {
            throw PackError("cannot pack '" + Shown(path) + "': it collides with '" + Shown(it->second->name) +
                            "' (names are found regardless of case)");
        }
        node = it->second.get();
    }
    return *node;
}

void SafWriter::AddFile(std::string_view path, std::string data, Compression compression) {
    Node& node = Walk(path, false);
    node.data = std::move(data);
    node.compression = compression;
}

void SafWriter::AddDirectory(std::string_view path) {
    Walk(path, true);
}

std::string SafWriter::Build() const {
    // The fields depend on the kind of entry. For a directory, first is the index of its first
    // child and unpacked the number of children. For a file, first is its first sector and
    // unpacked its full size if compressed, or 0 if stored as is.
    struct Record {
        const Node* node;
        uint32_t first = 0, stored = 0, unpacked = 0;
        std::string payload;
    };
    std::vector<Record> records;
    records.push_back(Record{root_.get(), 0, 0, 0, {}});
    // Breadth first: each directory's children get one block at the end.
    std::deque<size_t> pending{0};
    while (!pending.empty()) {
        size_t dir = pending.front();
        pending.pop_front();
        const Node* node = records[dir].node;
        // The children are appended right after this, so the block starts at the present end. A
        // root with file A and directory B, which holds C, gives the order root, A, B, C: the root
        // has first 1 and count 2, B has first 3 and count 1. pending holds indexes, since records
        // may move in memory as it grows.
        records[dir].first = static_cast<uint32_t>(records.size());
        records[dir].unpacked = static_cast<uint32_t>(node->children.size());
        for (const auto& [key, child] : node->children) {
            if (child->directory) pending.push_back(records.size());
            records.push_back(Record{child.get(), 0, 0, 0, {}});
        }
    }
    // The header has only 16 bits for the count, which includes the root.
    if (records.size() > 0xFFFF) throw PackError("too many entries for one archive (at most 65535)");

    // Four header bytes come before the index. Data starts at the next whole sector: an index
    // ending at byte 2049 gives (2049 + 2047) / 2048 = 2.
    const size_t indexEnd = 4 + records.size() * sizeof(ArchiveEntry32);
    uint64_t sector = (indexEnd + kArchiveSectorSize - 1) / kArchiveSectorSize;
    for (Record& r : records) {
        if (r.node->directory) continue;
        const std::string& data = r.node->data;
        bool compressed = false;
        if (!data.empty() && r.node->compression != Compression::Store) {
            r.payload = Deflate(data);
            // With Auto, a stream that is not smaller than the data is dropped and the data is
            // stored.
            compressed = r.node->compression == Compression::Zlib || r.payload.size() < data.size();
        }
        if (!compressed) r.payload = data;
        if (r.payload.size() > UINT32_MAX || sector > UINT32_MAX)
            throw PackError("the archive would pass the 4 GiB that its records can address");
        r.first = static_cast<uint32_t>(sector);
        r.stored = static_cast<uint32_t>(r.payload.size());
        r.unpacked = compressed ? static_cast<uint32_t>(data.size()) : 0;
        // Sizes are rounded up to whole sectors. An empty file takes none, so the file after it
        // gets the same first sector.
        sector += (r.payload.size() + kArchiveSectorSize - 1) / kArchiveSectorSize;
    }

    // sector is now one past the last one used. The zero fill supplies the padding after each
    // file's data.
    std::string out(static_cast<size_t>(sector) * kArchiveSectorSize, '\0');
    if (out.size() < indexEnd) out.resize(indexEnd);
    WriteLe16(out.data(), kArchive5Version);
    WriteLe16(out.data() + 2, static_cast<uint16_t>(records.size()));
    std::vector<ArchiveEntry32> index(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        ArchiveEntry32& e = index[i];
        std::memset(e.Name, ' ', sizeof e.Name);
        std::memcpy(e.Name, r.node->name.data(), r.node->name.size());
        // The bit goes on top of the first character, which is why CheckName refuses names that
        // already have it set.
        if (r.node->directory)
            e.Name[0] = static_cast<char>(static_cast<unsigned char>(e.Name[0]) | kArchiveDirectoryBit);
        e.FirstSector = r.first;
        e.StoredSize = r.node->directory ? 0 : r.stored;
        e.UnpackedSize = r.unpacked;
        if (!r.node->directory && !r.payload.empty())
            std::memcpy(out.data() + static_cast<size_t>(r.first) * kArchiveSectorSize, r.payload.data(),
                        r.payload.size());
    }
    // Scrambling works on the finished index, so it must follow the loop that fills in the
    // records. The header and the file data stay unscrambled.
    ScrambleIndex(index.data(), index.size() * sizeof(ArchiveEntry32), sizeof(ArchiveEntry32), kIndexScrambleStart32);
    std::memcpy(out.data() + 4, index.data(), index.size() * sizeof(ArchiveEntry32));
    return out;
}

void SafWriter::WriteFile(const std::string& path) const {
    // Building comes first, so a PackError from it leaves the disk untouched.
    const std::string bytes = Build();
    const std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) throw PackError("cannot write '" + temp + "'");
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Each call stands before "&& ok" so that it runs even after an earlier failure; fclose in
    // particular must always run. The data is flushed and synced before the rename, so path does
    // not come to name a file whose bytes have not reached the disk. On failure the file already
    // at path stays as it was.
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw PackError("cannot write '" + path + "'");
    }
}

}  // namespace saf
