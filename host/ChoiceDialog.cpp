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
ChoiceDialog* current = &firstEntry;

}  // namespace

ChoiceDialog& GetChoiceDialog() {
    return *current;
}
void SetChoiceDialog(ChoiceDialog* d) {
    current = d ? d : &firstEntry;
}

}  // namespace host
