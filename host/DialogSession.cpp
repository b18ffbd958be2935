/*
 * Runs the message flow of one open dialog. Notifications wait in queue_ until Drain takes them
 * out in order and Deliver hands them to the procedure. A KeyPress goes to Key instead, which
 * works on the view and posts the Command or Scroll that results, so a key keeps its place among
 * the other notifications. Start runs OnInit before it drains, and Close empties the queue, which
 * ends a Drain in progress.
 */
#include "host/DialogSession.h"

#include <algorithm>

namespace host {
namespace {

int Clamp(int value, int a, int b) {
    // The bounds may come reversed, which std::clamp does not allow, so they are ordered first:
    // Clamp(12, 10, 0) gives 10.
    return std::clamp(value, std::min(a, b), std::max(a, b));
}

}  // namespace

bool TrackbarKey(DialogKey key, int position, int min, int max, int page, ScrollCode& code, int& moved) {
    switch (key) {
        case DialogKey::Up:
        case DialogKey::Left:
            code = ScrollCode::LineUp;
            moved = position - 1;
            break;
        case DialogKey::Down:
        case DialogKey::Right:
            code = ScrollCode::LineDown;
            moved = position + 1;
            break;
        case DialogKey::PageUp:
            code = ScrollCode::PageUp;
            moved = position - page;
            break;
        case DialogKey::PageDown:
            code = ScrollCode::PageDown;
            moved = position + page;
            break;
        case DialogKey::Home:
            code = ScrollCode::Top;
            moved = min;
            break;
        case DialogKey::End:
            code = ScrollCode::Bottom;
            moved = max;
            break;
        default:
            // code and moved are left untouched for a key that is not taken.
            return false;
    }
    // From 95 in 0..100 a page of 10 gives 105, cut to 100; the code stays PageDown even if the
    // position does not change.
    moved = Clamp(moved, min, max);
    return true;
}

bool DialogSession::TakesFocus(ControlKind kind) {
    switch (kind) {
        case ControlKind::Button:
        case ControlKind::Radio:
        case ControlKind::Check:
        case ControlKind::Edit:
        case ControlKind::List:
        case ControlKind::Combo:
        case ControlKind::Trackbar:
            return true;
        default:
            return false;
    }
}

int DialogSession::NextTabStop(int focusId, bool backwards) {
    const auto& controls = description_.controls;
    int n = static_cast<int>(controls.size());
    int start = description_.IndexOf(focusId);
    int ownFirst = -1, ownLast = -1;
    if (start >= 0) description_.RadioGroup(start, ownFirst, ownLast);
    // With no starting control, the first step must land on an end of the list: for n = 5,
    // forwards 4 + 1 wraps to 0, backwards 0 - 1 wraps to 4.
    if (start < 0) start = backwards ? 0 : n - 1;
    for (int step = 1; step <= n; ++step) {
        // Adding n folds the negative remainder back into range: n = 5, start 1, three steps back
        // gives -2, then 3. The last step, n, returns to the start itself.
        int i = ((start + (backwards ? -step : step)) % n + n) % n;
        const DialogControl& c = controls[static_cast<size_t>(i)];
        if (c.id == kNoControlId || !TakesFocus(c.kind) || !view_.IsEnabled(c.id)) continue;
        if (c.kind == ControlKind::Radio) {
            int first, last;
            description_.RadioGroup(i, first, last);
            // The other buttons of the group that holds the focus are passed over, so Tab leaves
            // the group.
            if (first == ownFirst && c.id != focusId) continue;
            int stop = first;
            for (int j = first; j <= last; ++j) {
                if (view_.IsChecked(controls[static_cast<size_t>(j)].id)) stop = j;
            }
            // Only the group's stop is accepted, except when it is disabled; then the first
            // enabled button met in the direction of the walk stands in for it.
            if (i != stop && view_.IsEnabled(controls[static_cast<size_t>(stop)].id)) continue;
        }
        return c.id;
    }
    // Also the way out for a dialog without controls, so the result can be kNoControlId; Key
    // checks for that.
    return focusId;
}

void DialogSession::Start() {
    procedure_.OnInit(view_);
    // focusChosen_ is set in PostFocusChange, so a focus chosen in OnInit counts once the view has
    // reported it there.
    if (!focusChosen_ && !closed_) {
        for (const auto& c : description_.controls) {
            if (c.id != kNoControlId && TakesFocus(c.kind) && view_.IsEnabled(c.id)) {
                view_.SetFocus(c.id);
                break;
            }
        }
    }
    Drain();
}

void DialogSession::PostFocusChange(int from, int to) {
    if (from == to) return;
    focusChosen_ = true;
    DialogNotification n;
    n.kind = DialogNotification::Focus;
    // The loss is queued before the gain, so the procedure hears of the old control first.
    if (from != kNoControlId) {
        n.id = from;
        n.gained = false;
        Post(n);
    }
    if (to != kNoControlId) {
        n.id = to;
        n.gained = true;
        Post(n);
    }
}

void DialogSession::Drain() {
    while (!closed_ && !queue_.empty()) {
        // Copied and popped before delivery, because the handler may call Close, which clears the
        // queue and would leave a reference dangling.
        DialogNotification n = queue_.front();
        queue_.pop_front();
        Deliver(n);
    }
}

void DialogSession::Deliver(const DialogNotification& n) {
    switch (n.kind) {
        case DialogNotification::Command:
            procedure_.OnCommand(view_, n.id, n.command);
            break;
        case DialogNotification::Selection:
            procedure_.OnSelectionChange(view_, n.id);
            break;
        case DialogNotification::Scroll:
            procedure_.OnScroll(view_, n.id, n.scroll, n.position);
            break;
        case DialogNotification::Focus:
            procedure_.OnFocus(view_, n.id, n.gained);
            break;
        case DialogNotification::KeyPress:
            Key(n.id, n.key);
            break;
    }
}

// Notifications still queued are dropped, and any posted later stay undelivered because Drain
// checks closed_.
void DialogSession::Close(int result) {
    closed_ = true;
    result_ = result;
    queue_.clear();
}

bool DialogSession::TakesKey(int focusId, DialogKey key) {
    // Tested before the focus, so these keys work even when no enabled control has it.
    if (key == DialogKey::Return || key == DialogKey::Escape || key == DialogKey::Tab || key == DialogKey::BackTab)
        return true;
    const DialogControl* focused = view_.IsEnabled(focusId) ? description_.Find(focusId) : nullptr;
    if (!focused) return false;
    if (focused->kind == ControlKind::Trackbar) return true;
    int index = description_.IndexOf(focusId);
    bool upDown = focused->kind == ControlKind::UpDown || description_.UpDownOf(index) >= 0;
    return upDown && (key == DialogKey::Up || key == DialogKey::Down);
}

void DialogSession::PostKey(int focusId, DialogKey key) {
    DialogNotification n;
    n.kind = DialogNotification::KeyPress;
    n.id = focusId;
    n.key = key;
    Post(n);
}

void DialogSession::Key(int focusId, DialogKey key) {
    auto command = [&](int id) {
        DialogNotification n;
        n.kind = DialogNotification::Command;
        n.id = id;
        Post(n);
    };
    // Looked up on delivery, not when the key was posted: notifications ahead of it may have
    // disabled the control.
    const DialogControl* focused = view_.IsEnabled(focusId) ? description_.Find(focusId) : nullptr;
    if (key == DialogKey::Return) {
        if (focused && focused->kind == ControlKind::Button) {
            command(focusId);
        } else {
            int id = description_.DefaultId();
            // A default id without a control in the description is still sent, but a disabled
            // default button swallows Enter.
            if (!description_.Find(id) || view_.IsEnabled(id)) command(id);
        }
        return;
    }
    if (key == DialogKey::Escape) return command(kIdCancel);
    if (key == DialogKey::Tab || key == DialogKey::BackTab) {
        int next = NextTabStop(focusId, key == DialogKey::BackTab);
        if (next != kNoControlId) view_.SetFocus(next);
        return;
    }
    // Past this point the focus is on a slider, an up-down or an edit bound to one, so the else
    // branch below finds a valid upDown index.
    if (!focused || !TakesKey(focusId, key)) return;
    DialogNotification n;
    n.kind = DialogNotification::Scroll;
    int min = 0, max = 0;
    if (focused->kind == ControlKind::Trackbar) {
        n.id = focusId;
        view_.GetRange(n.id, min, max);
        TrackbarKey(key, view_.Position(n.id), min, max, view_.PageSize(n.id), n.scroll, n.position);
    } else {
        int index = description_.IndexOf(focusId);
        int upDown = focused->kind == ControlKind::UpDown ? index : description_.UpDownOf(index);
        // The notification carries the up-down's id even when the focus is on its edit.
        n.id = description_.controls[static_cast<size_t>(upDown)].id;
        view_.GetRange(n.id, min, max);
        // Up moves towards the maximum, whichever end of the range that is.
        int step = (max >= min) == (key == DialogKey::Up) ? 1 : -1;
        // With min 10 and max 0, Up gives step -1 and 4 becomes 3. At an end the position stays,
        // yet the Scroll is still posted.
        n.position = Clamp(view_.Position(n.id) + step, min, max);
    }
    // The control moves before the Scroll is queued, so this comes ahead of OnScroll.
    view_.SetPosition(n.id, n.position);
    Post(n);
}

}  // namespace host
