#pragma once
#include <string>

class Archive;

// The three data sources of the run and the prefix they were found under
// ("./" or "../data/"); null before RunGame opens them and after it closes them.
extern Archive* SystemSource;
extern Archive* ScriptSource;
extern Archive* SoundSource;
extern std::string DataRoot;
