#include "host/FontList.h"

#include "host/FontRasterizer.h"

namespace host {

std::vector<std::string> ListFixedPitchJapaneseFonts() {
    // One catalogue for the whole program: the faces offered are the faces
    // the text drawing can open.
    FontRasterizer* fonts = GetFontRasterizer();
    return fonts ? fonts->Catalogue() : std::vector<std::string>{};
}

}  // namespace host
