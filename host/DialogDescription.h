#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The dialog boxes as described in resources/dialogs.txt: per dialog its id,
// caption and client size, and per control its kind, id, text, rectangle and
// styles. Sizes and positions are dialog units (see DialogUnits.h). Texts are
// UTF-8 as the file holds them; '&' marks a mnemonic letter.

// A control without an id of its own (labels, group boxes).
constexpr int kNoControlId = -1;
// The command ids of Enter and Esc (and of the close box).
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

enum class ControlKind {
    Label,     // static text
    Group,     // group box
    Button,    // push button
    Radio,     // auto radio button
    Check,     // auto check box
    Edit,      // single-line edit
    List,      // list box, one line selected at most
    Combo,     // drop-down list combo box
    Trackbar,  // slider
    UpDown,    // the arrows of a number edit
    Frame,     // static frame, drawn into as a preview
};

struct DialogRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct DialogControl {
    ControlKind kind = ControlKind::Label;
    int id = kNoControlId;
    std::string text;
    DialogRect rect;
    bool isDefault = false;   // Button: the default push button (Enter)
    bool groupStart = false;  // Radio: the first of a group of radio buttons
    bool digits = false;      // Edit: only the digits 0-9 can be typed
    bool sorted = false;      // List: lines are kept in order
    bool keepScroll = false;  // List: the vertical scroll bar stays visible
    bool vertical = false;    // Trackbar: vertical (position 0 at the top)
    bool buddy = false;       // UpDown: bound to the edit before it, showing its number
};

struct DialogDescription {
    int id = 0;
    std::string caption;
    int width = 0, height = 0;
    bool systemMenu = true;  // a close box (and Alt+F4) on the title bar
    std::vector<DialogControl> controls;

    // The first control with this id, or null.
    const DialogControl* Find(int controlId) const;
    // The index of that control in controls, or -1.
    int IndexOf(int controlId) const;
    // The id Enter sends: the default push button's, else the OK id.
    int DefaultId() const;
    // The first and last index of the radio group the control at index
    // belongs to (a run of radio buttons opened by one marked as first).
    void RadioGroup(int index, int& first, int& last) const;
    // The edit an up-down control at index is bound to (its buddy), or -1.
    int BuddyOf(int index) const;
    // The up-down control bound to the edit at index, or -1.
    int UpDownOf(int index) const;
};

struct DialogCatalogue {
    std::vector<DialogDescription> dialogs;
    const DialogDescription* Find(int dialogId) const;
};

// Parses the descriptions. A block opens with
//   dialog ID "CAPTION" WIDTH HEIGHT [nosysmenu]
// and holds one control a line, indented by two blanks:
//   KIND ID ["TEXT"] X Y WIDTH HEIGHT [FLAG...]
// KIND is label, group, button, radio, check, edit, list, combo, trackbar,
// updown or frame; ID is a number 1-65535 or '-' for none; the flags are
// default (button), group (radio: first of its group), digits (edit), sorted
// and scrollbar (list), vertical (trackbar), buddy (updown). '#' starts a
// comment line. Returns false with the line number and the fault in error.
bool ParseDialogDescriptions(std::string_view text, DialogCatalogue& out, std::string& error);

// Reads the descriptions from a file; false with the file named in error.
bool LoadDialogDescriptions(const std::string& path, DialogCatalogue& out, std::string& error);

}  // namespace host
