#pragma once
#include <cstddef>

class Archive;

// 1 when the data source holds an entry of that name, else 0 (also for no
// source). A name with a slash or a backslash is copied to nameOut (when
// given) in any case, any other name only when the entry exists. The copy
// is cut at a character boundary to fit nameOutSize bytes.
int LocateResource(Archive* source, const char* name, char* nameOut = nullptr, size_t nameOutSize = 0);
