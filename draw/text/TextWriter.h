#pragma once
#include <cstdint>
#include <memory>

#include "draw/fonts/TextFont.h"
#include "draw/raster/Geometry.h"
#include "draw/surface/DibSurface.h"
#include "draw/text/TextRecord.h"
#include "draw/text/TextStyle.h"

// The per-character callback of typing, called with its user data.
using TextCharCallback = void (*)(int userData);

struct TextFontMetrics {
    int32_t advance;
    int32_t lineHeight;
};

// Something message text is typed on. The game drives it through these
// operations; the context argument is passed through by callers and unused.
class TextWriter {
public:
    virtual ~TextWriter();
    virtual void Clear(uint32_t argb) = 0;
    virtual void SetCursor(int32_t x, int32_t y) = 0;
    virtual void NewLine() = 0;
    virtual void GetCursor(POINT* out) = 0;
    virtual void GetFontMetrics(TextFontMetrics* out) = 0;
    virtual uint32_t GetColor() = 0;
    virtual uint32_t GetOutlineColor() = 0;
    virtual uint32_t GetShadowColor() = 0;
    virtual void SetColor(uint32_t argb) = 0;
    virtual void SetOutlineColor(uint32_t argb) = 0;
    virtual void SetShadowColor(uint32_t argb) = 0;
    // size = em in pixels; spacing between lines; face null = the default.
    virtual void SetFont(int32_t size, int32_t spacing, const char* face) = 0;
    virtual int32_t GetStyleWord() = 0;
    virtual int32_t Width() = 0;
    virtual int32_t Height() = 0;
    virtual void Hide() = 0;
    virtual void Show() = 0;
    virtual int DrawRecords(void* context, uint32_t color, int32_t speed, TextRecord* records,
                            TextCharCallback callback, int userData) = 0;
    // Parses the text into records and types them.
    virtual int DrawString(void* context, uint32_t color, int32_t speed, const char* text, TextCharCallback callback,
                           int userData);
    virtual int DrawRecordList(void* context, TextRecord* records) = 0;
    virtual int DrawRecord(void* context, const TextRecord& record) = 0;
    virtual uint32_t RunClickWait(int cursorSet, int channel) = 0;
    virtual void SetStyleFlags(uint32_t bits) = 0;
    virtual uint32_t GetStyleFlags() = 0;

    // Records for text into out (kTextRecordCapacity records).
    static TextRecord* ParseText(void* context, TextRecord* out, const char* text);

    TextCharCallback charCallback = nullptr;
    int callbackData = 0;
    int32_t speed = 0;      // milliseconds per character
    int32_t waitFlag = 0;   // the per-character wait is on
    int32_t autoDelay = 0;  // auto-advance of the click wait in ms; negative = never
};

// The skip-typing flag: typing does not wait while *(*source) is non-zero.
// The shell points it at its own flag pointer.
void SetTypingSkipFlagSource(int* const* source);
bool TypingSkipped();

// A TextWriter that types into a surface with a TextStyle and its own font;
// the holder of the surface supplies it and learns what to repaint.
class SurfaceTextWriter : public TextWriter {
public:
    // An area of w x h at the default font ("ＭＳ ゴシック", 16 pixels).
    SurfaceTextWriter(int32_t w, int32_t h);
    ~SurfaceTextWriter() override;

    void Clear(uint32_t argb) override;
    void SetCursor(int32_t x, int32_t y) override;
    void NewLine() override;
    void GetCursor(POINT* out) override;
    void GetFontMetrics(TextFontMetrics* out) override;
    uint32_t GetColor() override { return style.color; }
    uint32_t GetOutlineColor() override { return style.outlineColor; }
    uint32_t GetShadowColor() override { return style.shadowColor; }
    void SetColor(uint32_t argb) override { style.color = argb; }
    void SetOutlineColor(uint32_t argb) override { style.outlineColor = argb; }
    void SetShadowColor(uint32_t argb) override { style.shadowColor = argb; }
    void SetFont(int32_t size, int32_t spacing, const char* face) override;
    int32_t GetStyleWord() override { return style.spare2; }
    int DrawRecords(void* context, uint32_t color, int32_t speed, TextRecord* records, TextCharCallback callback,
                    int userData) override;
    int DrawRecordList(void* context, TextRecord* records) override;
    int DrawRecord(void* context, const TextRecord& record) override;
    void SetStyleFlags(uint32_t bits) override { style.effects = bits; }
    uint32_t GetStyleFlags() override { return style.effects; }

    TextFont* Font() const { return font_.get(); }

    TextStyle style;

protected:
    // The surface typed into.
    virtual DibSurface& TextSurface() = 0;
    // A rectangle of the surface changed (null: all of it).
    virtual void TextChanged(const RECT* rect) = 0;

private:
    std::unique_ptr<TextFont> font_;
};
