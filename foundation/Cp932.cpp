#include "foundation/Cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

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
    if (maxBytes >= s.size()) return s.size();
    size_t pos = 0;
    while (pos < maxBytes) {
        size_t n = CharLength(s, pos);
        if (pos + n > maxBytes) break;
        pos += n;
    }
    return pos;
}

bool CopyBounded(char* dst, size_t size, std::string_view src) {
    if (size == 0) return src.empty();
    size_t n = BoundaryAtOrBefore(src, size - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
    return n == src.size();
}

bool VFormatBounded(char* dst, size_t size, const char* format, va_list ap) {
    if (size == 0) return false;
    int n = std::vsnprintf(dst, size, format, ap);
    if (n < 0) {
        dst[0] = '\0';
        return false;
    }
    if (static_cast<size_t>(n) < size) return true;
    // Cut: drop a lead byte whose second byte fell off the end.
    size_t len = std::strlen(dst);
    size_t pos = 0;
    while (pos < len) {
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
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string s;
    if (n > 0) {
        s.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(s.data(), s.size(), format, ap);
        s.resize(static_cast<size_t>(n));
    }
    va_end(ap);
    return s;
}

namespace {

bool Convert(const char* to, const char* from, std::string_view in, std::string& out, size_t badWidth) {
    out.clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    bool ok = true;
    std::vector<char> inBuf(in.begin(), in.end());
    char* src = inBuf.data();
    size_t srcLeft = inBuf.size();
    char chunk[1024];
    while (srcLeft > 0) {
        char* dst = chunk;
        size_t dstLeft = sizeof chunk;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(chunk, static_cast<size_t>(dst - chunk));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // Invalid or incomplete input: mark it and step over it.
            ok = false;
            out.push_back('?');
            size_t skip = srcLeft < badWidth ? srcLeft : badWidth;
            if (errno == EILSEQ && badWidth == 2 && !IsLeadByte(static_cast<unsigned char>(*src))) skip = 1;
            src += skip;
            srcLeft -= skip;
        }
    }
    iconv_close(cd);
    return ok;
}

}  // namespace

bool ToUtf8(std::string_view text, std::string& out) {
    return Convert("UTF-8", "CP932", text, out, 2);
}
bool FromUtf8(std::string_view text, std::string& out) {
    return Convert("CP932", "UTF-8", text, out, 1);
}

std::string ToUtf8(std::string_view text) {
    std::string out;
    ToUtf8(text, out);
    return out;
}

std::string FromUtf8(std::string_view text) {
    std::string out;
    FromUtf8(text, out);
    return out;
}

}  // namespace cp932
