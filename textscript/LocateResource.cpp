/*
 * Looks a name up in the archive and copies it out when found or when it holds a path separator,
 * so nameOut can be filled although the result is 0.
 */
#include "textscript/LocateResource.h"

#include <cstring>

#include "foundation/Archive.h"
#include "foundation/Cp932.h"

int LocateResource(Archive* source, const char* name, char* nameOut, size_t nameOutSize) {
    if (!name) return 0;
    int found = source && ArchiveHasEntry(source, name) ? 1 : 0;
    bool hasPath = std::strchr(name, '/') || std::strchr(name, '\\');
    if (nameOut && nameOutSize > 0 && (found || hasPath)) cp932::CopyBounded(nameOut, nameOutSize, name);
    return found;
}
