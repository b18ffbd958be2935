/*
 * Turns message text into typing records and manages the heap blocks some records own. Parsing
 * walks the bytes once, joins double-byte characters and asks the installed name sources when it
 * meets a name mark. The kind decides ownership: a block is freed when its record is of kind
 * RecordBlock, so kind and block have to change together.
 */
#include "draw/text/TextRecord.h"

#include <cstdlib>
#include <utility>

#include "foundation/Cp932.h"

TextRecord::~TextRecord() {
    if (kind == RecordBlock) std::free(block);
}

TextRecord::TextRecord(TextRecord&& other) noexcept
    : kind(other.kind), value(other.value), block(std::exchange(other.block, nullptr)) {
    // The emptied record becomes an end record, so its destructor frees nothing.
    other.kind = RecordEnd;
    other.value = 0;
}

TextRecord& TextRecord::operator=(TextRecord&& other) noexcept {
    if (this != &other) {
        if (kind == RecordBlock) std::free(block);
        kind = std::exchange(other.kind, RecordEnd);
        value = std::exchange(other.value, 0);
        block = std::exchange(other.block, nullptr);
    }
    return *this;
}

// The block held before is freed first, so the same pointer must not be passed again.
void TextRecord::SetBlock(void* owned) {
    if (kind == RecordBlock) std::free(block);
    kind = RecordBlock;
    value = 0;
    block = owned;
}

namespace {

const char* EmptyName() {
    return "";
}
HeroNameFn familySource = EmptyName;
HeroNameFn givenSource = EmptyName;

// Appends the characters of text (names never expand), keeping one record
// free for the end. Returns false once the records are full.
bool AppendChars(TextRecord*& out, TextRecord* last, const char* text, bool expandNames) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        int32_t code;
        if (cp932::IsLeadByte(*p)) {
            if (p[1] == 0) break;  // a lone lead byte: dropped, never read past
            // The bytes 0x82 0xA0 become the code 0x82A0.
            code = p[0] * 256 + p[1];
            p += 2;
        } else if (expandNames && p[0] == '#' && (p[1] == '1' || p[1] == '2')) {
            const char* name = p[1] == '1' ? HeroFamilyNameText() : HeroGivenNameText();
            p += 2;
            // Names are read with expansion off, which limits the recursion to one level. A full
            // array stops the outer text too.
            if (!AppendChars(out, last, name ? name : "", false)) return false;
            continue;
        } else {
            code = p[0];
            ++p;
        }
        if (out == last) return false;
        *out++ = TextRecord(RecordChar, code);
    }
    return true;
}

}  // namespace

void SetHeroNameSources(HeroNameFn family, HeroNameFn given) {
    familySource = family ? family : EmptyName;
    givenSource = given ? given : EmptyName;
}
const char* HeroFamilyNameText() {
    return familySource();
}
const char* HeroGivenNameText() {
    return givenSource();
}

TextRecord* ParseTextRecords(TextRecord* out, size_t capacity, const char* text) {
    if (capacity == 0) return out;
    // The last slot is kept for the end record: capacity 4 turns "abcdef" into a, b, c and the
    // end.
    TextRecord* last = out + (capacity - 1);
    AppendChars(out, last, text ? text : "", true);
    *out++ = TextRecord(RecordEnd, 0);
    return out;
}
