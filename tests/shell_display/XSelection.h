#pragma once
#include <string>

// The text of the display's primary selection (what a window has selected),
// as UTF-8; empty when nothing is selected or no answer comes in two seconds.
std::string PrimarySelection();
