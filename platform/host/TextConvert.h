#pragma once
#include <string>
#include <string_view>

namespace host {

// CP932 <-> UTF-8 at the host layer's edges (iconv "CP932"). Characters that
// do not convert become '?'.
std::string Utf8FromCp932(std::string_view cp932);
std::string Cp932FromUtf8(std::string_view utf8);

}  // namespace host
