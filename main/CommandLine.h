#pragma once
#include <string>

// The working command line (no fixed size: the settings' Options are
// appended to it whole) and what the switches found in it.
struct CommandLine {
    std::string text;
    std::string programPath;
    std::string programDirectory;  // with its trailing '/'
};
extern CommandLine WorkingCommandLine;

// The process arguments as one command line, quoted so that the argument
// tokenizer gives them back as they were.
std::string JoinArguments(int argc, char** argv);

// Finds the program path (the first argument without a leading minus sign)
// and the program directory (the executable's own directory on this platform).
void ReadProgramPath(const std::string& commandLine);

// Applies every switch of the command line in order: -A, -D, -D2, -I, -M, -S,
// -W and --SELDRIVER (letters in either case); other minus tokens are ignored.
void ParseSwitches(const std::string& commandLine);

// Appends the settings' Options text to the working command line.
void AppendOptions(const std::string& options);
