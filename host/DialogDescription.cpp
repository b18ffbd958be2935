/*
 * Parses the text that describes dialogs into a catalogue and answers questions about the result.
 * A line without indent opens a dialog, and lines indented by two blanks add controls to it, in an
 * order the lookups rely on: radio groups are runs of neighbours, and a bound up-down control
 * belongs to the edit just before it. The first fault stops the parse with its line number; out
 * then holds what was read so far, so callers should drop it.
 */
#include "host/DialogDescription.h"

#include <set>

#include "host/DescriptionText.h"
#include "host/SafeFile.h"
#include "host/TextConvert.h"

namespace host {

using description::Lines;
using description::ReadId;
using description::ReadInt;
using description::ReadQuoted;
using description::ReadWord;

namespace {

// Dialog units of one coordinate: what a dialog template can hold.
constexpr int kMaxDialogUnits = 32767;

struct KindName {
    const char* name;
    ControlKind kind;
};
constexpr KindName kKinds[] = {
    {"label", ControlKind::Label},   {"group", ControlKind::Group}, {"button", ControlKind::Button},
    {"radio", ControlKind::Radio},   {"check", ControlKind::Check}, {"edit", ControlKind::Edit},
    {"list", ControlKind::List},     {"combo", ControlKind::Combo}, {"trackbar", ControlKind::Trackbar},
    {"updown", ControlKind::UpDown}, {"frame", ControlKind::Frame},
};

// The flags a kind takes, and where each is kept.
struct FlagName {
    const char* name;
    ControlKind kind;
    bool DialogControl::*field;
};
// A flag matches only together with its kind, so "digits" on a list is an error. The member
// pointer says which bool of DialogControl the parser sets.
constexpr FlagName kFlags[] = {
    {"default", ControlKind::Button, &DialogControl::isDefault},
    {"group", ControlKind::Radio, &DialogControl::groupStart},
    {"digits", ControlKind::Edit, &DialogControl::digits},
    {"sorted", ControlKind::List, &DialogControl::sorted},
    {"scrollbar", ControlKind::List, &DialogControl::keepScroll},
    {"vertical", ControlKind::Trackbar, &DialogControl::vertical},
    {"buddy", ControlKind::UpDown, &DialogControl::buddy},
};

bool ReadCoordinate(std::string_view& rest, int min, int& value) {
    std::string word;
    return ReadWord(rest, word) && ReadInt(word, min, kMaxDialogUnits, value);
}

}  // namespace

const DialogControl* DialogDescription::Find(int controlId) const {
    int i = IndexOf(controlId);
    return i < 0 ? nullptr : &controls[static_cast<size_t>(i)];
}

int DialogDescription::IndexOf(int controlId) const {
    // Several controls may go without an id, so that value never finds one.
    if (controlId == kNoControlId) return -1;
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].id == controlId) return static_cast<int>(i);
    }
    return -1;
}

int DialogDescription::DefaultId() const {
    for (const auto& c : controls) {
        if (c.kind == ControlKind::Button && c.isDefault) return c.id;
    }
    // Returned even when the dialog has no control with this id.
    return kIdOk;
}

// Spreads from index in both directions through neighbouring radios. A groupStart ends the walk
// back once it is included, and ends the walk forward before it is. With radios at 3 to 6 and
// starts at 3 and 5, index 4 gives 3 to 4. For a control that is no radio, first and last are both
// index.
void DialogDescription::RadioGroup(int index, int& first, int& last) const {
    first = last = index;
    auto isRadio = [&](int i) {
        return i >= 0 && i < static_cast<int>(controls.size()) &&
               controls[static_cast<size_t>(i)].kind == ControlKind::Radio;
    };
    if (!isRadio(index)) return;
    while (!controls[static_cast<size_t>(first)].groupStart && isRadio(first - 1)) --first;
    while (isRadio(last + 1) && !controls[static_cast<size_t>(last + 1)].groupStart) ++last;
}

int DialogDescription::BuddyOf(int index) const {
    // Index 0 has no control before it that could be the buddy.
    if (index <= 0 || index >= static_cast<int>(controls.size())) return -1;
    const DialogControl& c = controls[static_cast<size_t>(index)];
    if (c.kind != ControlKind::UpDown || !c.buddy) return -1;
    return controls[static_cast<size_t>(index - 1)].kind == ControlKind::Edit ? index - 1 : -1;
}

int DialogDescription::UpDownOf(int index) const {
    // Asks the next control, so both directions share one rule; after the last control BuddyOf
    // returns -1, which does not match.
    return BuddyOf(index + 1) == index ? index + 1 : -1;
}

const DialogDescription* DialogCatalogue::Find(int dialogId) const {
    for (const auto& d : dialogs) {
        if (d.id == dialogId) return &d;
    }
    return nullptr;
}

bool ParseDialogDescriptions(std::string_view text, DialogCatalogue& out, std::string& error) {
    out = DialogCatalogue();
    Lines lines(text);
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lines.Number()) + ": " + what;
        return false;
    };
    // Only tests that the text can be converted; the result is dropped and the description keeps
    // the text as it was read.
    auto cp932 = [&](const std::string& utf8) {
        std::string converted;
        return Cp932FromUtf8(utf8, converted);
    };
    DialogDescription* dialog = nullptr;
    std::set<int> ids;  // control ids of the open dialog
    std::string_view line;
    while (lines.Next(line)) {
        size_t indent = 0;
        while (indent < line.size() && line[indent] == ' ') ++indent;
        std::string_view rest = line.substr(indent);
        // A '#' opens a comment only as the first character after the indent; later in a line it
        // is read as part of a word or text.
        if (rest.empty() || rest.front() == '#') continue;
        std::string word;
        ReadWord(rest, word);
        if (indent == 0) {
            if (word != "dialog") return fail("unknown block '" + word + "' (a block opens with 'dialog')");
            DialogDescription d;
            std::string num;
            if (!ReadWord(rest, num) || !ReadId(num, d.id)) return fail("a dialog needs its resource number");
            if (out.Find(d.id)) return fail("dialog " + num + " is described twice");
            if (!ReadQuoted(rest, d.caption)) return fail("a dialog needs a quoted caption");
            if (!cp932(d.caption)) return fail("the caption has a character that Shift-JIS cannot hold");
            if (!ReadCoordinate(rest, 1, d.width) || !ReadCoordinate(rest, 1, d.height))
                return fail("a dialog needs its width and height in dialog units");
            std::string flag;
            while (ReadWord(rest, flag)) {
                if (flag != "nosysmenu") return fail("unknown dialog flag '" + flag + "'");
                d.systemMenu = false;
            }
            out.dialogs.push_back(std::move(d));
            // Taken after push_back, so it points to the stored dialog and not to d, which has
            // been moved from.
            dialog = &out.dialogs.back();
            // Ids need to be unique only within one dialog.
            ids.clear();
            continue;
        }
        if (!dialog) return fail("a control outside a dialog block");
        if (indent != 2) return fail("controls are indented by two blanks");
        DialogControl c;
        const KindName* kind = nullptr;
        for (const auto& k : kKinds) {
            if (word == k.name) kind = &k;
        }
        if (!kind) return fail("unknown control kind '" + word + "'");
        c.kind = kind->kind;
        std::string num;
        if (!ReadWord(rest, num)) return fail("a control needs an id (a number, or '-' for none)");
        if (num != "-") {
            if (!ReadId(num, c.id)) return fail("bad control id '" + num + "' (1-65535, or '-' for none)");
            if (!ids.insert(c.id).second)
                return fail("control id " + num + " is used twice in dialog " + std::to_string(dialog->id));
        }
        // Looks ahead in a copy, because the text is optional and ReadQuoted returns false both
        // for no text and for an unclosed one. A control line edit 5 "abc" 10 20 60 12 digits
        // gives id 5, text abc, x 10, y 20, width 60, height 12 and sets digits.
        std::string_view beforeText = rest;
        while (!beforeText.empty() && beforeText.front() == ' ') beforeText.remove_prefix(1);
        if (!beforeText.empty() && beforeText.front() == '"') {
            if (!ReadQuoted(rest, c.text)) return fail("the text has no closing quote");
            if (!cp932(c.text)) return fail("the text has a character that Shift-JIS cannot hold");
        }
        // A position may be 0, while a width or height starts at 1.
        if (!ReadCoordinate(rest, 0, c.rect.x) || !ReadCoordinate(rest, 0, c.rect.y) ||
            !ReadCoordinate(rest, 1, c.rect.width) || !ReadCoordinate(rest, 1, c.rect.height))
            return fail("a control needs X Y WIDTH HEIGHT in dialog units");
        std::string flag;
        while (ReadWord(rest, flag)) {
            const FlagName* f = nullptr;
            for (const auto& candidate : kFlags) {
                if (flag == candidate.name && candidate.kind == c.kind) f = &candidate;
            }
            if (!f) return fail("flag '" + flag + "' does not apply to " + kind->name + " controls");
            c.*(f->field) = true;
        }
        // Checked before the push_back, while back() is still the control before this one. BuddyOf
        // needs that neighbour to be an edit.
        if (c.kind == ControlKind::UpDown && c.buddy &&
            (dialog->controls.empty() || dialog->controls.back().kind != ControlKind::Edit))
            return fail("an up-down control bound to its buddy follows an edit");
        dialog->controls.push_back(std::move(c));
    }
    // Text with nothing but comments and blank lines gets here without a fault, and there is no
    // line to name.
    if (out.dialogs.empty()) {
        error = "no dialog described";
        return false;
    }
    return true;
}

bool LoadDialogDescriptions(const std::string& path, DialogCatalogue& out, std::string& error) {
    return description::LoadFile(path, out, error, ParseDialogDescriptions);
}

}  // namespace host
