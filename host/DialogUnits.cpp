/*
 * Turns dialog units into pixels: the dialog font's measurements give the base units, and MulDiv
 * scales rectangles and sizes by them.
 */
#include "host/DialogUnits.h"

#include <cstdint>
#include <cstdlib>

#include "host/FontRasterizer.h"

namespace host {

const char* const kDialogFontFace = "ＭＳ Ｐゴシック";

int DialogFontPixelHeight() {
    return MulDiv(kDialogFontPoints, kLogicalDpi, kPointsPerInch);
}

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    int64_t p = static_cast<int64_t>(a) * b;
    int64_t q = p / c, r = p % c;
    // 10 * 7 / 4 is 17 remainder 2, and twice 2 reaches 4, so 18. The sign comes from p and c
    // because q may be 0, as in -1 / 2.
    if (2 * std::llabs(r) >= std::llabs(static_cast<int64_t>(c))) q += (p < 0) != (c < 0) ? -1 : 1;
    return static_cast<int>(q);
}

DialogBaseUnits BaseUnitsOfFace(FontFace& face) {
    int sum = 0;
    for (char32_t ch = U'A'; ch <= U'Z'; ++ch) sum += face.Advance(ch);
    for (char32_t ch = U'a'; ch <= U'z'; ++ch) sum += face.Advance(ch);
    return {(sum / 26 + 1) / 2, face.Ascent() + face.Descent()};
}

DialogBaseUnits DialogFontBaseUnits() {
    FontRasterizer* r = GetFontRasterizer();
    std::unique_ptr<FontFace> face = r ? r->Open(kDialogFontFace, DialogFontPixelHeight()) : nullptr;
    if (!face) return kFallbackBaseUnits;
    DialogBaseUnits u = BaseUnitsOfFace(*face);
    // A zero base unit would shrink every control to nothing.
    return u.x > 0 && u.y > 0 ? u : kFallbackBaseUnits;
}

HostRect DialogRectToPixels(const DialogRect& r, DialogBaseUnits units) {
    int left = MulDiv(r.x, units.x, 4);
    int top = MulDiv(r.y, units.y, 8);
    // Edges can differ from converting the sum: with x and width 3 and base 7, right is 5 + 5 =
    // 10, while 6 units give 11.
    return {left, top, left + MulDiv(r.width, units.x, 4), top + MulDiv(r.height, units.y, 8)};
}

void DialogSizeToPixels(const DialogDescription& d, DialogBaseUnits units, int& width, int& height) {
    width = MulDiv(d.width, units.x, 4);
    height = MulDiv(d.height, units.y, 8);
}

}  // namespace host
