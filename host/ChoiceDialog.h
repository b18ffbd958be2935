#pragma once
#include <deque>
#include <string>
#include <vector>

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
// Null restores the default, which asks nobody and takes the first entry.
void SetChoiceDialog(ChoiceDialog* dialog);

// Records every dialog and answers from a queue (the first entry when empty).
class ScriptedChoiceDialog : public ChoiceDialog {
public:
    struct Shown {
        std::string title, text;
        std::vector<std::string> items;
        std::string ok, cancel;
    };
    int Choose(const std::string& title, const std::string& text, const std::vector<std::string>& items,
               const std::string& ok, const std::string& cancel) override {
        shown.push_back({title, text, items, ok, cancel});
        if (answers.empty()) return items.empty() ? -1 : 0;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<Shown> shown;
    std::deque<int> answers;
};

class ScopedChoiceDialog {
public:
    explicit ScopedChoiceDialog(ChoiceDialog* d) { SetChoiceDialog(d); }
    ~ScopedChoiceDialog() { SetChoiceDialog(nullptr); }
    ScopedChoiceDialog(const ScopedChoiceDialog&) = delete;
    ScopedChoiceDialog& operator=(const ScopedChoiceDialog&) = delete;
};

}  // namespace host
