#pragma once
#include "host/DialogDescription.h"
#include "host/HostRect.h"

namespace host {

class FontFace;

// Dialog units are fractions of the dialog font's base units: a horizontal
// unit is a quarter of the base width, a vertical unit an eighth of the base
// height. The game's dialogs use "ＭＳ Ｐゴシック" at 9 points.
struct DialogBaseUnits {
    int x = 0;  // pixels per 4 horizontal dialog units
    int y = 0;  // pixels per 8 vertical dialog units
};

// The dialog font: its face (CP932) and its pixel height at the 96 dots per
// inch of the logical screen (9 pt = 12 px).
extern const char* const kDialogFontFace;
constexpr int kDialogFontPoints = 9;
constexpr int kLogicalDpi = 96;
constexpr int kPointsPerInch = 72;
int DialogFontPixelHeight();

// The base units the system takes for a dialog font, measured the way it
// measures them: the base width is the average advance of the 52 letters
// A-Z and a-z, rounded ((sum / 26 + 1) / 2), the base height the font's
// cell height (ascent + descent).
DialogBaseUnits BaseUnitsOfFace(FontFace& face);

// The base units of the dialog font through the installed rasteriser; the
// figures of the fallback when no rasteriser or face is there.
DialogBaseUnits DialogFontBaseUnits();
// What IPA P Gothic, the face the dialog font maps to, measures at 12 px.
constexpr DialogBaseUnits kFallbackBaseUnits{7, 12};

// a * b / c rounded half away from zero, as the system rounds unit conversions.
int MulDiv(int a, int b, int c);

// A rectangle in dialog units in pixels of the dialog's client area; the
// position and the size are each converted, as a dialog template is.
HostRect DialogRectToPixels(const DialogRect& r, DialogBaseUnits units);
// The client size of a dialog in pixels.
void DialogSizeToPixels(const DialogDescription& d, DialogBaseUnits units, int& width, int& height);

}  // namespace host
