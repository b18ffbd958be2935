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

// Unicode of one CP932 character code (a byte, or lead * 256 + trail);
// half-width katakana map to U+FF61..U+FF9F. Codes that have no Unicode form
// give 0.
char32_t Cp932ToUnicode(uint32_t code);

}  // namespace host
