#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace host {

// A private-profile (INI) file held in memory: "[section]" lines, "key=value"
// lines, ';' comments. Sections and keys are found without regard to ASCII
// case and with blanks around them ignored; the first match wins. Values end
// at a zero byte and lose their surrounding blanks and one pair of matching
// surrounding quotes. Text
// is bytes (CP932 in this program); nothing is converted.
//
// Changes keep every other line of the file as it was. Save replaces the file
// whole (see WriteFileWhole), so an interrupted write leaves the old file.
class IniFile {
public:
    // Reads the file; a missing file gives an empty one and returns false.
    bool Load(const std::string& path);
    void Parse(std::string_view text);

    // The value of a key, or fallback when the key is missing. The result is
    // cut to bufferSize - 1 bytes (the size of the caller's buffer), never
    // inside a two-byte character.
    std::string Get(std::string_view section, std::string_view key, std::string_view fallback,
                    size_t bufferSize = 256) const;
    bool Has(std::string_view section, std::string_view key) const;

    // Replaces the key's line, or adds it at the end of its section (the
    // section is added at the end of the file when missing). A value that
    // would not read back as it is (blanks at an end, surrounding quotes) is
    // written inside a pair of quotes.
    void Set(std::string_view section, std::string_view key, std::string_view value);

    std::string Text() const;
    // False when the file could not be replaced (error names the reason).
    bool Save(const std::string& path, std::string* error = nullptr) const;

private:
    struct Line {
        std::string text;  // without its line end
    };
    int FindSection(std::string_view section) const;
    int FindKey(int sectionLine, std::string_view key) const;

    std::vector<Line> lines_;
    std::string newline_ = "\r\n";
};

}  // namespace host
