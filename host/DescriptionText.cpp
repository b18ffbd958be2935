/*
 * Cuts description text into lines, words, quoted strings and checked numbers. Lines hands out
 * views into the text, which must outlive them; ReadWord and ReadQuoted then take items off the
 * front of such a view, so calls follow the order of the items.
 */
#include "host/DescriptionText.h"

#include <cerrno>
#include <cstdlib>

namespace host::description {

std::string_view TrimEnd(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool ReadWord(std::string_view& s, std::string& word) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    if (s.empty()) return false;
    size_t end = s.find(' ');
    word = std::string(s.substr(0, end));
    s = end == std::string_view::npos ? std::string_view() : s.substr(end);
    return true;
}

bool ReadQuoted(std::string_view& s, std::string& text) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    if (s.empty() || s.front() != '"') return false;
    size_t close = s.find('"', 1);
    if (close == std::string_view::npos) return false;
    text = std::string(s.substr(1, close - 1));
    s = s.substr(close + 1);
    return true;
}

bool ReadInt(const std::string& word, int min, int max, int& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(word.c_str(), &end, 10);
    // The range test comes before the cast to int, and errno catches what overflows long; on
    // failure value keeps its old content.
    if (*end != '\0' || errno != 0 || v < min || v > max) return false;
    value = static_cast<int>(v);
    return true;
}

bool ReadId(const std::string& word, int& value) {
    return ReadInt(word, 1, 65535, value);
}

bool Lines::Next(std::string_view& line) {
    if (pos_ > text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    line = TrimEnd(text_.substr(pos_, end == std::string_view::npos ? end : end - pos_));
    // One past the size marks the end, so a text that ends in a newline yields a last empty line:
    // "a\n" gives "a", then "".
    pos_ = end == std::string_view::npos ? text_.size() + 1 : end + 1;
    ++number_;
    return true;
}

}  // namespace host::description
