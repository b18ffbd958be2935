#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

#include "host/TextConvert.h"

// Helpers for CP932 (Shift-JIS) byte text, the encoding of all text inside
// the program. Case folding is ASCII only, byte by byte, never the locale's.
namespace cp932 {

// Lead bytes of two-byte characters: 0x81-0x9F and 0xE0-0xFC.
constexpr bool IsLeadByte(unsigned char c) {
    return host::IsCp932LeadByte(c);
}

// Length in bytes of the character at p (1 or 2). A lead byte followed by the
// terminating zero is a one-byte character, so walks never step past the end.
inline size_t CharLength(const char* p) {
    return IsLeadByte(static_cast<unsigned char>(p[0])) && p[1] != '\0' ? 2 : 1;
}

// The same within a counted text: a lead byte at the last position is one byte.
inline size_t CharLength(std::string_view s, size_t pos) {
    return host::Cp932CharLength(s, pos);
}

// The next character after p (p must not point at the terminating zero).
inline const char* NextChar(const char* p) {
    return p + CharLength(p);
}

constexpr char ToUpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char ToLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Upper-cases ASCII letters in place, leaving both bytes of two-byte characters alone.
void ToUpperInPlace(char* text);
std::string ToUpper(std::string_view text);

// Compares ignoring the case of ASCII letters: <0, 0, >0 like strcmp. The
// second byte of a two-byte character is never folded.
int CompareNoCase(std::string_view a, std::string_view b);
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
    return CompareNoCase(a, b) == 0;
}

// The largest length <= maxBytes at which s can be cut without halving a character.
size_t BoundaryAtOrBefore(std::string_view s, size_t maxBytes);

// Copies src into dst (size bytes, zero-terminated), cut at a character
// boundary when it does not fit. Returns true when the whole text fitted.
bool CopyBounded(char* dst, size_t size, std::string_view src);
// The same at the end of a file being built: the text as a field of size
// bytes, zero-terminated and padded with zeros.
void AppendBounded(std::string& out, size_t size, std::string_view src);

// vsnprintf into dst, then cut at a character boundary if it was cut.
// Returns true when the whole text fitted.
bool VFormatBounded(char* dst, size_t size, const char* format, va_list ap);
bool FormatBounded(char* dst, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// std::string formatting.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace cp932
