#pragma once
#include <string>
#include <string_view>

namespace testing_support {

// Plain literals are CP932 already (-fexec-charset=CP932). These turn UTF-8
// text (u8"" literals, fixture files kept in UTF-8) into CP932 bytes.
std::string Sjis(std::u8string_view utf8);
std::string SjisFromUtf8Bytes(std::string_view utf8);

// A fresh empty directory under the build tree, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);

}  // namespace testing_support
