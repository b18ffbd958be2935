#pragma once
#include <string>
#include <vector>

#include "host/ScopedInstall.h"

namespace host {

// A modal dialog with a text, a list to choose one entry from (the first is
// selected at the start), and an OK and a cancel button. Texts are CP932.
// Returns the index chosen with OK, or -1 for cancel.
class ChoiceDialog {
public:
    virtual ~ChoiceDialog() = default;
    virtual int Choose(const std::string& title, const std::string& text, const std::vector<std::string>& items,
                       const std::string& ok, const std::string& cancel) = 0;
};

ChoiceDialog& GetChoiceDialog();
// Installs a dialog and returns the one installed before. Null stands for the
// default, which asks nobody and takes the first entry.
ChoiceDialog* SetChoiceDialog(ChoiceDialog* dialog);

using ScopedChoiceDialog = ScopedInstall<ChoiceDialog*, SetChoiceDialog>;

}  // namespace host
