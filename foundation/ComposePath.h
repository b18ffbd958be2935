#pragma once
#include <cstddef>
#include <string>

// Splits path into drive, directory, name and extension, replaces each part
// for which a non-null argument is given, and joins them: a directory gets a
// trailing separator when it has none, an extension its dot. The directory is
// everything up to the last '/' or '\' (two-byte characters are stepped over
// whole); the extension starts at the last dot of the final component. There
// are no drives on this platform: the drive part is always empty and a drive
// argument is ignored.
std::string ComposePath(const char* path, const char* drive, const char* directory, const char* name,
                        const char* extension);

// The same into a buffer of size bytes. A path that does not fit is not cut
// (a shortened path would name another file): the buffer gets an empty text
// and the result is false.
bool ComposePath(char* destination, size_t size, const char* path, const char* drive, const char* directory,
                 const char* name, const char* extension);
