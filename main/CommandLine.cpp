#include "main/CommandLine.h"

#include "foundation/ArgTokenizer.h"
#include "foundation/Cp932.h"
#include "host/ProgramDirectory.h"
#include "main/state/GameSettings.h"

CommandLine WorkingCommandLine;

std::string JoinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) line += ' ';
        std::string_view a = argv[i];
        if (a.empty()) {
            line += "\"\"";
            continue;
        }
        // Blanks travel inside quotes; a quote outside them as \".
        for (char c : a) {
            if (c == ' ' || c == '\t')
                (line += '"') += c, line += '"';
            else if (c == '"')
                line += "\\\"";
            else
                line += c;
        }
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
