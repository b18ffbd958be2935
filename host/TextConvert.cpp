#include "host/TextConvert.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace host {
size_t Cp932CharLength(std::string_view text, size_t pos) {
    return pos + 1 < text.size() && IsCp932LeadByte(static_cast<unsigned char>(text[pos])) ? 2 : 1;
}

std::string_view CutCp932(std::string_view text, size_t maxBytes) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t n = Cp932CharLength(text, pos);
        if (pos + n > maxBytes) break;
        pos += n;
    }
    return text.substr(0, pos);
}

namespace {

// badWidth: how many bytes a bad character takes at most (2 for CP932, whose
// bad pair is skipped whole when it starts with a lead byte; 1 for UTF-8).
bool Convert(const char* to, const char* from, std::string_view in, std::string& out, size_t badWidth) {
    out.clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        out.assign(in);
        return false;
    }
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
            if (badWidth == 2 && !IsCp932LeadByte(static_cast<unsigned char>(*src))) skip = 1;
            src += skip;
            srcLeft -= skip;
        }
    }
    iconv_close(cd);
    return ok;
}

}  // namespace

bool Utf8FromCp932(std::string_view cp932, std::string& out) {
    return Convert("UTF-8", "CP932", cp932, out, 2);
}
bool Cp932FromUtf8(std::string_view utf8, std::string& out) {
    return Convert("CP932", "UTF-8", utf8, out, 1);
}

std::string Utf8FromCp932(std::string_view cp932) {
    std::string out;
    Utf8FromCp932(cp932, out);
    return out;
}

std::string Cp932FromUtf8(std::string_view utf8) {
    std::string out;
    Cp932FromUtf8(utf8, out);
    return out;
}

}  // namespace host
