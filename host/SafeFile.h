#pragma once
#include <cstddef>
#include <string>

namespace host {

// Replaces the file at path whole: the bytes go to a temporary file in the
// same directory, which is flushed to disk and then renamed over the old one.
// A crash or a full disk leaves the old file as it was. Returns false (and the
// reason in error, when given) on any failure; the temporary file is removed.
bool WriteFileWhole(const std::string& path, const void* data, size_t size, std::string* error = nullptr);

// Reads a whole file; false when it cannot be opened or read.
bool ReadFileWhole(const std::string& path, std::string& out);

}  // namespace host
