/*
 * Cuts a path into directory, name and extension, puts non-null arguments in place of those parts,
 * and joins the result again. Both the cutting and the separator test walk by CP932 characters,
 * because the second byte of a two-byte character can be 0x5C. The buffer overload builds the
 * string first and copies it when it fits.
 */
#include "foundation/ComposePath.h"

#include <cstring>
#include <string_view>

#include "foundation/Cp932.h"

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

struct PathParts {
    std::string directory, name, extension;
};

// "a.b/c.tar.gz" gives "a.b/", "c.tar" and ".gz": the separator stays with the directory and the
// dot with the extension.
PathParts Split(std::string_view path) {
    // Positions of the last separator and of the last dot after it.
    size_t afterSeparator = 0;
    size_t dot = std::string_view::npos;
    for (size_t i = 0; i < path.size();) {
        size_t n = cp932::CharLength(path, i);
        if (n == 1 && IsSeparator(path[i])) {
            afterSeparator = i + 1;
            // A dot in a directory name must not start the extension, so a separator forgets it.
            dot = std::string_view::npos;
        } else if (n == 1 && path[i] == '.') {
            dot = i;
        }
        i += n;
    }
    PathParts parts;
    parts.directory = path.substr(0, afterSeparator);
    std::string_view file = path.substr(afterSeparator);
    if (dot == std::string_view::npos) {
        parts.name = file;
    } else {
        parts.name = path.substr(afterSeparator, dot - afterSeparator);
        parts.extension = path.substr(dot);
    }
    return parts;
}

bool EndsWithSeparator(std::string_view dir) {
    if (dir.empty()) return false;
    // The last byte is a separator only when it is not the second byte of a character.
    size_t i = 0, last = 0;
    while (i < dir.size()) {
        last = i;
        i += cp932::CharLength(dir, i);
    }
    return i - last == 1 && IsSeparator(dir[last]);
}

}  // namespace

std::string ComposePath(const char* path, const char* /*drive*/, const char* directory, const char* name,
                        const char* extension) {
    PathParts parts = Split(path ? path : "");
    if (directory) parts.directory = directory;
    if (name) parts.name = name;
    if (extension) parts.extension = extension;

    std::string out = parts.directory;
    // An empty directory gets no separator; otherwise a relative name would turn into one at the
    // root.
    if (!out.empty() && !EndsWithSeparator(out)) out += '/';
    out += parts.name;
    if (!parts.extension.empty()) {
        if (parts.extension[0] != '.') out += '.';
        out += parts.extension;
    }
    return out;
}

bool ComposePath(char* destination, size_t size, const char* path, const char* drive, const char* directory,
                 const char* name, const char* extension) {
    if (!destination || size == 0) return false;
    std::string out = ComposePath(path, drive, directory, name, extension);
    // The terminating zero needs a byte too: a buffer of 8 takes at most 7 bytes of path.
    if (out.size() >= size) {
        destination[0] = '\0';
        return false;
    }
    std::memcpy(destination, out.c_str(), out.size() + 1);
    return true;
}
