/*
 * Supplies the characters of a text to the lexer and the branch-table reader, with line counting
 * and a small push-back stack. Except for the bulk copy in ReadLineInto, the reading methods go
 * through ReadChar, which empties the stack before it touches the text. The skip and run readers
 * find their end by reading one character too many and giving it back, so they need a free slot on
 * the stack.
 */
#include "textscript/ScriptReader.h"

#include <cstring>

#include "foundation/Cp932.h"
#include "foundation/ExceptionHandle.h"
#include "textscript/ScriptError.h"

ScriptReader::ScriptReader() : fileName_{} {}

void ScriptReader::SetFileName(const char* name) {
    cp932::CopyBounded(fileName_, sizeof fileName_, name ? name : "");
}

// The text is not copied; it has to stay alive and unchanged while it is read.
void ScriptReader::StartReading(std::string_view text) {
    start_ = text.data();
    end_ = text.data() + text.size();
    read_ = start_;
    if (!text.empty() && text[0] == '\0') {
        // A header shorter than its 128 bytes leaves nothing to read.
        read_ = text.size() > static_cast<size_t>(kHeaderSize) ? start_ + kHeaderSize : end_;
    }
    pushCount_ = 0;
    line_ = 1;
}

// Characters come back in reverse order of being given back. Uncounting a line break here balances
// the count ReadChar adds when it returns it again.
void ScriptReader::UnreadChar(int c) {
    if (pushCount_ >= kPushBackSize) ORVELLA_THROW("ScriptReader: push-back stack overflow");
    pushBack_[pushCount_++] = static_cast<unsigned char>(c);
    if (c == '\n') --line_;
}

int ScriptReader::ReadCharNoComment() {
    int c = ReadChar();
    if (c != '/') return c;
    int d = ReadChar();
    if (d != '/') {
        // A lone slash is an ordinary character: "a/b" reads as 'a', '/', 'b'.
        UnreadChar(d);
        return '/';
    }
    for (;;) {
        int e = ReadChar();
        if (e == '\n' || e == 0) return e;
    }
}

void ScriptReader::SkipBlanks() {
    int c;
    do c = ReadChar();
    while (c == ' ' || c == '\t');
    UnreadChar(c);
}

void ScriptReader::SkipSpace() {
    int c;
    do c = ReadChar();
    while (c == ' ' || c == '\t' || c == '\n');
    // The 0 at the end of the text can be given back too; it simply reads as 0 again.
    UnreadChar(c);
}

void ScriptReader::SkipLine() {
    for (;;) {
        int c = ReadChar();
        if (c == '\n') return;
        if (c == 0) {
            UnreadChar(0);
            return;
        }
    }
}

int ScriptReader::ReadLineInto(char* buffer, size_t size, size_t& length) {
    // Characters given back come first, one by one.
    while (pushCount_ > 0) {
        int c = ReadChar();
        if (c == '\n' || c == 0) {
            buffer[length] = '\0';
            return c;
        }
        // One byte is kept for the zero: with size 1024, the 1023rd character fits and the next
        // one raises the error.
        if (length + 1 >= size) RaiseTooLong(size - 1);
        buffer[length++] = static_cast<char>(c);
    }
    // Then the text itself, a run of bytes at a time.
    const char* p = read_;
    while (p != end_ && *p != '\r' && *p != '\n' && *p != '\0') ++p;
    // The push-back stack is empty by now, so read_ is the true position and the bytes can be
    // copied directly.
    size_t run = static_cast<size_t>(p - read_);
    if (length + run + 1 > size) RaiseTooLong(size - 1);
    std::memcpy(buffer + length, read_, run);
    length += run;
    buffer[length] = '\0';
    read_ = p;
    return ReadChar();  // the line break (counted), or 0 at the end
}

// With no digit ahead the result is 0 and an empty string.
size_t ScriptReader::ReadDigits(char* buffer, size_t size) {
    size_t n = 0;
    int c;
    while (IsDigit(c = ReadChar())) {
        if (n + 1 >= size) RaiseTooLong(size - 1);
        buffer[n++] = static_cast<char>(c);
    }
    UnreadChar(c);
    buffer[n] = '\0';
    return n;
}

size_t ScriptReader::ReadWord(char* buffer, size_t size) {
    size_t n = 0;
    int c;
    while (IsWordChar(c = ReadChar())) {
        if (n + 1 >= size) RaiseTooLong(size - 1);
        buffer[n++] = static_cast<char>(c);
    }
    UnreadChar(c);
    buffer[n] = '\0';
    return n;
}

void ScriptReader::RaiseTooLong(size_t limit) const {
    throw TextScript::ScriptError2(line_, "文字列が長すぎます。(%zu バイトまで)", limit);
}
