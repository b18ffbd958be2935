/*
 * Flattens the message list into text rows and voice marks, then runs a modal frame loop over them
 * until the reader closes it or a ScriptException arrives. Scrolling changes the first visible row
 * and raises a redraw flag, and the next frame repaints both canvases from the layout. Marks keep
 * unscrolled pixel coordinates and are shifted by the first visible row when they are drawn or
 * clicked. Rows and voice names are borrowed pointers, so the message strings must outlive the
 * screen.
 */
#include "script/HistoryViewer.h"

#include <algorithm>
#include <optional>

#include "draw/display/CanvasObject.h"
#include "draw/display/PictureObject.h"
#include "draw/display/RootWindowObject.h"
#include "draw/fonts/TextFont.h"
#include "draw/surface/DibSurface.h"
#include "draw/text/TextStyle.h"
#include "foundation/Cp932.h"
#include "foundation/FrameStep.h"
#include "foundation/InputState.h"
#include "foundation/ScriptException.h"
#include "main/state/ShellState.h"
#include "script/GameCommandSeams.h"
#include "script/GameScreen.h"
#include "script/HistoryList.h"
#include "script/ScreenObjects.h"
#include "script/SoundsByName.h"

namespace {

constexpr int32_t kRowHeight = 24;
constexpr int32_t kVisibleRows = 25;
constexpr int32_t kBackdropOpacity = 192;

// The text canvas, right of the marks.
constexpr int32_t kTextX = 124;
constexpr int32_t kTextWidth = 552;
constexpr int32_t kFontHeight = -24;
const char* const kFontFace = "ＭＳ 明朝";
constexpr int32_t kFullWidthAdvance = 24;

// A mark stands 24 pixels in from the left and covers two rows.
constexpr int32_t kMarkLeft = 24;
constexpr int32_t kMarkRight = 72;
constexpr int32_t kMarkRows = 2;

// The scroll bar and its parts in SystemPicture, and where they go.
constexpr RECT kBarSource{0, 240, 32, 808};
constexpr int32_t kBarX = 688;
constexpr int32_t kBarY = 16;
constexpr RECT kThumbSource{32, 240, 56, 272};
constexpr int32_t kThumbX = 692;
constexpr int32_t kThumbWidth = 24;
constexpr int32_t kThumbHeight = 32;
constexpr RECT kMarkSource{40, 376, 88, 424};
constexpr RECT kUpArrow{688, 16, 720, 36};
constexpr RECT kDownArrow{688, 564, 720, 584};
// The thumb runs from y 36 to 532: 496 pixels for the rows above the last page.
constexpr int32_t kThumbTop = 36;
// The thumb's top edge on the last page: 532 + 32 = 564, where the down arrow begins.
constexpr int32_t kThumbBottom = 532;
constexpr int32_t kThumbTravel = kThumbBottom - kThumbTop;

constexpr uint32_t kNewLine = 10;

// Left and top inside, right and bottom outside.
bool Inside(const RECT& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The thumb's place for the first row shown.
int32_t ThumbY(int32_t top, int32_t maxTop) {
    // maxTop must be above zero, which holds because the thumb exists only when the rows exceed a
    // page. With maxTop 10 and top 5 the result is 0.5 * 496 + 36 = 284.
    return static_cast<int32_t>(static_cast<double>(top) / maxTop * kThumbTravel + kThumbTop);
}

class HistoryScreen {
public:
    explicit HistoryScreen(std::span<const HistoryText> messages)
        : layout_(LayOutHistory(messages)), font_(kFontFace, kFontHeight) {
        const auto rows = static_cast<int32_t>(layout_.rows.size());
        // With 30 rows maxTop_ is 5, and the screen opens there on rows 5 to 29, the newest ones.
        // With 25 rows or fewer it is 0 and nothing scrolls.
        maxTop_ = rows > kVisibleRows ? rows - kVisibleRows : 0;
        top_ = maxTop_;

        backdrop_.reset(new CanvasObject(kScreenWidth, kScreenHeight));
        backdrop_->Canvas().Fill(nullptr, kOpaqueBlack);
        SetOpacity(backdrop_->Sprite(), kBackdropOpacity);
        RootObject->AddChild(backdrop_.get());

        text_.reset(new CanvasObject(kTextWidth, kScreenHeight));
        text_->SetPosition(static_cast<float>(kTextX), 0);
        DrawParams alpha;
        alpha.flags = DrawSourceAlpha;
        text_->Sprite().SetDrawParams(&alpha, 1);
        text_->Canvas().SetFont(&font_);
        text_->Canvas().SetAntialias(1);
        RootObject->AddChild(text_.get());

        bar_ = AddPicture(*RootObject, SystemPicture, &kBarSource, kBarX, kBarY, &alpha);
        // thumb_ stays null when all rows fit on one page, so code that moves or hit-tests it has
        // to check first.
        if (rows > kVisibleRows) {
            thumb_ = AddPicture(*RootObject, SystemPicture, &kThumbSource, kThumbX, kThumbBottom);
            // The picture already stands here; the call is needed to fill thumbHit_, without which
            // the thumb could not be grabbed.
            MoveThumb(kThumbBottom);
        }
    }

    ~HistoryScreen() {
        // The canvas lets go of the font before the font goes.
        if (text_) text_->Canvas().SetFont(nullptr);
    }

    // One frame of the screen; false once it is to close.
    bool Frame() {
        FrameStep();
        const int32_t x = InputState.CursorX, y = InputState.CursorY;
        if (redraw_) Redraw();
        // While the thumb is held, the rest of the input is skipped, closing included. Drag clears
        // the flag in the first frame where the left button is no longer held.
        if (dragging_) {
            Drag(y);
            return true;
        }
        const uint32_t repeat = InputState.Repeat, pressed = InputState.Pressed;
        // The thumb is tested before the marks: returning here keeps a grab from reaching
        // ClickMarks, where a press that hits no mark stops the voice.
        if ((repeat & InputBit::MouseLeft) && thumb_ && Inside(thumbHit_, x, y)) {
            dragging_ = true;
            // The distance from the thumb's top to the cursor keeps the thumb from jumping when
            // grabbed: taken at y 300 with its top at 290, it follows 10 pixels above the cursor.
            grab_ = y - thumbHit_.top;
            return true;
        }
        // A press on either scroll arrow passes through here too, so it stops a playing voice as
        // well as scrolling.
        if (pressed & InputBit::MouseLeft) ClickMarks(x, y);
        const bool leftRepeat = (repeat & InputBit::MouseLeft) != 0;
        if ((repeat & InputBit::Up) || (leftRepeat && Inside(kUpArrow, x, y))) {
            if (top_ > 0) ScrollTo(top_ - 1);
        }
        if ((repeat & InputBit::Down) || (leftRepeat && Inside(kDownArrow, x, y))) {
            if (top_ + kVisibleRows < static_cast<int32_t>(layout_.rows.size())) ScrollTo(top_ + 1);
        }
        return !(pressed & (InputBit::MouseRight | InputBit::Cancel));
    }

private:
    void MoveThumb(int32_t y) {
        thumb_->SetPosition(static_cast<float>(kThumbX), static_cast<float>(y));
        thumbHit_ = RECT{kThumbX, y, kThumbX + kThumbWidth, y + kThumbHeight};
    }

    void ScrollTo(int32_t top) {
        top_ = top;
        redraw_ = true;
        if (thumb_) MoveThumb(ThumbY(top_, maxTop_));
    }

    void Drag(int32_t y) {
        if (!(InputState.Held & InputBit::MouseLeft)) {
            dragging_ = false;
            return;
        }
        const int32_t ny = std::clamp(y - grab_, kThumbTop, kThumbBottom);
        // Inverse of ThumbY, rounded down to a whole row: with maxTop_ 10, ny 284 gives 248 * 10 /
        // 496 = 5, and ny 532 gives exactly 10, so the last page can be reached.
        const auto t = static_cast<int32_t>(static_cast<double>(ny - kThumbTop) * maxTop_ / kThumbTravel);
        if (t != top_) {
            top_ = t;
            redraw_ = true;
        }
        // The thumb stays at the cursor's pixel instead of snapping to the row's place, which is
        // why this does not go through ScrollTo.
        MoveThumb(ny);
    }

    // A mark is shown when its first row is one of the visible rows but the last.
    bool MarkShown(const VoiceMark& mark) const {
        const int32_t shownTop = kRowHeight * top_;
        // A mark is two rows high, so one starting on the last visible row would hang below the
        // page. With top_ 10, marks with tops from 240 up to but not including 816 pass, which is
        // rows 10 to 33 of the visible 10 to 34.
        return mark.top >= shownTop && mark.top < shownTop + kRowHeight * (kVisibleRows - 1);
    }

    void ClickMarks(int32_t x, int32_t y) {
        const int32_t shift = kRowHeight * top_;
        // The first hit is the only possible one: each message takes at least two rows, so marks
        // two rows high never overlap.
        for (const VoiceMark& mark : layout_.marks) {
            if (!MarkShown(mark)) continue;
            if (Inside(RECT{mark.left, mark.top - shift, mark.right, mark.bottom - shift}, x, y)) {
                PlayBgmOrVoice(kVoiceChannel, mark.voice, 0);
                return;
            }
        }
        StopChannel(kVoiceChannel);
    }

    void Redraw() {
        redraw_ = false;
        SurfaceSprite& canvas = text_->Canvas();
        // The text canvas is drawn through its alpha, so clearing it to 0 lets the backdrop and
        // its marks show between the glyphs.
        canvas.Fill(nullptr, 0);
        TextStyle style;
        style.area = RECT{0, 0, kTextWidth, kScreenHeight};
        style.advance = kFullWidthAdvance;
        style.lineHeight = kRowHeight;
        style.color = kOpaqueWhite;
        style.effects = 0;
        RECT dirty{0, 0, 0, 0};
        const auto rows = static_cast<int32_t>(layout_.rows.size());
        for (int32_t r = top_; r < top_ + kVisibleRows && r < rows; ++r) {
            // A row points into the whole message text, so drawing has to stop at the newline as
            // well as at the terminator. A null row draws no glyphs.
            for (const char* p = layout_.rows[r]; p && *p && *p != '\n'; p = cp932::NextChar(p)) {
                const auto lead = static_cast<unsigned char>(p[0]);
                // Two-byte characters are passed with the lead byte high: bytes 0x82 0xA0 become
                // 0x82A0. The unsigned casts keep bytes above 0x7F from being sign-extended.
                const uint32_t code = cp932::CharLength(p) == 2 ? lead << 8 | static_cast<unsigned char>(p[1]) : lead;
                DrawGlyph(canvas, style, code, &dirty);
            }
            // Sent for empty rows too, so that the rows after them keep their places and stay
            // level with the marks.
            DrawGlyph(canvas, style, kNewLine, &dirty);
        }

        SurfaceSprite& backdrop = backdrop_->Canvas();
        // The marks are painted into the backdrop itself, so it is refilled to remove them from
        // their former places before they are drawn shifted.
        backdrop.Fill(nullptr, kOpaqueBlack);
        DrawParams alpha;
        alpha.flags = DrawSourceAlpha;
        for (const VoiceMark& mark : layout_.marks)
            if (MarkShown(mark))
                backdrop.DrawAt(mark.left, mark.top - kRowHeight * top_, SystemPicture, &kMarkSource, &alpha);
        backdrop_->Sprite().Invalidate(nullptr);
        text_->Sprite().Invalidate(nullptr);
    }

    HistoryLayout layout_;
    // Declared before text_ and so destroyed after it, even when the constructor throws and the
    // destructor body never runs.
    TextFont font_;
    NodeOwner<CanvasObject> backdrop_;
    NodeOwner<CanvasObject> text_;
    NodeOwner<PictureObject> bar_;
    NodeOwner<PictureObject> thumb_;
    RECT thumbHit_{0, 0, 0, 0};
    // Index of the first visible row, kept from 0 to maxTop_.
    int32_t top_ = 0;
    int32_t maxTop_ = 0;
    // Starts true so that the first frame paints the canvases, which the constructor leaves
    // without text or marks.
    bool redraw_ = true;
    bool dragging_ = false;
    int32_t grab_ = 0;
};

// The viewer over the messages; the screen is gone before the voice stops
// and a request goes on.
void RunHistoryViewerOver(std::span<const HistoryText> messages) {
    std::optional<int> request;
    {
        HistoryScreen screen(messages);
        try {
            while (screen.Frame()) {
            }
        } catch (const ScriptException& e) {
            request = e.kind;
        }
    }
    StopChannel(kVoiceChannel);
    if (request) throw ScriptException{*request};
    // Reached only on a normal close: one frame runs with the screen already destroyed before the
    // caller goes on.
    FrameStep();
}

}  // namespace

// Walks each text once and stores pointers to its line starts, copying nothing. A first message
// "A\nB" with a voice gives rows A, B and null and a mark from y 0 to 48; the next message starts
// at row 3, y 72. A null or empty text still takes one row plus the empty one.
HistoryLayout LayOutHistory(std::span<const HistoryText> messages) {
    HistoryLayout layout;
    for (const HistoryText& m : messages) {
        const auto first = static_cast<int32_t>(layout.rows.size());
        const char* line = m.text ? m.text : "";
        while (true) {
            layout.rows.push_back(line);
            const char* end = line;
            while (*end && *end != '\n') end = cp932::NextChar(end);
            if (!*end) break;
            line = end + 1;
        }
        layout.rows.push_back(nullptr);
        if (m.voice)
            layout.marks.push_back(
                VoiceMark{kMarkLeft, kRowHeight * first, kMarkRight, kRowHeight * (first + kMarkRows), m.voice});
    }
    return layout;
}

void RunHistoryViewer() {
    if (const auto& standIn = GetGameCommandSeams().RunHistoryViewer) return standIn();
    std::vector<HistoryText> messages;
    // The pointers stay good only while HistoryList and its strings are unchanged, so nothing may
    // append to it while the viewer runs. Without a list the viewer opens with no rows.
    if (HistoryList)
        for (const HistoryEntry& e : *HistoryList)
            messages.push_back(HistoryText{e.text.c_str(), e.voice.empty() ? nullptr : e.voice.c_str()});
    RunHistoryViewerOver(messages);
}
