/*
 * Opens a font's two rasteriser faces on demand and keeps them until the description is marked as
 * changed. Whoever edits the description sets changed; the next Handle then drops both faces,
 * which ends earlier pointers to them, and opens the one asked for.
 */
#include "draw/fonts/TextFont.h"

#include <cstdlib>

#include "foundation/Cp932.h"

namespace {
constexpr int32_t kDefaultEm = 12;
constexpr uint8_t kDefaultCharSet = 1;
}  // namespace

TextFont::TextFont(const char* faceName, int32_t height) {
    description.height = height;
    description.charSet = kDefaultCharSet;
    // Cut at a character boundary so a long name never ends in half a character.
    cp932::CopyBounded(description.faceName, sizeof(description.faceName), faceName ? faceName : "");
}

TextFont::~TextFont() {
    DeleteHandles();
}

int TextFont::DeleteHandles() {
    int result = 0;
    if (normal) {
        normal.reset();
        result = 1;
    }
    if (large) {
        large.reset();
        result = 1;
    }
    return result;
}

int32_t TextFont::EmOf(int32_t height) {
    if (height == 0) return kDefaultEm;
    // Only the size counts here: -16 and 16 both give an em of 16.
    return std::abs(height);
}

host::FontFace* TextFont::Handle(int wantLarge) {
    if (changed) {
        DeleteHandles();
        changed = 0;
    }
    std::unique_ptr<host::FontFace>& slot = wantLarge ? large : normal;
    if (slot) return slot.get();
    host::FontRasterizer* rasterizer = host::GetFontRasterizer();
    if (!rasterizer) return nullptr;
    int32_t em = EmOf(description.height);
    // An em of 12 opens at 48, so each output pixel has 4 x 4 sub-pixels.
    if (wantLarge) em *= 4;
    slot = rasterizer->Open(description.faceName, em);
    return slot.get();
}
