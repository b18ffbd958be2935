#pragma once
// A game world with the dialog layer's scripted twin: the shipped dialog
// descriptions, events queued as the replay tool writes them, and every
// dialog that opened recorded with its controls as it left them.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "GameWorld.h"
#include "PlayerFiles.h"
#include "host/Dialog.h"
#include "host/headless/ScriptedDialogHost.h"

namespace game_test {

// UTF-8 of a u8 literal, for the text of an event.
std::string U8(std::u8string_view text);

// What the tests read of the dialogs, whichever world they run in.
class DialogSeat {
public:
    DialogSeat();
    ~DialogSeat();
    DialogSeat(const DialogSeat&) = delete;
    DialogSeat& operator=(const DialogSeat&) = delete;

    // Queues events ("ID press", "ID text TEXT", ...; TEXT in UTF-8).
    void Queue(const std::vector<std::string>& lines);
    // The last dialog that opened with this id; fails the test when none did.
    const host::ScriptedDialogHost::Shown& Last(int dialogId) const;
    // A control of that dialog as it left it.
    const host::ScriptedControl& Control(int dialogId, int id) const;

    host::ScriptedDialogHost dialogs;

private:
    host::DialogHost* kept_ = nullptr;
};

// A dialog host that runs no procedure: it writes down which dialogs opened
// and gives each the result the test chose (-1 unless told), as a player who
// chose it would have. For screens that open dialogs.
class AnsweringDialogs : public host::DialogHost {
public:
    AnsweringDialogs();
    ~AnsweringDialogs() override;
    int Run(const host::DialogDescription& description, host::DialogProcedure&, host::DialogOwner) override;

    std::vector<int> opened;
    std::map<int, int> results;

private:
    host::DialogHost* kept_ = nullptr;
};

// The boxes shown so far as "CAPTION: TEXT" (CP932, as plain literals are),
// then forgotten.
std::vector<std::string> TakeBoxes(host::ScriptedMessageBox& boxes);

template <class World>
class DialogWorldTest : public World, public DialogSeat {
protected:
    std::vector<std::string> TakeBoxes() { return game_test::TakeBoxes(this->boxes); }
};

using DialogTest = DialogWorldTest<GameTest>;
using DialogFilesTest = DialogWorldTest<PlayerFilesTest>;

}  // namespace game_test
