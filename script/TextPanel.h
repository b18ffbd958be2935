#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "draw/raster/Geometry.h"
#include "draw/text/TextLayer.h"
#include "foundation/HoverTracker.h"
#include "foundation/Rect.h"
#include "scene/SceneNode.h"

class PictureObject;
class SceneParent;

// The panel of the question box, the notice and the selection menu: a
// backdrop cut from SystemPicture at x 108, drawn at half opacity through its
// alpha, and a 720-wide text layer at x 40, 4 pixels below the backdrop's
// top, in "ＭＳ 明朝" 32 without line spacing. A line is 16 pixels a byte
// and 32 high; options are redrawn white, or red under the pointer.
constexpr int32_t kPanelX = 108;
constexpr int32_t kPanelTextX = 40;
constexpr int32_t kPanelTextInset = 4;
constexpr int32_t kPanelTextWidth = 720;
constexpr int32_t kPanelByteWidth = 16;
constexpr int32_t kPanelLineHeight = 32;
constexpr int32_t kPanelFontSize = 32;
constexpr int32_t kPanelOpacity = 128;
constexpr uint32_t kPanelTextColor = 0xFFFFFFFF;
constexpr uint32_t kPanelPointedColor = 0xFFFF0000;
// The backdrop's left and right in SystemPicture, and its top: the heights
// of one, two and three lines follow from it.
constexpr int32_t kPanelSourceLeft = 72;
constexpr int32_t kPanelSourceRight = 656;
constexpr int32_t kPanelSourceTop = 240;
extern const char* const kPanelFontFace;

// A line of the text layer: where it stands, its width and its text.
struct PanelLine {
    int32_t x;
    int32_t y;
    int32_t width;
    const char* text;
};

// The width of a text as the panel lays it out: 16 pixels a byte.
int32_t PanelTextWidth(const char* text);
// The x at which a line of that width stands centred in the layer; 0 for a
// line wider than the layer, so that its start is never cut off.
int32_t CenteredX(int32_t width);
// The text as a centred line at y.
PanelLine CenteredLine(const char* text, int32_t y);

class TextPanel {
public:
    // The backdrop (a rectangle of SystemPicture) at (kPanelX, y) and a text
    // layer of the given height over it, both added last to parent.
    TextPanel(SceneParent& parent, const RECT& source, int32_t y, int32_t textHeight);
    ~TextPanel();
    TextPanel(const TextPanel&) = delete;
    TextPanel& operator=(const TextPanel&) = delete;

    // Clears the line's area (its width, 32 high) to transparent, draws its
    // text there at once in that colour and has the area repainted.
    void DrawLine(const PanelLine& line, uint32_t color);
    // After a tracker update over the options' hit rectangles: when the
    // option under the pointer changed, the one left is drawn white and the
    // one entered red. Returns the option under the pointer, -1 none.
    int32_t FollowPointer(const HoverTracker& tracker, std::span<const PanelLine> options);

    TextLayer& Text() { return *text_; }

private:
    NodeOwner<PictureObject> backdrop_;
    NodeOwner<TextLayer> text_;
};

// The backdrop of a panel of n lines (1 to 3) of 42 pixels each: 40, 82 or
// 124 high.
RECT PanelSource(int lines);
