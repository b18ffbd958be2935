#pragma once
// The player's files lie relative to the working directory: the harnesses of
// the save and system files work in the process's temporary directory.
namespace fuzz {

// Once per process: the working directory becomes TempDir(), with an empty
// "save" directory in it.
void WorkInTempDir();

}  // namespace fuzz
