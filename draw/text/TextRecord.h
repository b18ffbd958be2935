#pragma once
#include <cstddef>
#include <cstdint>

// The kinds of TextRecord.
enum TextRecordKind : int32_t {
    RecordEnd = 0,      // end of the text
    RecordChar = 1,     // a byte, or a lead byte * 256 + trail byte
    RecordSpeed = 2,    // milliseconds per character
    RecordColor = 4,    // ARGB of the glyphs
    RecordBold = 5,     // bold on (non-zero) or off
    RecordWait = 6,     // per-character wait on or off
    RecordBlock = 7,    // an owned heap block, ignored when typed
    RecordShadow = 8,   // shadow on or off
    RecordOutline = 9,  // outline on or off
};

// One step of a text to type. A record of kind RecordBlock owns block (from
// malloc) and frees it when destroyed.
struct TextRecord {
    int32_t kind = RecordEnd;
    int32_t value = 0;
    void* block = nullptr;

    TextRecord() = default;
    TextRecord(int32_t k, int32_t v) : kind(k), value(v) {}
    ~TextRecord();
    TextRecord(TextRecord&& other) noexcept;
    TextRecord& operator=(TextRecord&& other) noexcept;
    TextRecord(const TextRecord&) = delete;
    TextRecord& operator=(const TextRecord&) = delete;

    // Takes ownership of a malloc'ed block (kind becomes RecordBlock).
    void SetBlock(void* owned);
};

// The size of the record arrays texts are parsed into.
constexpr size_t kTextRecordCapacity = 1024;

// The hero's names that "#1" (family) and "#2" (given) stand for, read when a
// text is parsed. The game installs its own; until then both are empty.
using HeroNameFn = const char* (*)();
void SetHeroNameSources(HeroNameFn family, HeroNameFn given);
const char* HeroFamilyNameText();
const char* HeroGivenNameText();

// Turns a zero-terminated CP932 text into records ending with RecordEnd and
// returns the position after it. "#1" and "#2" become the hero's names,
// taken as they are (a "#1" inside a name stays two characters). At most
// capacity records are written, the end record included: a longer text is
// cut. A lead byte without its trail byte before the end is dropped.
TextRecord* ParseTextRecords(TextRecord* out, size_t capacity, const char* text);
