/*
 * Reads and edits INI text as a list of raw lines, so comments, blank lines and lines it does not
 * understand keep their text through a save. Parse splits the text into lines and records the line
 * end in use; nothing else is indexed. A lookup scans the lines afresh, first for the section
 * header, then for the key up to the next header, and Get and Set work on the two line indexes
 * found this way. Text joins the lines again for Save.
 */
#include "host/IniFile.h"

#include "host/SafeFile.h"
#include "host/TextConvert.h"

namespace host {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Changes A to Z only, whatever the locale, and serves comparisons alone.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// The section name of a "[name]" line, or false.
bool SectionName(std::string_view line, std::string_view& name) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return false;
    auto close = line.find(']');
    if (close == std::string_view::npos) return false;
    // The first ']' ends the name and whatever follows it is ignored: "[ Video ] x" gives "Video".
    name = Trim(line.substr(1, close - 1));
    return true;
}

// A value is written as it is, unless Get would not give it back so (blanks
// at either end, or a pair of quotes around it): then inside quotes, which Get
// takes off.
std::string StoredValue(std::string_view value) {
    const bool blanks = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
    const bool quoted =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    // A value that already reads "a" with its quotes is stored with a second pair; Get takes off
    // just the outer one and gives the quoted text back.
    return blanks || quoted ? "\"" + std::string(value) + "\"" : std::string(value);
}

}  // namespace

bool IniFile::Load(const std::string& path) {
    std::string text;
    if (!ReadFileWhole(path, text)) {
        // Drops the lines of an earlier load, so a failed read leaves an empty file with CR LF
        // line ends.
        Parse("");
        return false;
    }
    Parse(text);
    return true;
}

void IniFile::Parse(std::string_view text) {
    lines_.clear();
    newline_ = "\r\n";
    bool sawEnd = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            lines_.push_back({std::string(text.substr(pos))});
            break;
        }
        lines_.push_back({std::string(text.substr(pos, end - pos))});
        size_t next = end + 1;
        // CR LF counts as one line end: in "a\r\nb" end is 1 and next becomes 3, so no empty line
        // appears between a and b.
        if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
        // The first line end met decides for the whole file; Text writes it after every line.
        if (!sawEnd) {
            newline_ = std::string(text.substr(end, next - end));
            sawEnd = true;
        }
        pos = next;
    }
}

int IniFile::FindSection(std::string_view section) const {
    section = Trim(section);
    for (size_t i = 0; i < lines_.size(); ++i) {
        std::string_view name;
        if (SectionName(lines_[i].text, name) && SameNoCase(name, section)) return static_cast<int>(i);
    }
    return -1;
}

int IniFile::FindKey(int sectionLine, std::string_view key) const {
    key = Trim(key);
    for (size_t i = static_cast<size_t>(sectionLine) + 1; i < lines_.size(); ++i) {
        std::string_view line = lines_[i].text;
        std::string_view name;
        if (SectionName(line, name)) break;
        std::string_view t = Trim(line);
        if (t.empty() || t.front() == ';') continue;
        auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        if (SameNoCase(Trim(line.substr(0, eq)), key)) return static_cast<int>(i);
    }
    return -1;
}

bool IniFile::Has(std::string_view section, std::string_view key) const {
    int s = FindSection(section);
    return s >= 0 && FindKey(s, key) >= 0;
}

std::string IniFile::Get(std::string_view section, std::string_view key, std::string_view fallback,
                         size_t bufferSize) const {
    std::string_view value = Trim(fallback);
    int s = FindSection(section);
    int k = s >= 0 ? FindKey(s, key) : -1;
    if (k >= 0) {
        std::string_view line = lines_[static_cast<size_t>(k)].text;
        // A value ends at a zero byte, as the C string it becomes would.
        value = line.substr(line.find('=') + 1);
        value = Trim(value.substr(0, value.find('\0')));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
    }
    // Zero must leave here, since bufferSize - 1 would wrap round to a huge limit.
    if (bufferSize == 0) return std::string();
    size_t limit = bufferSize - 1;
    // The cut never halves a character.
    return std::string(CutCp932(value, limit));
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string line = std::string(Trim(key)) + "=" + StoredValue(value);
    int s = FindSection(section);
    if (s < 0) {
        lines_.push_back({"[" + std::string(Trim(section)) + "]"});
        lines_.push_back({line});
        return;
    }
    int k = FindKey(s, key);
    if (k >= 0) {
        lines_[static_cast<size_t>(k)].text = line;
        return;
    }
    // After the section's last non-blank line, so blank separators stay between sections.
    size_t insert = static_cast<size_t>(s) + 1;
    for (size_t i = insert; i < lines_.size(); ++i) {
        std::string_view name;
        if (SectionName(lines_[i].text, name)) break;
        if (!Trim(lines_[i].text).empty()) insert = i + 1;
    }
    lines_.insert(lines_.begin() + static_cast<long>(insert), {line});
}

std::string IniFile::Text() const {
    std::string out;
    for (const auto& l : lines_) {
        out += l.text;
        out += newline_;
    }
    return out;
}

bool IniFile::Save(const std::string& path, std::string* error) const {
    std::string text = Text();
    return WriteFileWhole(path, text.data(), text.size(), error);
}

}  // namespace host
