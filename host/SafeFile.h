#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace host {

// Replaces the file at path whole: the bytes go to a temporary file in the
// same directory, which is flushed to disk and then renamed over the old one.
// A crash or a full disk leaves the old file as it was. Returns false (and the
// reason in error, when given) on any failure; the temporary file is removed.
bool WriteFileWhole(const std::string& path, const void* data, size_t size, std::string* error = nullptr);

// Reads a whole file; false when it cannot be opened or read.
bool ReadFileWhole(const std::string& path, std::string& out);

// Gives a file a new name that no file has yet: false, and nothing moved,
// when one has it or the rename fails.
bool RenameNoReplace(const std::string& from, const std::string& to, std::string* error = nullptr);

// Removes a file; false when it cannot be removed.
bool RemoveFile(const std::string& path, std::string* error = nullptr);

// The steps the functions above take on the disk. Tests that must show what
// a failure at each of them leaves behind install a hook, which is asked
// before every step: true makes that step fail as an I/O error would. Null:
// every step goes to the system.
enum class FileStep { Create, Write, Flush, Close, Rename, Remove };
using FileFaultHook = std::function<bool(FileStep)>;
void SetFileFaultHook(FileFaultHook hook);

}  // namespace host
