#pragma once
#include <string>

namespace host {

// The directory of the running executable, with a trailing '/'.
// Tests may override it; an empty string restores the real one.
const std::string& ProgramDirectory();
void SetProgramDirectory(const std::string& dir);

}  // namespace host
