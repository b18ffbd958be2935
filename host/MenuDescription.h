#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The menu bar and accelerator keys as described in resources/menu.txt.
// Captions are UTF-8 as the file holds them; '&' marks the mnemonic letter.
struct MenuItem {
    enum Kind { Popup, Command, Separator };
    Kind kind = Command;
    int id = 0;          // command id (Command)
    bool radio = false;  // one of a radio group
    std::string caption;
    std::vector<MenuItem> children;  // Popup
};

struct Accelerator {
    std::string keyName;  // a key name the backend resolves ("F10", "Return", "Z")
    bool ctrl = false, alt = false, shift = false;
    int id = 0;
};

struct MenuDescription {
    int menuId = 0;
    std::vector<MenuItem> bar;  // top-level popups in order
    int acceleratorId = 0;
    std::vector<Accelerator> accelerators;
};

// Parses the description. Lines: "menu N", "accelerators N", then indented
// "popup \"caption\"", "item ID \"caption\" [radio]", "separator", and for
// accelerators "[Ctrl+][Alt+][Shift+]KEY ID". Indentation (two blanks a level)
// gives the nesting. '#' starts a comment line. Returns false with the line
// number and the fault in error.
bool ParseMenuDescription(std::string_view text, MenuDescription& out, std::string& error);

// Reads the description from a file; false with the file named in error.
bool LoadMenuDescription(const std::string& path, MenuDescription& out, std::string& error);

// Every command item of the bar, depth first (helpers for backends and tests).
void CollectCommands(const std::vector<MenuItem>& items, std::vector<const MenuItem*>& out);

}  // namespace host
