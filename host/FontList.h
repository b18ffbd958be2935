#pragma once
#include <string>
#include <vector>

namespace host {

// The fonts the settings offer: the catalogue of the installed rasteriser
// (CP932 names of fixed-pitch Japanese faces, at most 31 bytes each, without
// repeats). Empty while no rasteriser is installed.
std::vector<std::string> ListFixedPitchJapaneseFonts();

}  // namespace host
