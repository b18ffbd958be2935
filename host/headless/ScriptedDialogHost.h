#pragma once
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Dialog.h"
#include "host/DialogUnits.h"

namespace host {

// One thing the user does in the open dialog, as the replay tool's input
// writes it after "dialog": "ID press", "ID text TEXT" (UTF-8 in the line,
// CP932 here), "ID check 0|1", "ID select N", "ID value N", "ID key NAME".
//  - press: clicks a button, check box or radio button; on a list box it
//    double-clicks the selected line.
//  - text: types TEXT into an edit in place of what it holds (held to the
//    edit's limit, digits only where the edit takes only digits).
//  - check: clicks a check box or radio button unless it already reads so.
//  - select: chooses line N of a list or combo box.
//  - value: drags a slider to position N, or sets an up-down control to N.
//  - key: puts the focus on control ID (0 leaves it where it is) and
//    presses RETURN, ESCAPE, TAB, UP, DOWN, LEFT, RIGHT, HOME, END, PRIOR or
//    NEXT.
// Each but value on an up-down control moves the focus to the control first,
// as a click does. A disabled or missing control does nothing.
struct DialogEvent {
    enum Kind { Press, Text, Check, Select, Value, Key };
    Kind kind = Press;
    int id = 0;
    std::string text;  // Text: CP932
    int value = 0;     // Check, Select, Value
    DialogKey key = DialogKey::Return;
};

// Reads one event; false with the fault in error.
bool ParseDialogEvent(std::string_view line, DialogEvent& out, std::string& error);
bool ParseDialogKey(std::string_view name, DialogKey& out);

// A control of a scripted dialog as the procedure left it.
struct ScriptedControl {
    DialogControl description;
    std::string text;  // CP932
    bool enabled = true;
    bool removed = false;
    bool checked = false;
    std::vector<std::string> items;  // CP932
    int selection = -1;
    int min = 0, max = 100, page = 20, position = 0;
    int limit = kDefaultEntryLimit;
    DialogPicture picture;  // the last picture shown (previews)
};

// The dialog layer without a screen, for tests and the replay tool: each
// dialog runs its procedure over controls made from its description and
// takes the queued events in order; when none is left (and refill brings
// none) it gets Esc. Everything a dialog did is recorded.
class ScriptedDialogHost : public DialogHost {
public:
    struct Shown {
        int dialogId = 0;
        DialogOwner owner = DialogOwner::Current;
        std::string caption;  // CP932, as the dialog ended
        int result = -1;
        bool closed = false;           // by the procedure (false: it ignored Esc at the end and was taken down)
        std::vector<std::string> log;  // CP932: "> EVENT" for each event taken, then what the procedure did
        std::vector<ScriptedControl> controls;
        const ScriptedControl* Find(int id) const;
    };

    int Run(const DialogDescription& description, DialogProcedure& procedure, DialogOwner owner) override;

    std::deque<DialogEvent> events;
    // Asked for more events when the queue is empty; false when there are none.
    std::function<bool()> refill;
    // The units previews are measured in: fixed, so that results do not
    // depend on the fonts installed.
    DialogBaseUnits baseUnits = kFallbackBaseUnits;
    // Every dialog in the order it opened (nested ones after their owner).
    std::vector<Shown> shown;

    // Queues events written as the replay tool writes them; false (with the
    // line's fault) when one does not read.
    bool Queue(const std::vector<std::string>& lines, std::string& error);
};

}  // namespace host
