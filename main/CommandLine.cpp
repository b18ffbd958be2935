#include "main/CommandLine.h"

#include "foundation/ArgTokenizer.h"
#include "foundation/Cp932.h"
#include "host/ProgramDirectory.h"
#include "main/state/GameSettings.h"

CommandLine WorkingCommandLine;

namespace {

// The length of the character at i as the argument tokenizer reads it: a lead
// byte takes the next byte with it unless that is a line break.
size_t CharLengthAt(std::string_view text, size_t i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\n';
    return cp932::IsLeadByte(static_cast<unsigned char>(text[i])) && next != '\n' && next != '\r' ? 2 : 1;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// One argument as the tokenizer gives it back. An argument with blanks is
// written as runs inside quotes, where backslashes are plain characters; each
// quote of the argument stands outside them as \". Without blanks the runs
// stand bare: there a backslash is plain unless a quote follows, and the only
// quote that can follow one is the \" of the argument's own quote, whose
// backslash keeps the first one plain.
void AppendArgument(std::string& line, std::string_view a) {
    if (a.empty()) {
        line += "\"\"";
        return;
    }
    bool blanks = false;
    for (size_t i = 0; i < a.size(); i += CharLengthAt(a, i)) blanks = blanks || IsBlank(a[i]);
    size_t runStart = 0;
    auto endRun = [&](size_t end) {
        if (end == runStart) return;
        if (blanks) line += '"';
        line.append(a.substr(runStart, end - runStart));
        if (blanks) line += '"';
    };
    for (size_t i = 0; i < a.size(); i += CharLengthAt(a, i)) {
        if (a[i] != '"') continue;
        endRun(i);
        line += "\\\"";
        runStart = i + 1;
    }
    endRun(a.size());
}

}  // namespace

std::string JoinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) line += ' ';
        AppendArgument(line, argv[i]);
    }
    return line;
}

void ReadProgramPath(const std::string& commandLine) {
    ArgTokenizer t(commandLine.c_str());
    WorkingCommandLine.programPath.clear();
    while (const char* a = t.Next()) {
        if (a[0] != '-') {
            WorkingCommandLine.programPath = a;
            break;
        }
    }
    WorkingCommandLine.programDirectory = host::ProgramDirectory();
}

void ParseSwitches(const std::string& commandLine) {
    DebugLevel = 0;
    bool pathSeen = false;
    ArgTokenizer t(commandLine.c_str());
    while (const char* a = t.Next()) {
        if (a[0] != '-') {
            if (!pathSeen) {
                WorkingCommandLine.programPath = a;
                WorkingCommandLine.programDirectory = host::ProgramDirectory();
                pathSeen = true;
            }
            continue;
        }
        if (a[1] == '-') {
            if (cp932::EqualsNoCase(a + 2, "SELDRIVER")) SelectDriver = 1;
            continue;
        }
        switch (cp932::ToUpperAscii(a[1])) {
            case 'A':
                UseArchives = 1;
                break;
            case 'D':
                DebugLevel = a[2] == '2' ? 2 : 1;
                break;
            case 'I':
                NoCursorSampling = 1;
                break;
            case 'M':
                NoMmx = 1;
                break;
            case 'S':
                SoundFlag = 0;
                break;
            case 'W':
                Settings.FullScreen = 0;
                break;
            default:
                break;
        }
    }
}

void AppendOptions(const std::string& options) {
    if (options.empty()) return;
    WorkingCommandLine.text += ' ';
    WorkingCommandLine.text += options;
}
