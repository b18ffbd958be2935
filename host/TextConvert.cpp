#include "host/TextConvert.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>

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

enum class Encoding { Cp932, Utf8, Utf32 };

const char* IconvName(Encoding e) {
    switch (e) {
        case Encoding::Cp932:
            return "CP932";
        case Encoding::Utf8:
            return "UTF-8";
        case Encoding::Utf32:
            return "UTF-32LE";
    }
    return "";
}

// One iconv descriptor between two encodings, reused for every conversion.
class Converter {
public:
    Converter(Encoding to, Encoding from) : cd_(iconv_open(IconvName(to), IconvName(from))), to_(to), from_(from) {}
    ~Converter() {
        if (Ready()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Ready() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts in whole into out; each character that does not convert is
    // marked with '?' and stepped over. True when every character converted.
    // Without iconv's "CP932" out is the input unchanged, and false.
    bool Run(std::string_view in, std::string& out) {
        out.clear();
        if (!Ready()) {
            out.assign(in);
            return false;
        }
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        bool ok = true;
        // iconv's input pointer is not const, but iconv never writes through it.
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char chunk[1024];
        while (srcLeft > 0) {
            char* dst = chunk;
            size_t dstLeft = sizeof chunk;
            const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(chunk, static_cast<size_t>(dst - chunk));
            if (r == static_cast<size_t>(-1)) {
                if (errno == E2BIG) continue;
                // Invalid or incomplete input: mark it and step over it.
                ok = false;
                AppendMark(out);
                const size_t skip = std::min(srcLeft, BadWidth(static_cast<unsigned char>(*src)));
                src += skip;
                srcLeft -= skip;
            }
        }
        return ok;
    }

private:
    // A bad CP932 pair is stepped over whole when it starts with a lead byte.
    size_t BadWidth(unsigned char first) const {
        switch (from_) {
            case Encoding::Cp932:
                return IsCp932LeadByte(first) ? 2 : 1;
            case Encoding::Utf8:
                return 1;
            case Encoding::Utf32:
                return 4;
        }
        return 1;
    }
    void AppendMark(std::string& out) const {
        if (to_ == Encoding::Utf32)
            out.append("?\0\0\0", 4);
        else
            out.push_back('?');
    }

    iconv_t cd_;
    Encoding to_;
    Encoding from_;
};

// Every CP932 code's Unicode, filled once: one conversion per code is far too
// slow for text typed a character at a time.
struct Cp932Table {
    char32_t single[256] = {};
    std::unique_ptr<char32_t[]> pairs{new char32_t[65536]()};

    // The one character that bytes stand for, or 0.
    static char32_t Convert(Converter& utf32, std::string_view bytes) {
        std::string out;
        if (!utf32.Run(bytes, out) || out.size() != sizeof(char32_t)) return 0;
        static_assert(std::endian::native == std::endian::little, "UTF-32LE is read in the processor's order");
        char32_t c;
        std::memcpy(&c, out.data(), sizeof c);
        return c;
    }

    Cp932Table() {
        Converter utf32(Encoding::Utf32, Encoding::Cp932);
        if (!utf32.Ready()) return;
        for (int b = 1; b < 256; ++b) {
            const char c = static_cast<char>(b);
            single[b] = Convert(utf32, std::string_view(&c, 1));
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (lead > 0x9F && lead < 0xE0) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                pairs[lead * 256 + trail] = Convert(utf32, std::string_view(pair, 2));
            }
        }
    }
};

}  // namespace

bool Utf8FromCp932(std::string_view cp932, std::string& out) {
    return Converter(Encoding::Utf8, Encoding::Cp932).Run(cp932, out);
}
bool Cp932FromUtf8(std::string_view utf8, std::string& out) {
    return Converter(Encoding::Cp932, Encoding::Utf8).Run(utf8, out);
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

char32_t Cp932ToUnicode(uint32_t code) {
    static const Cp932Table table;
    if (code < 256) return table.single[code];
    if (code > 0xFFFF) return 0;
    return table.pairs[code];
}

}  // namespace host
