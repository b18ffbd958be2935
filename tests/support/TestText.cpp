/*
 * Turns UTF-8 fixtures into CP932 and moves whole files as raw bytes. Failed conversion, directory
 * creation or writing throws, so a test stops at the cause; ReadFile gives an empty string for a
 * file it cannot open.
 */
#include "support/TestText.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "host/TextConvert.h"

namespace testing_support {

std::string Sjis(std::u8string_view utf8) {
    return SjisFromUtf8Bytes(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

std::string SjisFromUtf8Bytes(std::string_view utf8) {
    std::string out;
    if (!host::Cp932FromUtf8(utf8, out)) throw std::runtime_error("text has no CP932 form");
    return out;
}

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orvella-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, so tmpl must be writable and afterwards holds the real
    // path.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // With ec a failed removal is not thrown out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace testing_support
