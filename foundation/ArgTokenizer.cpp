#include "foundation/ArgTokenizer.h"

#include <unistd.h>

#include "foundation/Cp932.h"
#include "foundation/DebugOutput.h"
#include "foundation/FileDescriptor.h"
#include "foundation/ProgramExit.h"
#include "host/MessageBoxHost.h"

namespace {

constexpr int kEnd = -1;

// The characters of the command line.
class TextSource {
public:
    explicit TextSource(const char*& p) : p_(p) {}
    int Peek() const { return *p_ ? static_cast<unsigned char>(*p_) : kEnd; }
    int Get() { return *p_ ? static_cast<unsigned char>(*p_++) : kEnd; }

private:
    const char*& p_;
};

// The characters of a response file.
class FileSource {
public:
    explicit FileSource(std::FILE* f) : f_(f) {}
    int Peek() {
        int c = std::getc(f_);
        if (c != EOF) std::ungetc(c, f_);
        return c == EOF ? kEnd : c;
    }
    int Get() {
        int c = std::getc(f_);
        return c == EOF ? kEnd : c;
    }

private:
    std::FILE* f_;
};

// Appends to the token buffer without ever writing past it. Once a character
// does not fit, everything after it is dropped too, so the token is cut at a
// character boundary.
class TokenWriter {
public:
    TokenWriter(char* buf, int size) : buf_(buf), size_(size) {}
    void Put(char c) { PutChar(&c, 1); }
    void PutChar(const char* bytes, int n) {
        if (full_ || len_ + n > size_ - 1) {
            full_ = true;
            return;
        }
        for (int i = 0; i < n; ++i) buf_[len_++] = bytes[i];
    }
    const char* Finish() {
        buf_[len_] = '\0';
        return buf_;
    }

private:
    char* buf_;
    int size_;
    int len_ = 0;
    bool full_ = false;
};

bool IsBlank(int c) {
    return c == ' ' || c == '\t';
}
bool IsNewline(int c) {
    return c == '\n' || c == '\r';
}

// Takes the character that starts with lead (already read) whole.
template <class Source>
void TakeChar(Source& src, TokenWriter& out, int lead) {
    char bytes[2] = {static_cast<char>(lead), 0};
    if (cp932::IsLeadByte(static_cast<unsigned char>(lead))) {
        int second = src.Peek();
        // A newline or the end is no second byte: the lead byte stands alone.
        if (second != kEnd && !IsNewline(second)) {
            bytes[1] = static_cast<char>(src.Get());
            out.PutChar(bytes, 2);
            return;
        }
    }
    out.PutChar(bytes, 1);
}

// Collects one argument after the leading separators were skipped and the
// source is not at its end. lineMode: a newline also ends the argument and a
// quoted part. The separator that ends the argument is consumed.
template <class Source>
void Collect(Source& src, TokenWriter& out, bool lineMode) {
    for (;;) {
        int c = src.Get();
        if (c == kEnd || IsBlank(c)) return;
        if (lineMode && IsNewline(c)) return;
        if (c == '"') {
            for (;;) {
                int q = src.Peek();
                if (q == kEnd) return;
                if (lineMode && IsNewline(q)) {
                    src.Get();
                    return;
                }
                src.Get();
                if (q == '"') break;
                TakeChar(src, out, q);
            }
        } else if (c == '\\') {
            if (src.Peek() == '"') {
                src.Get();
                out.Put('"');
            } else {
                out.Put('\\');  // the next character goes through these rules
            }
        } else {
            TakeChar(src, out, c);
        }
    }
}

}  // namespace

ArgTokenizer::ArgTokenizer(const char* text) : token_(new char[kTokenSize]) {
    token_[0] = '\0';
    SetText(text);
}

ArgTokenizer::~ArgTokenizer() {
    CloseResponseFile();
}

void ArgTokenizer::SetText(const char* text) {
    state_ = 1;
    text_ = text ? text : "";
}

const char* ArgTokenizer::NextFromText() {
    TextSource src(text_);
    while (IsBlank(src.Peek())) src.Get();
    if (src.Peek() == kEnd) {
        state_ = 0;
        return nullptr;
    }
    TokenWriter out(token_.get(), kTokenSize);
    Collect(src, out, false);
    if (src.Peek() == kEnd) state_ = 0;
    return out.Finish();
}

const char* ReadFileToken(char* buffer, std::FILE* file, int size) {
    if (!buffer || size <= 0 || !file) return nullptr;
    FileSource src(file);
    for (;;) {
        int c = src.Peek();
        if (c == kEnd) return nullptr;
        if (!IsBlank(c) && !IsNewline(c)) break;
        src.Get();
    }
    TokenWriter out(buffer, size);
    Collect(src, out, true);
    return out.Finish();
}

bool ArgTokenizer::OpenResponseFile(const char* name) {
    CloseResponseFile();
    // Only a regular file holds arguments: a directory would open here and
    // read as empty, a named pipe would wait for a writer.
    const int fd = OpenRegularFile(name);
    if (fd >= 0) {
        responseFile_ = ::fdopen(fd, "r");
        if (responseFile_) return true;
        ::close(fd);
    }
    char text[1024];
    cp932::FormatBounded(text, sizeof text, "File not found '%s'", name);
    ShowMessageBox(text, "Error", host::mb::Ok | host::mb::IconWarning);
    ExitProgram(1);
    return false;
}

void ArgTokenizer::CloseResponseFile() {
    if (responseFile_) std::fclose(responseFile_);
    responseFile_ = nullptr;
}

const char* ArgTokenizer::Next() {
    while (state_ != 0) {
        if (state_ == 1) {
            const char* token = NextFromText();
            if (!token) return nullptr;
            if (token[0] != '@' || token[1] == '\0') return token;
            if (!OpenResponseFile(token + 1)) {
                // Only when a test's exit handler returned: go on with the text.
                if (*text_ == '\0') state_ = 0;
                continue;
            }
            state_ = 2;
        }
        if (const char* token = ReadFileToken(token_.get(), responseFile_, kTokenSize)) return token;
        CloseResponseFile();
        state_ = *text_ == '\0' ? 0 : 1;
    }
    return nullptr;
}
