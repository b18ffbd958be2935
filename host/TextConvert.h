#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The program's one text conversion: CP932 (the text inside the program) to
// and from UTF-8 (GTK, fontconfig, file names on disk) and UTF-32 (glyphs),
// through iconv "CP932", which has the Windows extensions that "SHIFT_JIS"
// lacks.
namespace host {

// Characters that do not convert become '?'.
std::string Utf8FromCp932(std::string_view cp932);
std::string Cp932FromUtf8(std::string_view utf8);

// The same, saying whether every character converted; out holds what did,
// with '?' in place of each bad character.
bool Utf8FromCp932(std::string_view cp932, std::string& out);
bool Cp932FromUtf8(std::string_view utf8, std::string& out);

// Lead bytes of CP932's two-byte characters: 0x81-0x9F and 0xE0-0xFC.
constexpr bool IsCp932LeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
// The bytes of a character starting at pos: 2 for a lead byte with its trail, else 1.
size_t Cp932CharLength(std::string_view text, size_t pos);
// The longest start of the text of at most maxBytes that ends on a character boundary.
std::string_view CutCp932(std::string_view text, size_t maxBytes);

// Unicode of one CP932 character code (a byte, or lead * 256 + trail);
// half-width katakana map to U+FF61..U+FF9F. Codes that have no Unicode form
// give 0.
char32_t Cp932ToUnicode(uint32_t code);

}  // namespace host
