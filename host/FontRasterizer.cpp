#include "host/FontRasterizer.h"

namespace host {
namespace {

FontRasterizer* installed = nullptr;
uint32_t generation = 0;

}  // namespace

FontRasterizer* GetFontRasterizer() {
    return installed;
}
void SetFontRasterizer(FontRasterizer* rasterizer) {
    installed = rasterizer;
    ++generation;
}
uint32_t FontRasterizerGeneration() {
    return generation;
}

}  // namespace host
