/*
 * Puts scripted dialog hosts in place of the real one and reads back what the dialogs left behind.
 * Both hosts load the dialog catalogue, install themselves when constructed and restore the
 * previous host when destroyed, so nested ones must end in reverse order.
 */
#include "DialogWorld.h"

namespace game_test {

std::string U8(std::u8string_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

DialogSeat::DialogSeat() {
    std::string error;
    EXPECT_TRUE(host::LoadDialogCatalogue(ORVELLA_DIALOGS, error)) << error;
    kept_ = host::SetDialogHost(&dialogs);
}

DialogSeat::~DialogSeat() {
    host::SetDialogHost(kept_);
}

void DialogSeat::Queue(const std::vector<std::string>& lines) {
    std::string error;
    ASSERT_TRUE(dialogs.Queue(lines, error)) << error;
}

const host::ScriptedDialogHost::Shown& DialogSeat::Last(int dialogId) const {
    // Searched from the newest entry, since one test may open the same dialog many times.
    for (auto it = dialogs.shown.rbegin(); it != dialogs.shown.rend(); ++it) {
        if (it->dialogId == dialogId) return *it;
    }
    ADD_FAILURE() << "dialog " << dialogId << " did not open";
    // The failure is already recorded. An empty static record gives the caller a valid reference,
    // so the test can run on to its end.
    static const host::ScriptedDialogHost::Shown none;
    return none;
}

const host::ScriptedControl& DialogSeat::Control(int dialogId, int id) const {
    if (const host::ScriptedControl* c = Last(dialogId).Find(id)) return *c;
    ADD_FAILURE() << "dialog " << dialogId << " has no control " << id;
    static const host::ScriptedControl none;
    return none;
}

AnsweringDialogs::AnsweringDialogs() {
    std::string error;
    EXPECT_TRUE(host::LoadDialogCatalogue(ORVELLA_DIALOGS, error)) << error;
    kept_ = host::SetDialogHost(this);
}

AnsweringDialogs::~AnsweringDialogs() {
    host::SetDialogHost(kept_);
}

int AnsweringDialogs::Run(const host::DialogDescription& description, host::DialogProcedure&, host::DialogOwner) {
    opened.push_back(description.id);
    auto it = results.find(description.id);
    return it == results.end() ? -1 : it->second;
}

std::vector<std::string> TakeBoxes(host::ScriptedMessageBox& boxes) {
    std::vector<std::string> out;
    for (const auto& b : boxes.shown) out.push_back(b.caption + ": " + b.text);
    // Emptied so that the next call returns only the boxes shown since this one.
    boxes.shown.clear();
    return out;
}

}  // namespace game_test
