#pragma once
#include <string>

namespace host {

// The directory of the running executable, with a trailing '/'. Tests and
// the replay tool set another (absolute) one to run the program as if it were
// installed there; an empty string restores the real one.
const std::string& ProgramDirectory();
void SetProgramDirectory(const std::string& dir);

}  // namespace host
