/*
 * Defines the run's shared data sources, null until they are opened.
 */
#include "main/state/DataSources.h"

Archive* SystemSource = nullptr;
Archive* ScriptSource = nullptr;
Archive* SoundSource = nullptr;
std::string DataRoot;
