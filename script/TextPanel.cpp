/*
 * Lays out centred lines of text over a backdrop and recolours them as the pointer moves.
 * CenteredLine turns a text into a PanelLine, which DrawLine paints into the text layer, and
 * FollowPointer calls DrawLine again only for the lines whose state changed. The panel owns both
 * scene nodes, while the texts in the lines stay the caller's and must live as long as the lines
 * are drawn.
 */
#include "script/TextPanel.h"

#include <cstring>

#include "draw/display/PictureObject.h"
#include "main/state/ShellState.h"
#include "scene/SceneParent.h"
#include "script/ScreenObjects.h"

const char* const kPanelFontFace = "ＭＳ 明朝";

namespace {

// Each line of a selection takes 42 pixels of the backdrop; the last one's
// gap is left out.
constexpr int32_t kPanelLinePitch = 42;
constexpr int32_t kPanelLastGap = 2;

}  // namespace

int32_t PanelTextWidth(const char* text) {
    // Counts bytes, not characters: a two-byte character takes 32 pixels, the font's size.
    return static_cast<int32_t>(std::strlen(text)) * kPanelByteWidth;
}

int32_t CenteredX(int32_t width) {
    // A width of 160 gives (720 - 160) / 2 = 280.
    return width < kPanelTextWidth ? (kPanelTextWidth - width) / 2 : 0;
}

PanelLine CenteredLine(const char* text, int32_t y) {
    const int32_t width = PanelTextWidth(text);
    return PanelLine{CenteredX(width), y, width, text};
}

RECT PanelSource(int lines) {
    return RECT{kPanelSourceLeft, kPanelSourceTop, kPanelSourceRight,
                kPanelSourceTop + kPanelLinePitch * lines - kPanelLastGap};
}

TextPanel::TextPanel(SceneParent& parent, const RECT& source, int32_t y, int32_t textHeight) {
    DrawParams look;
    look.flags = DrawOpacity | DrawSourceAlpha;
    look.opacity = kPanelOpacity;
    backdrop_ = AddPicture(parent, SystemPicture, &source, kPanelX, y, &look);
    text_.reset(new TextLayer(kPanelTextWidth, textHeight));
    text_->SetPosition(static_cast<float>(kPanelTextX), static_cast<float>(y + kPanelTextInset));
    text_->SetFont(kPanelFontSize, 0, kPanelFontFace);
    parent.AddChild(text_.get());
}

TextPanel::~TextPanel() {
    // The layer goes before the backdrop, the reverse of the order in which they were added.
    text_.reset();
    backdrop_.reset();
}

void TextPanel::DrawLine(const PanelLine& line, uint32_t color) {
    const RECT area{line.x, line.y, line.x + line.width, line.y + kPanelLineHeight};
    text_->Canvas().FillRect(area.left, area.top, line.width, kPanelLineHeight, 0);
    text_->Sprite().Invalidate(&area);
    text_->SetCursor(line.x, line.y);
    text_->DrawString(nullptr, color, 0, line.text, nullptr, 0);
}

int32_t TextPanel::FollowPointer(const HoverTracker& tracker, std::span<const PanelLine> options) {
    if (tracker.changed) {
        const auto count = static_cast<int32_t>(options.size());
        // Both indexes are checked against the span, so -1 (no option) or a tracker with more
        // rectangles than options draws nothing.
        if (tracker.previous >= 0 && tracker.previous < count) DrawLine(options[tracker.previous], kPanelTextColor);
        if (tracker.current >= 0 && tracker.current < count) DrawLine(options[tracker.current], kPanelPointedColor);
    }
    return tracker.current;
}
