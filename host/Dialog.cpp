/*
 * Opens dialogs by resource id and holds text rules for edits and lists. RunDialog looks the id up
 * in a catalogue, which is loaded from disk on first need, and passes the description to the
 * current host; a failed lookup goes to the message box instead. The typing, number and sorting
 * functions keep no state.
 */
#include "host/Dialog.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "host/MessageBoxHost.h"
#include "host/ProgramDirectory.h"
#include "host/TextConvert.h"

namespace host {
namespace {

class NoDialogs : public DialogHost {
public:
    int Run(const DialogDescription& d, DialogProcedure&, DialogOwner) override {
        std::fprintf(stderr, "dialog %d: no dialog host is installed\n", d.id);
        return -1;
    }
};

NoDialogs noDialogs;
DialogHost* installed = nullptr;

// The descriptions, read at the first dialog unless a path was given.
std::unique_ptr<DialogCatalogue> catalogue;

char FoldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so that CP932 bytes from 0x80 up sort after ASCII even where char
        // is signed.
        unsigned char x = static_cast<unsigned char>(FoldCase(a[i]));
        unsigned char y = static_cast<unsigned char>(FoldCase(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

}  // namespace

void DialogView::CheckRadio(int first, int last, int id) {
    for (int i = first; i <= last; ++i) {
        if (i != id) Check(i, false);
    }
    Check(id, true);
}

DialogHost& GetDialogHost() {
    return installed ? *installed : noDialogs;
}

DialogHost* SetDialogHost(DialogHost* host) {
    DialogHost* previous = installed;
    installed = host;
    return previous;
}

bool LoadDialogCatalogue(const std::string& path, std::string& error) {
    // Read into a fresh catalogue, so a failure keeps the old one. Success destroys the old one
    // and ends every pointer FindDialogDescription gave from it, so none may still be in use, such
    // as by a running dialog.
    auto loaded = std::make_unique<DialogCatalogue>();
    if (!LoadDialogDescriptions(path, *loaded, error)) return false;
    catalogue = std::move(loaded);
    return true;
}

const DialogDescription* FindDialogDescription(int dialogId, std::string& error) {
    // A failed load leaves catalogue null, so the next call tries the file again.
    if (!catalogue && !LoadDialogCatalogue(ProgramDirectory() + "resources/dialogs.txt", error)) return nullptr;
    const DialogDescription* d = catalogue->Find(dialogId);
    if (!d) error = "dialog " + std::to_string(dialogId) + " is not described";
    return d;
}

int RunDialog(int dialogId, DialogProcedure& procedure, DialogOwner owner) {
    std::string error;
    const DialogDescription* d = FindDialogDescription(dialogId, error);
    if (!d) {
        std::string text = "ダイアログを開けません。\n" + error;
        GetMessageBoxHost().Show(text.c_str(), "エラー", mb::Ok | mb::IconStop);
        return -1;
    }
    return GetDialogHost().Run(*d, procedure, owner);
}

std::string AcceptTypedText(size_t bytesThere, std::string_view typed, int limit, bool digitsOnly) {
    std::string out;
    size_t room = limit > 0 && static_cast<size_t>(limit) > bytesThere ? static_cast<size_t>(limit) - bytesThere : 0;
    for (size_t pos = 0; pos < typed.size();) {
        size_t n = Cp932CharLength(typed, pos);
        std::string_view ch = typed.substr(pos, n);
        pos += n;
        if (digitsOnly && !(n == 1 && ch[0] >= '0' && ch[0] <= '9')) continue;
        // Stops instead of skipping, so no later, shorter character slips in. With limit 8 and 7
        // bytes there, room is 1 and a two-byte character ends the input.
        if (out.size() + n > room) break;
        out += ch;
    }
    return out;
}

bool ReadDialogNumber(std::string_view text, int& value) {
    size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        // Stopping here keeps v from overflowing on long input. The one extra value lets
        // -2147483648 through, and the test after the sign rejects +2147483648.
        if (v > int64_t{INT32_MAX} + 1) return false;
    }
    if (text[0] == '-') v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<int>(v);
    return true;
}

size_t SortedInsertIndex(const std::vector<std::string>& lines, std::string_view text) {
    // Needs lines already in this order. Adding "BETA" to "Alpha", "beta" gives 2, after its
    // equal.
    auto after = std::upper_bound(lines.begin(), lines.end(), text, [](std::string_view t, const std::string& line) {
        return CompareNoCase(t, line) < 0;
    });
    return static_cast<size_t>(after - lines.begin());
}

}  // namespace host
