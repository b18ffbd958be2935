#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/DialogDescription.h"
#include "host/DialogPicture.h"
#include "host/ScopedInstall.h"

// The dialog layer. A dialog is a procedure (its state and handlers, free of
// any toolkit) over a view of its controls; the backend builds the view from
// the dialog's description and runs it modally. Every text is CP932.
//
// A procedure is written like this:
//
//   class NameDialogProc : public host::DialogProcedure {
//   public:
//       void OnInit(host::DialogView& v) override {
//           v.LimitText(kNameEdit, 8);
//           v.SetText(kNameEdit, name);
//       }
//       void OnCommand(host::DialogView& v, int id, host::CommandCode) override {
//           if (id == host::kIdOk && !v.GetText(kNameEdit).empty()) v.Close(1);
//           if (id == host::kIdCancel) v.Close(-1);
//       }
//   };
//   NameDialogProc proc;
//   int result = host::RunDialog(116, proc);
//
// Questions and error boxes of a procedure go through the message-box host
// (ShowMessageBox), which shows them over the open dialog.
namespace host {

// What a command reports: a button (or check box, radio button) was clicked,
// or a list line was double-clicked.
enum class CommandCode { Clicked, DoubleClicked };

// A slider's or an up-down control's notification, with the system's codes.
enum class ScrollCode {
    LineUp = 0,         // Up or Left: one step towards the minimum
    LineDown = 1,       // Down or Right: one step towards the maximum
    PageUp = 2,         // Page Up: a page towards the minimum
    PageDown = 3,       // Page Down: a page towards the maximum
    ThumbPosition = 4,  // the thumb was put at a position
    ThumbTrack = 5,     // the thumb is being dragged
    Top = 6,            // Home: the minimum
    Bottom = 7,         // End: the maximum
};

// The keys a dialog handles itself; the others go to the focused control.
// BackTab is Shift+Tab.
enum class DialogKey { Return, Escape, Tab, BackTab, Up, Down, Left, Right, Home, End, PageUp, PageDown };

// The default limit of an edit, in bytes, until a procedure sets one.
constexpr int kDefaultEntryLimit = 30000;

// The controls of an open dialog, by control id. Calls on an id the dialog
// does not have (or has removed) do nothing and read as empty, 0 or -1.
class DialogView {
public:
    virtual ~DialogView() = default;

    // The title bar.
    virtual void SetCaption(const std::string& text) = 0;
    // The text of a label, button, group box or edit (a combo box reads as
    // its selected line). Setting an edit's text is not held to its limit;
    // only typing is.
    virtual void SetText(int id, const std::string& text) = 0;
    virtual std::string GetText(int id) = 0;
    virtual void Enable(int id, bool enabled) = 0;
    virtual bool IsEnabled(int id) = 0;
    // Takes a control out of the dialog for good.
    virtual void Remove(int id) = 0;

    // Check boxes and radio buttons.
    virtual void Check(int id, bool checked) = 0;
    virtual bool IsChecked(int id) = 0;
    // Checks id and clears every other button of first..last.
    void CheckRadio(int first, int last, int id);

    // List boxes and combo boxes. A sorted list puts each line in its place
    // (byte order with ASCII letters compared without case; equal lines keep
    // the order they came in). AddItem returns the line's index.
    virtual void ClearList(int id) = 0;
    virtual int AddItem(int id, const std::string& text) = 0;
    virtual int ItemCount(int id) = 0;
    virtual std::string ItemText(int id, int index) = 0;
    // Selects a line; -1 selects none. No selection notification follows.
    virtual void Select(int id, int index) = 0;
    virtual int Selection(int id) = 0;

    // Sliders and up-down controls: range (0..100 until set), page size
    // (20 until set) and position, kept within the range. An up-down bound to
    // an edit shows its position there as a number.
    virtual void SetRange(int id, int min, int max) = 0;
    virtual void GetRange(int id, int& min, int& max) = 0;
    virtual void SetPageSize(int id, int page) = 0;
    virtual int PageSize(int id) = 0;
    virtual void SetPosition(int id, int position) = 0;
    virtual int Position(int id) = 0;

    // What can be typed into an edit, in CP932 bytes; typing stops at a
    // character boundary.
    virtual void LimitText(int id, int bytes) = 0;

    // The focus; focus changes reach the procedure's OnFocus after the
    // handler that made them returns.
    virtual void SetFocus(int id) = 0;
    virtual int Focus() = 0;

    // A preview frame: its size in pixels, and the picture it shows.
    virtual bool PreviewSize(int id, int& width, int& height) = 0;
    virtual void ShowPreview(int id, const DialogPicture& picture) = 0;

    // Ends the dialog with this result once the running handler returns;
    // notifications still waiting are dropped.
    virtual void Close(int result) = 0;
};

// A dialog's handlers. Each runs in plain C++, outside any toolkit callback;
// what it throws leaves RunDialog after the dialog is taken down.
class DialogProcedure {
public:
    virtual ~DialogProcedure() = default;
    // Before the dialog shows. Unless it sets the focus, the first control
    // that can take the focus gets it.
    virtual void OnInit(DialogView& view) {}
    // A button, check box or radio button was clicked (also by Enter, Esc,
    // Space or its mnemonic), or a list line double-clicked. Enter sends the
    // focused push button's id, else the default button's (nothing when that
    // is disabled); Esc and the close box send kIdCancel.
    virtual void OnCommand(DialogView& view, int id, CommandCode code) {}
    // The user chose another line of a list or combo box.
    virtual void OnSelectionChange(DialogView& view, int id) {}
    // A slider or up-down control moved; position is its new position.
    virtual void OnScroll(DialogView& view, int id, ScrollCode code, int position) {}
    // A control gained or lost the focus.
    virtual void OnFocus(DialogView& view, int id, bool gained) {}
};

// Whose dialog it is: the innermost open dialog's, else the main window's
// (centred over it, above it), or nobody's (centred on the desktop).
enum class DialogOwner { Current, None };

// Runs a dialog modally and returns the result it was closed with. The frame
// loop does not run meanwhile.
class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual int Run(const DialogDescription& description, DialogProcedure& procedure, DialogOwner owner) = 0;
};

DialogHost& GetDialogHost();
// Installs a host and returns the one installed before. Null stands for the
// default, which shows nothing and returns -1, as a dialog that cannot open.
DialogHost* SetDialogHost(DialogHost* host);
using ScopedDialogHost = ScopedInstall<DialogHost*, SetDialogHost>;

// Reads the descriptions the dialogs open from (replacing those read before);
// false with the reason. Without this call the first dialog reads
// resources/dialogs.txt beside the program.
bool LoadDialogCatalogue(const std::string& path, std::string& error);
// The description of a dialog, or null (with the reason) when the catalogue
// cannot be read or lacks it.
const DialogDescription* FindDialogDescription(int dialogId, std::string& error);

// Runs the dialog of that resource id. When it cannot be opened an error box
// says why and the result is -1.
int RunDialog(int dialogId, DialogProcedure& procedure, DialogOwner owner = DialogOwner::Current);

// The bytes of typed CP932 text that an edit takes: its characters, less the
// non-digits in a digits-only edit, up to the character that would pass the
// limit together with the bytes already there.
std::string AcceptTypedText(size_t bytesThere, std::string_view typed, int limit, bool digitsOnly);

// The number an edit holds: an optional sign and decimal digits that fit in
// 32 bits, nothing else. False for any other text.
bool ReadDialogNumber(std::string_view text, int& value);

// Where a sorted list puts a new line: after every line that does not sort
// after it.
size_t SortedInsertIndex(const std::vector<std::string>& lines, std::string_view text);

}  // namespace host
