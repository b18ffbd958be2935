#pragma once
#include <string>
#include <vector>

#include "host/Dialog.h"

namespace host::gtk {

// Dialogs as GTK windows built from their descriptions: modal, transient for
// their owner, centred over it and kept above it. The controls sit where the
// description puts them, in pixels of the dialog font's base units. Signal
// handlers only queue what the controls report; the procedure runs from the
// dialog's own loop, in plain C++.
class GtkDialogHost : public DialogHost {
public:
    GtkDialogHost();
    int Run(const DialogDescription& description, DialogProcedure& procedure, DialogOwner owner) override;
};

// The innermost open dialog as its widgets show it (for tests of the backend).
struct GtkControlState {
    int id = 0;
    ControlKind kind = ControlKind::Label;
    std::string text;                         // UTF-8 as the widget holds it, mnemonics marked with '_'
    int x = 0, y = 0, width = 0, height = 0;  // the allocation in the dialog's client area
    bool visible = false, sensitive = false, focused = false;
};
struct GtkDialogState {
    std::string title;                        // UTF-8
    int x = 0, y = 0, width = 0, height = 0;  // the client area on the screen
    bool modal = false, transientForOwner = false, keptAbove = false;
    int ownerX = 0, ownerY = 0, ownerWidth = 0, ownerHeight = 0;  // the owner's client area (0 without owner)
    std::vector<GtkControlState> controls;
};
bool InspectOpenDialog(GtkDialogState& out);

}  // namespace host::gtk
