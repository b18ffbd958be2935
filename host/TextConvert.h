#pragma once
#include <string>
#include <string_view>

namespace host {

// CP932 <-> UTF-8 at the host layer's edges (iconv "CP932"). Characters that
// do not convert become '?'.
std::string Utf8FromCp932(std::string_view cp932);
std::string Cp932FromUtf8(std::string_view utf8);

// The same, saying whether every character converted; out holds what did,
// with '?' in place of each bad character.
bool Utf8FromCp932(std::string_view cp932, std::string& out);
bool Cp932FromUtf8(std::string_view utf8, std::string& out);

}  // namespace host
