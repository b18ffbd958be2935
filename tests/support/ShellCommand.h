#pragma once
// Display tests drive xdotool and read what it prints.
#include <string>

namespace testing_support {

// What a command printed on its standard output, trailing blanks and line
// ends removed.
std::string Shell(const std::string& command);

}  // namespace testing_support
