#pragma once
#include <string>
#include <string_view>

#include "host/SafeFile.h"

namespace host {

// Reading the lines of the resource descriptions (menu.txt, dialogs.txt):
// words separated by blanks, quoted texts, and resource numbers.
namespace description {

// The line without trailing blanks and carriage return.
std::string_view TrimEnd(std::string_view s);
// The next word; false at the end of the line.
bool ReadWord(std::string_view& s, std::string& word);
// A text in double quotes; false when the next word does not open one or the
// line ends before it closes.
bool ReadQuoted(std::string_view& s, std::string& text);
// A decimal number in 1..65535 (a resource or command id).
bool ReadId(const std::string& word, int& value);
// A decimal number in min..max.
bool ReadInt(const std::string& word, int min, int max, int& value);

// Walks a text line by line, counting lines from 1.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line);
    int Number() const { return number_; }

private:
    std::string_view text_;
    size_t pos_ = 0;
    int number_ = 0;
};

// Reads a description file whole and parses it with parse(text, out, error);
// a fault names the file.
template <class Out, class Parse>
bool LoadFile(const std::string& path, Out& out, std::string& error, Parse parse) {
    std::string text;
    if (!ReadFileWhole(path, text)) {
        error = "cannot read '" + path + "'";
        return false;
    }
    if (!parse(text, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace description
}  // namespace host
