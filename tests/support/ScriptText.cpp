#include "support/ScriptText.h"

#include "support/TestText.h"

namespace testing_support {

std::string ScriptText(std::u8string_view utf8, std::string_view lineEnd) {
    std::string sjis = Sjis(utf8);
    std::string out;
    out.reserve(sjis.size() + sjis.size() / 8);
    for (char c : sjis) {
        if (c == '\n')
            out += lineEnd;
        else
            out += c;
    }
    return out;
}

std::string WithHeader(std::string_view body) {
    std::string header(128, '\0');
    // Bytes after the first zero that would read as a command if the header
    // were not skipped.
    header.replace(4, 6, ".XYZ\r\n");
    return header + std::string(body);
}

}  // namespace testing_support
