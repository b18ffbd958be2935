/*
 * Answers a choice box without showing it: each Choose call is recorded in shown and takes the
 * next queued answer, which is returned without a check against items.
 */
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "host/ChoiceDialog.h"

namespace host {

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
        // Without a queued answer the result is index 0, or -1 when there are no items.
        if (answers.empty()) return items.empty() ? -1 : 0;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<Shown> shown;
    std::deque<int> answers;
};

}  // namespace host
