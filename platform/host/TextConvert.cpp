/*
 * Both directions run through one iconv loop that empties a fixed buffer into the result each
 * round; if iconv_open fails, the input comes back unchanged.
 */
#include "platform/host/TextConvert.h"

#include <iconv.h>

namespace host {
namespace {

std::string Convert(const char* to, const char* from, std::string_view in) {
    std::string out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buf[512];
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, static_cast<size_t>(dst - buf));
        // Output before a bad byte ends its round first; the next round writes nothing and marks
        // the byte, so A, a bad byte and B become A?B.
        if (r == static_cast<size_t>(-1) && room >= sizeof buf - 8 && left > 0 && dst == buf) {
            // An unconvertible or cut byte: mark it and step over it.
            out += '?';
            ++src;
            --left;
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string Utf8FromCp932(std::string_view cp932) {
    return Convert("UTF-8", "CP932", cp932);
}
std::string Cp932FromUtf8(std::string_view utf8) {
    return Convert("CP932", "UTF-8", utf8);
}

}  // namespace host
