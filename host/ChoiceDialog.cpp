/*
 * Holds the process's choice dialog behind one pointer. While that pointer is null,
 * GetChoiceDialog hands out a fallback that takes entry 0, or answers -1 as a cancel for an empty
 * list.
 */
#include "host/ChoiceDialog.h"

namespace host {
namespace {

class FirstEntry : public ChoiceDialog {
public:
    int Choose(const std::string&, const std::string&, const std::vector<std::string>& items, const std::string&,
               const std::string&) override {
        return items.empty() ? -1 : 0;
    }
};

FirstEntry firstEntry;
ChoiceDialog* installed = nullptr;

}  // namespace

ChoiceDialog& GetChoiceDialog() {
    return installed ? *installed : firstEntry;
}
ChoiceDialog* SetChoiceDialog(ChoiceDialog* d) {
    ChoiceDialog* previous = installed;
    installed = d;
    return previous;
}

}  // namespace host
