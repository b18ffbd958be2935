#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>

// Splits a command line into arguments. An argument "@name" is replaced by
// the arguments read from the text file of that name (one level: "@" inside
// the file is an ordinary argument). Quoting: "..." keeps blanks, tabs and
// backslashes; \" gives a quote; any other backslash stays. Two-byte
// characters are taken whole, so a second byte 0x5C is never a backslash.
class ArgTokenizer {
public:
    static constexpr int kTokenSize = 256;  // 255 bytes and the terminating zero

    explicit ArgTokenizer(const char* text);
    ~ArgTokenizer();
    ArgTokenizer(const ArgTokenizer&) = delete;
    ArgTokenizer& operator=(const ArgTokenizer&) = delete;

    void SetText(const char* text);

    // The next argument, valid until the next call, or null at the end. A
    // longer argument than the buffer holds is cut at a character boundary.
    const char* Next();

    const char* NextFromText();
    // Opens the response file. A file that cannot be opened shows "File not
    // found '%s'" (caption "Error", warning icon) and ends the program with
    // exit code 1 (ExitProgram); if the exit handler returns, false.
    bool OpenResponseFile(const char* name);
    void CloseResponseFile();

private:
    std::unique_ptr<char[]> token_;
    const char* text_ = nullptr;
    int32_t state_ = 0;  // 1 reading the text, 2 reading a response file, 0 finished
    std::FILE* responseFile_ = nullptr;
};

// Reads the next argument of a response file into buffer (size bytes). Like
// the text, but newlines (LF, CR) are skipped before an argument and end an
// argument and a quoted part. Null at the end of the file.
const char* ReadFileToken(char* buffer, std::FILE* file, int size = ArgTokenizer::kTokenSize);
