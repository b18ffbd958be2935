/*
 * Folds, compares, cuts and formats CP932 text without ever treating half of a two-byte character
 * as a letter. The folding functions step by character length, and the bounded ones cut at a
 * character boundary and keep one byte for the terminating zero.
 */
#include "foundation/Cp932.h"

#include <cstdio>
#include <cstring>

namespace cp932 {

void ToUpperInPlace(char* text) {
    for (char* p = text; *p;) {
        size_t n = CharLength(p);
        if (n == 1) *p = ToUpperAscii(*p);
        p += n;
    }
}

std::string ToUpper(std::string_view text) {
    std::string s(text);
    for (size_t i = 0; i < s.size();) {
        size_t n = CharLength(s, i);
        if (n == 1) s[i] = ToUpperAscii(s[i]);
        i += n;
    }
    return s;
}

// The loop goes on only while the folded bytes are equal, so one secondByte flag serves both
// texts. Letters compare as upper case, which puts "a" (0x41 after folding) before "_" (0x5F). If
// one text is the start of the other, the shorter comes first.
int CompareNoCase(std::string_view a, std::string_view b) {
    size_t i = 0;
    bool secondByte = false;
    for (; i < a.size() && i < b.size(); ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (!secondByte) {
            ca = static_cast<unsigned char>(ToUpperAscii(static_cast<char>(ca)));
            cb = static_cast<unsigned char>(ToUpperAscii(static_cast<char>(cb)));
        }
        if (ca != cb) return ca < cb ? -1 : 1;
        secondByte = !secondByte && IsLeadByte(ca);
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

size_t BoundaryAtOrBefore(std::string_view s, size_t maxBytes) {
    return host::CutCp932(s, maxBytes).size();
}

bool CopyBounded(char* dst, size_t size, std::string_view src) {
    if (size == 0) return src.empty();
    size_t n = BoundaryAtOrBefore(src, size - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
    return n == src.size();
}

void AppendBounded(std::string& out, size_t size, std::string_view src) {
    if (size == 0) return;
    const size_t n = BoundaryAtOrBefore(src, size - 1);
    out.append(src.data(), n);
    // At most size - 1 bytes were copied, so at least one zero follows: "abc" in a field of 8 gets
    // five.
    out.append(size - n, '\0');
}

bool VFormatBounded(char* dst, size_t size, const char* format, va_list ap) {
    if (size == 0) return false;
    int n = std::vsnprintf(dst, size, format, ap);
    if (n < 0) {
        dst[0] = '\0';
        return false;
    }
    // The count leaves out the terminating zero, so n equal to size already means a cut.
    if (static_cast<size_t>(n) < size) return true;
    // Cut: drop a lead byte whose second byte fell off the end.
    size_t len = std::strlen(dst);
    size_t pos = 0;
    while (pos < len) {
        // CharLength would accept a lone lead byte as one character, hence the test before it.
        // With size 4 and the bytes 'a', 'b', 0x82, 0xA0, the buffer holds 'a', 'b', 0x82 and the
        // walk stops at 2.
        if (IsLeadByte(static_cast<unsigned char>(dst[pos])) && pos + 1 >= len) break;
        pos += CharLength(dst + pos);
    }
    dst[pos] = '\0';
    return false;
}

bool FormatBounded(char* dst, size_t size, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    bool whole = VFormatBounded(dst, size, format, ap);
    va_end(ap);
    return whole;
}

std::string Format(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    // The measuring pass uses up its argument list, so the second pass needs one of its own.
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string s;
    if (n > 0) {
        // vsnprintf also writes a terminating zero; the extra byte makes room for it and is
        // dropped afterwards.
        s.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(s.data(), s.size(), format, ap);
        s.resize(static_cast<size_t>(n));
    }
    va_end(ap);
    return s;
}

}  // namespace cp932
