#pragma once
// The archive harnesses' common part: the entry paths an index holds, and
// every entry read through both ways the program reads one.
#include <cstdint>
#include <string>
#include <vector>

class Archive;

namespace fuzz {

// The paths of every file record of an index of count records, whose names
// are the first nameSize bytes of records nameSize + 12 bytes long. With
// directories the walk starts at the root (entry 0) and takes each directory
// once, however often it is listed; otherwise every record is a file.
std::vector<std::string> IndexFilePaths(const void* index, int32_t count, int nameSize, bool directories);

// Loads each path whole (an ExceptionHandle is a refusal) and opens it as an
// entry byte source, which must then give the same bytes from wherever it is
// moved to. No more than a fixed budget of bytes is loaded per input, so that
// an index listing one large entry many times stays quick.
void ReadEveryEntry(Archive* archive, const std::vector<std::string>& paths);

}  // namespace fuzz
