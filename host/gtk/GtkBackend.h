#pragma once
#include <string>

namespace host::gtk {

// Starts GTK and installs the GTK display, message boxes and dialogs as the host's.
// False (with the reason) when there is no display to open.
bool Install(int* argc, char*** argv, std::string& error);
// Puts back what was installed before and releases the backend.
void Uninstall();

}  // namespace host::gtk
