#pragma once
#include <string>
#include <string_view>

namespace testing_support {

// Script fixtures written readably in UTF-8: the text becomes CP932 bytes
// and every LF becomes the given line end ("\r\n" as the game's files have
// it, or "\n", "\r").
std::string ScriptText(std::u8string_view utf8, std::string_view lineEnd = "\r\n");

// A text with the 128-byte header that a first byte of 0 announces.
std::string WithHeader(std::string_view body);

}  // namespace testing_support
