/*
 * Plays dialogs from scripted lines: text is parsed into events, queued in the host, and applied
 * one by one to controls held in memory. Run ties a view and a session together, then alternates
 * Apply, which changes a control and posts to the session, with the session's Drain. Changes made
 * through the DialogView overrides go to the same log as the events, so the log reads as one
 * sequence. The queue belongs to the host and not to a dialog, so events left over when one dialog
 * closes are there for the next.
 */
#include "host/headless/ScriptedDialogHost.h"

#include <algorithm>
#include <cstdint>

#include "host/DescriptionText.h"
#include "host/DialogSession.h"
#include "host/TextConvert.h"

namespace host {
namespace {

struct KeyName {
    const char* name;
    DialogKey key;
};
// The names of the input bindings.
constexpr KeyName kKeyNames[] = {
    {"RETURN", DialogKey::Return}, {"ESCAPE", DialogKey::Escape}, {"TAB", DialogKey::Tab},
    {"UP", DialogKey::Up},         {"DOWN", DialogKey::Down},     {"LEFT", DialogKey::Left},
    {"RIGHT", DialogKey::Right},   {"HOME", DialogKey::Home},     {"END", DialogKey::End},
    {"PRIOR", DialogKey::PageUp},  {"NEXT", DialogKey::PageDown},
};

// Looks up the same table as ParseDialogKey, so a logged key name can be used in a script again; a
// key without an entry reads "?".
const char* KeyNameOf(DialogKey key) {
    for (const auto& k : kKeyNames) {
        if (k.key == key) return k.name;
    }
    return "?";
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Writes an event in the form ParseDialogEvent reads: id 5 with Check and value 1 becomes "5 check
// 1".
std::string Describe(const DialogEvent& e) {
    std::string id = std::to_string(e.id);
    switch (e.kind) {
        case DialogEvent::Press:
            return id + " press";
        case DialogEvent::Text:
            return id + " text " + e.text;
        case DialogEvent::Check:
            return id + " check " + std::to_string(e.value);
        case DialogEvent::Select:
            return id + " select " + std::to_string(e.value);
        case DialogEvent::Value:
            return id + " value " + std::to_string(e.value);
        case DialogEvent::Key:
            return id + " key " + KeyNameOf(e.key);
    }
    return id;
}

// The controls of one scripted dialog. Every change is written to the log.
class ScriptedDialogView : public DialogView {
public:
    // Keeps references to the description and the log, so both must outlive the view. The controls
    // are stored in the order of the description; Buddy and Press depend on this to turn a control
    // into its description index.
    ScriptedDialogView(const DialogDescription& d, DialogBaseUnits units, std::vector<std::string>& log)
        : description_(d), units_(units), log_(log) {
        caption = Utf8ToCp932(d.caption);
        for (const auto& c : d.controls) {
            ScriptedControl s;
            s.description = c;
            s.text = Utf8ToCp932(c.text);
            controls.push_back(std::move(s));
        }
    }
    // The session is built with the view, so the view can learn of it only afterwards. This must
    // happen before the first Apply, because Command and Notify use session_ without a null check.
    void Attach(DialogSession* session) { session_ = session; }

    void SetCaption(const std::string& text) override {
        caption = text;
        Log("caption " + Quoted(text));
    }
    void SetText(int id, const std::string& text) override {
        ScriptedControl* c = Change(id);
        if (!c) return;
        ControlKind kind = c->description.kind;
        // These kinds hold no settable text here; the call is dropped without a log line, unlike
        // one for a missing id.
        if (kind == ControlKind::Trackbar || kind == ControlKind::UpDown || kind == ControlKind::List ||
            kind == ControlKind::Combo || kind == ControlKind::Frame)
            return;
        c->text = text;
        Log("text " + std::to_string(id) + " " + Quoted(text));
    }
    std::string GetText(int id) override {
        ScriptedControl* c = Live(id);
        // A combo's text is its selected line; with selection -1, ItemText gives an empty string.
        if (c && c->description.kind == ControlKind::Combo) return ItemText(id, c->selection);
        return c ? c->text : std::string();
    }
    void Enable(int id, bool enabled) override {
        if (ScriptedControl* c = Change(id)) {
            c->enabled = enabled;
            Log("enable " + std::to_string(id) + (enabled ? " 1" : " 0"));
        }
    }
    bool IsEnabled(int id) override {
        ScriptedControl* c = Live(id);
        return c && c->enabled;
    }
    void Remove(int id) override {
        if (ScriptedControl* c = Change(id)) {
            // The control is only flagged and stays in the vector, since erasing it would shift
            // the indexes shared with the description. Live skips it from now on.
            c->removed = true;
            if (focus == id) focus = kNoControlId;
            Log("remove " + std::to_string(id));
        }
    }
    void Check(int id, bool checked) override {
        ScriptedControl* c = Change(id);
        // Sets this one mark only. Unlike a user's Press, it neither clears the other buttons of a
        // radio group nor posts a notification.
        if (!c || (c->description.kind != ControlKind::Check && c->description.kind != ControlKind::Radio)) return;
        c->checked = checked;
        Log("check " + std::to_string(id) + (checked ? " 1" : " 0"));
    }
    bool IsChecked(int id) override {
        ScriptedControl* c = Live(id);
        return c && c->checked;
    }
    void ClearList(int id) override {
        if (ScriptedControl* c = ListControl(id)) {
            c->items.clear();
            c->selection = -1;
            Log("clear " + std::to_string(id));
        }
    }
    int AddItem(int id, const std::string& text) override {
        ScriptedControl* c = ListControl(id);
        if (!c) return -1;
        size_t at = c->description.sorted ? SortedInsertIndex(c->items, text) : c->items.size();
        c->items.insert(c->items.begin() + static_cast<ptrdiff_t>(at), text);
        // Keeps the same line selected when one is inserted at or before it: selection 2 becomes 3
        // after an insert at 1. No selection (-1) is never moved.
        if (c->selection >= static_cast<int>(at)) ++c->selection;
        Log("add " + std::to_string(id) + " " + Quoted(text) + " -> " + std::to_string(at));
        return static_cast<int>(at);
    }
    int ItemCount(int id) override {
        ScriptedControl* c = Live(id);
        return c ? static_cast<int>(c->items.size()) : 0;
    }
    std::string ItemText(int id, int index) override {
        ScriptedControl* c = Live(id);
        if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return std::string();
        return c->items[static_cast<size_t>(index)];
    }
    void Select(int id, int index) override {
        ScriptedControl* c = ListControl(id);
        if (!c) return;
        // An index outside the list clears the selection, and the log shows the stored value, not
        // the one asked for.
        c->selection = index >= 0 && index < static_cast<int>(c->items.size()) ? index : -1;
        Log("select " + std::to_string(id) + " " + std::to_string(c->selection));
    }
    int Selection(int id) override {
        ScriptedControl* c = Live(id);
        return c ? c->selection : -1;
    }
    void SetRange(int id, int min, int max) override {
        ScriptedControl* c = RangeControl(id);
        if (!c) return;
        c->min = min;
        c->max = max;
        // The bounds may come in reverse order, and clamp needs the lower one first: with min 10
        // and max 0, position 15 becomes 10. An up-down control's edit is not rewritten here, only
        // in Move.
        c->position = std::clamp(c->position, std::min(min, max), std::max(min, max));
        Log("range " + std::to_string(id) + " " + std::to_string(min) + " " + std::to_string(max));
    }
    void GetRange(int id, int& min, int& max) override {
        ScriptedControl* c = Live(id);
        min = c ? c->min : 0;
        max = c ? c->max : 0;
    }
    void SetPageSize(int id, int page) override {
        if (ScriptedControl* c = RangeControl(id)) {
            c->page = page;
            Log("page " + std::to_string(id) + " " + std::to_string(page));
        }
    }
    int PageSize(int id) override {
        ScriptedControl* c = Live(id);
        return c ? c->page : 0;
    }
    void SetPosition(int id, int position) override {
        // Posts nothing to the session; only a Value event from the script does that.
        if (ScriptedControl* c = RangeControl(id)) Move(*c, position);
    }
    int Position(int id) override {
        ScriptedControl* c = Live(id);
        if (!c) return 0;
        // An up-down control reads its number back from its edit, as typed.
        int number;
        // If the edit's text does not read as a number, the last stored position is returned
        // instead.
        ScriptedControl* buddy = Buddy(*c);
        return buddy && ReadDialogNumber(buddy->text, number) ? number : c->position;
    }
    void LimitText(int id, int bytes) override {
        ScriptedControl* c = Change(id);
        if (!c || c->description.kind != ControlKind::Edit) return;
        // Zero or a negative limit selects the default, and the log shows the limit in force.
        c->limit = bytes > 0 ? bytes : kDefaultEntryLimit;
        Log("limit " + std::to_string(id) + " " + std::to_string(c->limit));
    }
    void SetFocus(int id) override {
        ScriptedControl* c = Change(id);
        if (!c) return;
        // Logged even if the control's kind takes no focus, in which case MoveFocus leaves the
        // focus alone.
        Log("focus " + std::to_string(id));
        MoveFocus(*c);
    }
    int Focus() override { return focus; }
    bool PreviewSize(int id, int& width, int& height) override {
        ScriptedControl* c = Live(id);
        if (!c || c->description.kind != ControlKind::Frame) return false;
        HostRect r = DialogRectToPixels(c->description.rect, units_);
        width = r.right - r.left;
        height = r.bottom - r.top;
        return true;
    }
    void ShowPreview(int id, const DialogPicture& picture) override {
        ScriptedControl* c = Change(id);
        if (!c || c->description.kind != ControlKind::Frame) return;
        c->picture = picture;
        Log("preview " + std::to_string(id) + " " + std::to_string(picture.Width()) + "x" +
            std::to_string(picture.Height()));
    }
    void Close(int result) override {
        Log("close " + std::to_string(result));
        // Only marks the session; the loop in Run sees it and stops taking events.
        if (session_) session_->Close(result);
    }

    // The user's side.
    void Apply(const DialogEvent& e) {
        // Logged before any check, so a refused event shows as its own line followed by "ignored:
        // " and the reason.
        log_.push_back("> " + Describe(e));
        // A key sent to id 0 goes to whatever has the focus and needs no control. It is the only
        // event that gets past the next check with c null, so the cases other than Key may use *c
        // directly.
        ScriptedControl* c = e.id == 0 && e.kind == DialogEvent::Key ? nullptr : Live(e.id);
        if (!c && !(e.id == 0 && e.kind == DialogEvent::Key)) return Ignored("no such control");
        if (c && !c->enabled) return Ignored("disabled");
        ControlKind kind = c ? c->description.kind : ControlKind::Label;
        switch (e.kind) {
            case DialogEvent::Press:
                // Pressing a list stands for a double click on its current line; the selection is
                // not changed.
                if (kind == ControlKind::List) {
                    Click(*c);
                    return Command(e.id, CommandCode::DoubleClicked);
                }
                if (kind != ControlKind::Button && kind != ControlKind::Check && kind != ControlKind::Radio)
                    return Ignored("it cannot be pressed");
                return Press(*c);
            case DialogEvent::Check:
                if (kind != ControlKind::Check && kind != ControlKind::Radio) return Ignored("it has no check mark");
                // Press toggles a check box, so an event asking for the present state must stop
                // here or it would flip the mark the wrong way.
                if (c->checked == (e.value != 0)) return Ignored("it reads so already");
                if (kind == ControlKind::Radio && e.value == 0)
                    return Ignored("a radio button is cleared by checking another");
                return Press(*c);
            case DialogEvent::Text:
                if (kind != ControlKind::Edit) return Ignored("it is not an edit");
                Click(*c);
                // The event's text takes the place of the whole content, subject to the edit's
                // limit and digits setting. The log shows what was accepted. Apart from a focus
                // change, nothing is posted to the session.
                c->text = AcceptTypedText(0, e.text, c->limit, c->description.digits);
                log_.push_back("typed " + Quoted(c->text));
                return;
            case DialogEvent::Select:
                if (kind != ControlKind::List && kind != ControlKind::Combo) return Ignored("it has no lines");
                if (e.value < 0 || e.value >= static_cast<int>(c->items.size())) return Ignored("no such line");
                // The focus moves first, so its change is posted ahead of the selection
                // notification.
                Click(*c);
                c->selection = e.value;
                return Notify(DialogNotification::Selection, e.id, ScrollCode::ThumbPosition, 0);
            case DialogEvent::Value:
                if (kind != ControlKind::Trackbar && kind != ControlKind::UpDown) return Ignored("it has no position");
                // An up-down control's arrows leave the focus where it is.
                if (kind == ControlKind::Trackbar) Click(*c);
                Move(*c, e.value);
                // Sends the position after Move has clamped it: a value of 500 in a range of 0 to
                // 100 arrives as 100.
                return Notify(DialogNotification::Scroll, e.id, ScrollCode::ThumbPosition, c->position);
            case DialogEvent::Key:
                // The focus moves before the key is tested, so TakesKey and PostKey see the new
                // one. If the named control takes no focus, the key goes to the control that had
                // it before.
                if (c) Click(*c);
                if (!session_->TakesKey(focus, e.key)) return Ignored("the key does nothing there");
                session_->PostKey(focus, e.key);
                return;
        }
    }

    std::string caption;
    std::vector<ScriptedControl> controls;
    int focus = kNoControlId;

private:
    void Log(const std::string& line) { log_.push_back(line); }
    void Ignored(const char* why) { log_.push_back(std::string("ignored: ") + why); }

    static std::string Utf8ToCp932(const std::string& utf8) {
        std::string out;
        Cp932FromUtf8(utf8, out);
        return out;
    }

    // Finds the first control with the id that has not been removed. Null is a normal result here,
    // and the reading methods turn it into 0, -1, false or an empty string.
    ScriptedControl* Live(int id) {
        if (id == kNoControlId) return nullptr;
        for (auto& c : controls) {
            if (c.description.id == id && !c.removed) return &c;
        }
        return nullptr;
    }
    // A control the procedure changes: a missing one is written down, as a
    // likely slip of the procedure.
    ScriptedControl* Change(int id) {
        ScriptedControl* c = Live(id);
        if (!c) Log("missing " + std::to_string(id));
        return c;
    }
    // Null for a missing id, which Change logs, and also for a control of another kind, which
    // leaves no log line. RangeControl works the same way.
    ScriptedControl* ListControl(int id) {
        ScriptedControl* c = Change(id);
        return c && (c->description.kind == ControlKind::List || c->description.kind == ControlKind::Combo) ? c
                                                                                                            : nullptr;
    }
    ScriptedControl* RangeControl(int id) {
        ScriptedControl* c = Change(id);
        return c && (c->description.kind == ControlKind::Trackbar || c->description.kind == ControlKind::UpDown)
                   ? c
                   : nullptr;
    }
    // The pointer difference is the control's index, so c must be an element of controls and never
    // a copy. A removed partner counts as none.
    ScriptedControl* Buddy(ScriptedControl& c) {
        int b = description_.BuddyOf(static_cast<int>(&c - controls.data()));
        return b >= 0 && !controls[static_cast<size_t>(b)].removed ? &controls[static_cast<size_t>(b)] : nullptr;
    }
    ScriptedControl* UpDownOf(ScriptedControl& c) {
        int u = description_.UpDownOf(static_cast<int>(&c - controls.data()));
        return u >= 0 && !controls[static_cast<size_t>(u)].removed ? &controls[static_cast<size_t>(u)] : nullptr;
    }

    // Puts a slider or up-down control at a position within its range; an
    // up-down control shows it in its edit.
    void Move(ScriptedControl& c, int position) {
        c.position = std::clamp(position, std::min(c.min, c.max), std::max(c.min, c.max));
        Log("position " + std::to_string(c.description.id) + " " + std::to_string(c.position));
        // Position prefers the number in the edit, so the edit has to follow each move or it would
        // report the old value.
        if (ScriptedControl* buddy = Buddy(c)) buddy->text = std::to_string(c.position);
    }

    void MoveFocus(ScriptedControl& c) {
        // Kinds that take no focus, by the session's own rule, leave the focus where it was and
        // post nothing.
        if (!DialogSession::TakesFocus(c.description.kind)) return;
        int from = focus;
        focus = c.description.id;
        if (session_) session_->PostFocusChange(from, focus);
    }
    // A click gives the focus to the control (an up-down control to its edit).
    void Click(ScriptedControl& c) {
        if (c.description.kind == ControlKind::UpDown) {
            // Without an edit beside it, clicking an up-down control moves no focus.
            if (ScriptedControl* buddy = Buddy(c)) MoveFocus(*buddy);
            return;
        }
        MoveFocus(c);
    }

    void Press(ScriptedControl& c) {
        Click(c);
        if (c.description.kind == ControlKind::Check) c.checked = !c.checked;
        if (c.description.kind == ControlKind::Radio) {
            int first, last;
            // The bounds are inclusive. In a group at indexes 2 to 4, pressing 3 clears all of
            // them and then marks 3, so exactly one stays checked. Pressing a button that is
            // already checked changes no mark but still sends Clicked.
            description_.RadioGroup(static_cast<int>(&c - controls.data()), first, last);
            for (int i = first; i <= last; ++i) controls[static_cast<size_t>(i)].checked = false;
            c.checked = true;
        }
        // Posted after the marks are set, so whoever handles the command reads the new state.
        Command(c.description.id, CommandCode::Clicked);
    }
    void Command(int id, CommandCode code) {
        DialogNotification n;
        n.kind = DialogNotification::Command;
        n.id = id;
        n.command = code;
        session_->Post(n);
    }
    void Notify(DialogNotification::Kind kind, int id, ScrollCode scroll, int position) {
        DialogNotification n;
        n.kind = kind;
        n.id = id;
        n.scroll = scroll;
        n.position = position;
        session_->Post(n);
    }

    const DialogDescription& description_;
    DialogBaseUnits units_;
    std::vector<std::string>& log_;
    DialogSession* session_ = nullptr;
};

}  // namespace

// The match is exact, upper case included, and out is left alone when no name fits.
bool ParseDialogKey(std::string_view name, DialogKey& out) {
    for (const auto& k : kKeyNames) {
        if (name == k.name) {
            out = k.key;
            return true;
        }
    }
    return false;
}

bool ParseDialogEvent(std::string_view line, DialogEvent& out, std::string& error) {
    using description::ReadInt;
    using description::ReadWord;
    // Clears what an earlier call left. On failure out may be partly filled and should not be
    // used.
    out = DialogEvent();
    std::string word;
    // Id 0 is accepted because a key event uses it to reach the focused control.
    if (!ReadWord(line, word) || !ReadInt(word, 0, 65535, out.id)) {
        error = "a dialog event starts with a control id";
        return false;
    }
    std::string kind;
    if (!ReadWord(line, kind)) {
        error = "a dialog event needs press, text, check, select, value or key";
        return false;
    }
    // Handled before an argument is split off, since the text may hold several words. A line such
    // as "12 text" is valid and gives an empty text, which empties the edit.
    if (kind == "text") {
        // The rest of the line after one blank is the text, blanks and all.
        std::string_view text = line.empty() ? line : line.substr(1);
        out.kind = DialogEvent::Text;
        if (!Cp932FromUtf8(text, out.text)) {
            error = "the text has a character that Shift-JIS cannot hold";
            return false;
        }
        return true;
    }
    std::string arg;
    bool hasArg = ReadWord(line, arg);
    std::string extra;
    // At this point every kind left takes at most one argument, so a second word is an error for
    // all of them.
    if (ReadWord(line, extra)) {
        error = "unexpected '" + extra + "' after the event";
        return false;
    }
    if (kind == "press") {
        out.kind = DialogEvent::Press;
        if (hasArg) {
            error = "press takes nothing after it";
            return false;
        }
        return true;
    }
    if (kind == "key") {
        out.kind = DialogEvent::Key;
        if (!hasArg || !ParseDialogKey(arg, out.key)) {
            error = "key needs RETURN, ESCAPE, TAB, UP, DOWN, LEFT, RIGHT, HOME, END, PRIOR or NEXT";
            return false;
        }
        return true;
    }
    // Only limits known without the dialog are checked here. Apply tests a select index against
    // the lines present, and Move clamps a value to the control's range.
    struct Numbered {
        const char* name;
        DialogEvent::Kind kind;
        int min, max;
    } numbered[] = {
        {"check", DialogEvent::Check, 0, 1},
        {"select", DialogEvent::Select, 0, INT32_MAX},
        {"value", DialogEvent::Value, INT32_MIN, INT32_MAX},
    };
    for (const auto& n : numbered) {
        if (kind != n.name) continue;
        out.kind = n.kind;
        if (!hasArg || !ReadInt(arg, n.min, n.max, out.value)) {
            error = std::string(n.name) + (n.kind == DialogEvent::Check ? " needs 0 or 1" : " needs a number");
            return false;
        }
        return true;
    }
    error = "unknown dialog event '" + kind + "'";
    return false;
}

// Looks through the controls as the dialog left them; removed ones are still in the list but are
// not found.
const ScriptedControl* ScriptedDialogHost::Shown::Find(int id) const {
    for (const auto& c : controls) {
        if (c.description.id == id && !c.removed) return &c;
    }
    return nullptr;
}

bool ScriptedDialogHost::Queue(const std::vector<std::string>& lines, std::string& error) {
    // Parsed into a separate queue first, so one bad line adds none of the lines to events.
    std::deque<DialogEvent> parsed;
    for (const auto& line : lines) {
        DialogEvent e;
        if (!ParseDialogEvent(line, e, error)) {
            error = "'" + line + "': " + error;
            return false;
        }
        parsed.push_back(std::move(e));
    }
    events.insert(events.end(), parsed.begin(), parsed.end());
    return true;
}

int ScriptedDialogHost::Run(const DialogDescription& description, DialogProcedure& procedure, DialogOwner owner) {
    // The entry is reached by index and not by reference, because a dialog run from within the
    // procedure adds its own entry to shown before this one is finished.
    size_t index = shown.size();
    shown.emplace_back();
    shown[index].dialogId = description.id;
    shown[index].owner = owner;
    std::vector<std::string> log;
    ScriptedDialogView view(description, baseUnits, log);
    DialogSession session(description, procedure, view);
    view.Attach(&session);
    // What the dialog left is recorded also when its procedure throws.
    struct Record {
        ScriptedDialogHost& host;
        size_t index;
        ScriptedDialogView& view;
        DialogSession& session;
        std::vector<std::string>& log;
        // Runs on a normal return and on an exception. record is declared last and so destroyed
        // first, while view, session and log still exist to be read. A dialog that was not closed
        // is recorded with result -1.
        ~Record() {
            Shown& s = host.shown[index];
            s.caption = view.caption;
            s.closed = session.Closed();
            s.result = session.Closed() ? session.Result() : -1;
            s.log = std::move(log);
            s.controls = std::move(view.controls);
        }
    } record{*this, index, view, session, log};

    // The dialog may already be closed after this, and then no event is taken from the queue.
    session.Start();
    while (!session.Closed()) {
        // refill is asked only when the queue is empty. It must return true and also have queued
        // something, or the script counts as finished.
        if (events.empty() && !(refill && refill() && !events.empty())) {
            log.push_back("> end of events: ESCAPE");
            // Escape is tried once. If the dialog stays open even then, the break keeps Run from
            // looping forever and the result is -1.
            session.PostKey(view.focus, DialogKey::Escape);
            session.Drain();
            break;
        }
        DialogEvent e = std::move(events.front());
        // Taken off before it is applied, so a dialog opened while this event is handled starts
        // with the one after it.
        events.pop_front();
        view.Apply(e);
        // Drained after each event, so that the next one meets the controls as this one left them.
        session.Drain();
    }
    return session.Closed() ? session.Result() : -1;
}

}  // namespace host
