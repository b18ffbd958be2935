#pragma once
#include <cstddef>
#include <string_view>

// The character reader of script texts and of the branch table: line breaks
// (CR LF, CR, LF) read as one '\n' and are counted, a small push-back stack
// gives characters back, and the end of the text reads as 0. Reading never
// goes past the end of the text nor past its first zero byte.
class ScriptReader {
public:
    static constexpr int kFileNameSize = 80;
    static constexpr int kPushBackSize = 4;
    static constexpr int kHeaderSize = 128;

    ScriptReader();

    // The name used in error reports, cut at a character boundary to 79 bytes.
    void SetFileName(const char* name);
    const char* FileName() const { return fileName_; }

    // Starts reading a text: a first byte of 0 marks a 128-byte header that
    // is skipped; the push-back stack is emptied and the line is 1.
    void StartReading(std::string_view text);

    int Line() const { return line_; }

    // The next character 0-255; '\n' for a line break, 0 at the end.
    int ReadChar() {
        if (pushCount_ > 0) {
            int c = pushBack_[--pushCount_];
            if (c == '\n') ++line_;
            return c;
        }
        if (read_ == end_) return 0;
        unsigned char c = static_cast<unsigned char>(*read_);
        if (c == 0) return 0;  // the terminating zero is never passed
        ++read_;
        if (c == '\r') {
            if (read_ != end_ && *read_ == '\n') ++read_;
            ++line_;
            return '\n';
        }
        if (c == '\n') ++line_;
        return c;
    }

    // Gives a character back; a line break given back is uncounted.
    void UnreadChar(int c);

    // ReadChar without comments of two slashes: such a comment reads as the
    // line break that ends it (or 0 at the end of the text).
    int ReadCharNoComment();

    void SkipBlanks();  // spaces and tabs
    void SkipSpace();   // spaces, tabs and line breaks
    void SkipLine();    // through the next line break; the end is given back

    // The run of digits (ReadDigits) or word characters (digits, '@', letters,
    // '_'; ReadWord) that follows, zero-terminated in buffer; the first other
    // character is given back. A run that does not fit in size - 1 bytes is a
    // ScriptError2 naming the line. Returns the length.
    size_t ReadDigits(char* buffer, size_t size);
    size_t ReadWord(char* buffer, size_t size);

    static bool IsDigit(int c) { return c >= '0' && c <= '9'; }
    static bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    static bool IsWordChar(int c) { return IsDigit(c) || IsLetter(c) || c == '@' || c == '_'; }

    // Appends the rest of the line (up to its line break or the end of the
    // text) to buffer from length on, keeping a terminating zero within size
    // bytes; the line break is read. Returns '\n' after a line break, 0 at the
    // end. A line that does not fit is a ScriptError2 naming the line.
    int ReadLineInto(char* buffer, size_t size, size_t& length);

    // Raises the error for a token or line longer than limit bytes.
    [[noreturn]] void RaiseTooLong(size_t limit) const;

protected:
    char fileName_[kFileNameSize];
    int line_ = 1;
    const char* read_ = nullptr;
    const char* end_ = nullptr;
    const char* start_ = nullptr;
    unsigned char pushBack_[kPushBackSize] = {};
    int pushCount_ = 0;
};
