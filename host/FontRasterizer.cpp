/*
 * Holds the process-wide rasteriser pointer and a count that rises with each SetFontRasterizer
 * call, even one that clears or restores it.
 */
#include "host/FontRasterizer.h"

namespace host {
namespace {

FontRasterizer* installed = nullptr;
uint32_t generation = 0;

}  // namespace

FontRasterizer* GetFontRasterizer() {
    return installed;
}
FontRasterizer* SetFontRasterizer(FontRasterizer* rasterizer) {
    FontRasterizer* previous = installed;
    installed = rasterizer;
    ++generation;
    return previous;
}
uint32_t FontRasterizerGeneration() {
    return generation;
}

}  // namespace host
