#pragma once
#include <deque>

#include "host/Dialog.h"

namespace host {

// What a dialog's controls report, queued until the procedure takes it.
struct DialogNotification {
    enum Kind { Command, Selection, Scroll, Focus, KeyPress };
    Kind kind = Command;
    int id = 0;
    CommandCode command = CommandCode::Clicked;
    ScrollCode scroll = ScrollCode::ThumbPosition;
    int position = 0;
    bool gained = false;
    DialogKey key = DialogKey::Return;  // KeyPress: the key, with the focus on id
};

// One open dialog, the part every backend shares: it hands the queued
// notifications to the procedure one at a time, outside any toolkit callback
// and never from inside another handler, and it knows the keys a dialog
// handles itself. A backend's view posts what its controls report (Post is
// safe inside a toolkit callback: it only queues) and calls Drain from its
// modal loop.
class DialogSession {
public:
    DialogSession(const DialogDescription& description, DialogProcedure& procedure, DialogView& view)
        : description_(description), procedure_(procedure), view_(view) {}
    DialogSession(const DialogSession&) = delete;
    DialogSession& operator=(const DialogSession&) = delete;

    const DialogDescription& Description() const { return description_; }

    // The procedure's OnInit, then the first control that can take the focus
    // gets it unless the procedure gave it to one; then Drain.
    void Start();
    void Post(const DialogNotification& n) { queue_.push_back(n); }
    // The focus moved from one control to another (either may be -1).
    void PostFocusChange(int from, int to);
    // Delivers what is queued until the queue is empty or the dialog closed.
    void Drain();

    // Whether the dialog handles a key itself, with the focus on the control
    // focusId (-1: none): Enter, Esc, Tab and Shift+Tab always; on a slider the arrows, Home,
    // End, Page Up and Page Down; on an up-down control (or its edit) Up and
    // Down. Other keys belong to the focused control. Reads no more than the
    // description and whether the control is enabled.
    bool TakesKey(int focusId, DialogKey key);
    // Queues a key the dialog takes; when it comes to be handled, the control
    // moves (or the command is chosen) and its notification follows.
    void PostKey(int focusId, DialogKey key);

    // The control Tab (or Shift+Tab, backwards) moves the focus to from
    // focusId: the next in the description's order that can take the focus
    // and is enabled, a radio group counting once, at its checked button (its
    // first when none is checked). focusId itself when there is no other.
    int NextTabStop(int focusId, bool backwards);

    void Close(int result);
    bool Closed() const { return closed_; }
    int Result() const { return result_; }

    // Whether a control of this kind can take the focus.
    static bool TakesFocus(ControlKind kind);

private:
    void Deliver(const DialogNotification& n);
    void Key(int focusId, DialogKey key);

    const DialogDescription& description_;
    DialogProcedure& procedure_;
    DialogView& view_;
    std::deque<DialogNotification> queue_;
    bool focusChosen_ = false;
    bool closed_ = false;
    int result_ = -1;
};

// Where a key moves a slider (Win32 trackbar keys: the arrows one step, Page
// Up and Down a page, Home and End to the ends), within min..max. False for a
// key a slider does not take.
bool TrackbarKey(DialogKey key, int position, int min, int max, int page, ScrollCode& code, int& moved);

}  // namespace host
