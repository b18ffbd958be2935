#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace saf {

// A name or tree that cannot be packed, or a file that cannot be written.
class PackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One zlib stream of the data, as entries are packed. Throws PackError when
// zlib cannot make it.
std::string Deflate(const std::string& data);

enum class Compression {
    Auto,   // zlib when that makes the entry smaller, else stored
    Store,  // stored as is
    Zlib,   // always one zlib stream (an empty file is stored)
};

// Builds a .saf archive (version 0x0501, scrambled index, data in 2048-byte
// sectors) from files given by CP932 path. Directories are laid out so that
// each one's children are consecutive in the index, entry 0 being the root.
class SafWriter {
public:
    SafWriter();
    ~SafWriter();

    // path: CP932 names separated by "/"; each name 1-20 bytes, not starting
    // with a byte of 0x80 or above (bit 7 of the first byte marks a
    // directory), not ending with a blank, unique in its directory regardless
    // of ASCII case. Throws PackError otherwise.
    void AddFile(std::string_view path, std::string data, Compression compression = Compression::Auto);
    // An (empty) directory; directories of added files come by themselves.
    void AddDirectory(std::string_view path);

    // The archive's bytes.
    std::string Build() const;
    // Build, written to a temporary file beside path and renamed over it.
    void WriteFile(const std::string& path) const;

    // Checks one name as AddFile does; returns the reason it is refused, or
    // an empty string.
    static std::string CheckName(std::string_view name);

private:
    struct Node;
    Node& Walk(std::string_view path, bool lastIsDirectory);
    std::unique_ptr<Node> root_;
};

}  // namespace saf
