/*
 * Types message text onto a surface one character at a time. A string is parsed into records, and
 * the records run in order: some change the style, speed or waiting, while a character record
 * draws a glyph, reports the touched rectangle and may then wait. Style, speed and wait flag are
 * members shared by the records, so a change lasts for the characters after it. DrawRecords sets
 * up that state and selects the font before handing over to DrawRecordList.
 */
#include "draw/text/TextWriter.h"

#include <vector>

#include "foundation/FrameStep.h"
#include "foundation/InputState.h"
#include "foundation/Waits.h"

namespace {

constexpr const char* kDefaultFace = "ＭＳ ゴシック";
// Negative because SetFont also passes -size: an em of 16 pixels, matching the advance and line
// height that TextStyle starts with.
constexpr int32_t kDefaultHeight = -16;
// Held bits that type a text without any waits.
constexpr uint32_t kNoWaitHeld = InputBit::Skip | InputBit::NoWait;

// Two levels, so the flag pointer may be set or changed after the source is registered; each level
// may be null.
int* const* skipFlagSource = nullptr;

}  // namespace

TextWriter::~TextWriter() = default;

TextRecord* TextWriter::ParseText(void*, TextRecord* out, const char* text) {
    return ParseTextRecords(out, kTextRecordCapacity, text);
}

int TextWriter::DrawString(void* context, uint32_t color, int32_t ms, const char* text, TextCharCallback callback,
                           int userData) {
    std::vector<TextRecord> records(kTextRecordCapacity);
    ParseText(context, records.data(), text);
    return DrawRecords(context, color, ms, records.data(), callback, userData);
}

void SetTypingSkipFlagSource(int* const* source) {
    skipFlagSource = source;
}

bool TypingSkipped() {
    return skipFlagSource && *skipFlagSource && **skipFlagSource;
}

SurfaceTextWriter::SurfaceTextWriter(int32_t w, int32_t h)
    : font_(std::make_unique<TextFont>(kDefaultFace, kDefaultHeight)) {
    style.Init();
    style.area = RECT{0, 0, w, h};
    style.color = 0xFFFFFFFF;
    style.effects = EffectBold | EffectShadow;
}

SurfaceTextWriter::~SurfaceTextWriter() = default;

// The cursor stays where it was.
void SurfaceTextWriter::Clear(uint32_t argb) {
    TextSurface().Fill(nullptr, argb);
    TextChanged(nullptr);
}

void SurfaceTextWriter::SetCursor(int32_t x, int32_t y) {
    style.x = x;
    style.y = y;
}

void SurfaceTextWriter::NewLine() {
    style.x = 0;
    style.y += style.lineHeight;
}

void SurfaceTextWriter::GetCursor(POINT* out) {
    if (out) *out = POINT{style.x, style.y};
}

void SurfaceTextWriter::GetFontMetrics(TextFontMetrics* out) {
    if (out) *out = TextFontMetrics{style.advance, style.lineHeight};
}

void SurfaceTextWriter::SetFont(int32_t size, int32_t spacing, const char* face) {
    // The surface must never keep pointing at the font deleted here.
    DibSurface& surface = TextSurface();
    // Compared before the replacement, while the old font's address is still valid. SetFont(24, 4,
    // nullptr) then gives height -24, advance 24 and line height 28.
    const bool selected = surface.Font() == font_.get();
    font_ = std::make_unique<TextFont>(face ? face : kDefaultFace, -size);
    if (selected) surface.SetFont(font_.get());
    style.advance = size;
    style.lineHeight = size + spacing;
}

int SurfaceTextWriter::DrawRecords(void* context, uint32_t color, int32_t ms, TextRecord* records,
                                   TextCharCallback callback, int userData) {
    // Effects, cursor, outline and shadow colours are not reset here, so they carry over from the
    // previous text.
    style.callback = nullptr;
    style.spare1 = 0;
    style.spare2 = 0;
    speed = ms;
    style.color = color;
    charCallback = callback;
    callbackData = userData;
    waitFlag = 1;
    TextSurface().SetFont(font_.get());
    return DrawRecordList(context, records);
}

int SurfaceTextWriter::DrawRecordList(void* context, TextRecord* records) {
    int result = 1;
    // The list must end with RecordEnd, as no count is checked; a null or empty list returns 1.
    for (TextRecord* r = records; r && r->kind != RecordEnd; ++r) result = DrawRecord(context, *r);
    return result;
}

int SurfaceTextWriter::DrawRecord(void*, const TextRecord& record) {
    auto setBit = [this](uint32_t bit, int32_t on) {
        style.effects = on ? (style.effects | bit) : (style.effects & ~bit);
    };
    switch (record.kind) {
        case RecordSpeed:
            speed = record.value;
            return 1;
        case RecordColor:
            style.color = static_cast<uint32_t>(record.value);
            return 1;
        case RecordBold:
            setBit(EffectBold, record.value);
            return 1;
        case RecordWait:
            waitFlag = record.value != 0;
            return 1;
        case RecordShadow:
            setBit(EffectShadow, record.value);
            return 1;
        case RecordOutline:
            setBit(EffectOutline, record.value);
            return 1;
        case RecordChar:
            break;
        default:
            // The end, block records and unknown kinds change nothing and, as
            // they type nothing, do not wait either.
            return 1;
    }
    RECT dirty{0, 0, 0, 0};
    // The mask keeps lead * 256 + trail even if the value was sign-extended: -32096 (0xFFFF82A0)
    // becomes 0x82A0.
    DrawGlyph(TextSurface(), style, static_cast<uint32_t>(record.value) & 0xFFFF, &dirty);
    // Reported before the wait, so the holder learns of the new character before the delay starts.
    TextChanged(&dirty);
    // The delay follows characters only: a change of speed or colour is not
    // a character the reader waits for.
    if (speed != 0 && waitFlag) {
        // Runs even when a held key or the skip flag cancels the wait below, but not at speed 0.
        if (charCallback) charCallback(callbackData);
        // The input that ended the wait is not kept: a click shortens this
        // character's wait only.
        if (!(InputState.Held & kNoWaitHeld) && !TypingSkipped())
            WaitTime(static_cast<uint32_t>(speed), WaitOnClick | WaitOnHold);
    }
    return 1;
}
