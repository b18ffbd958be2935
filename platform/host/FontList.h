#pragma once
#include <string>
#include <vector>

namespace host {

// The installed outline fonts with Japanese glyphs and fixed-pitch (or
// dual-width) spacing, by family name (the Japanese name where the font has
// one), in CP932, sorted and without repeats. Vertical faces ('@') are left out.
std::vector<std::string> ListFixedPitchJapaneseFonts();

}  // namespace host
