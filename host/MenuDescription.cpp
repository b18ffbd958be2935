/*
 * Turns the indented text of a menu description into a tree of menu items and a flat list of
 * accelerators. ParseMenuDescription goes line by line: a line without indentation opens a block,
 * and the block decides how the indented lines below it are read. Nesting is kept as a stack of
 * pointers to child lists, and the first fault stops the parse with out holding what was read so
 * far. CollectCommands walks the finished tree.
 */
#include "host/MenuDescription.h"

#include "host/DescriptionText.h"
#include "host/SafeFile.h"

namespace host {

using description::Lines;
using description::ReadId;
using description::ReadQuoted;
using description::ReadWord;

bool ParseMenuDescription(std::string_view text, MenuDescription& out, std::string& error) {
    out = MenuDescription();
    enum { None, InMenu, InAccel } block = None;
    // The open popups, outermost first, with the indentation of their children.
    std::vector<std::vector<MenuItem>*> stack;
    Lines lines(text);
    int lineNo = 0;
    // Returns false itself, so a fault is reported and the parse left in one statement; lineNo is
    // read at the time of the call.
    auto fail = [&](const char* what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    std::string_view line;
    while (lines.Next(line)) {
        lineNo = lines.Number();
        size_t indent = 0;
        while (indent < line.size() && line[indent] == ' ') ++indent;
        std::string_view rest = line.substr(indent);
        if (rest.empty() || rest.front() == '#') continue;
        std::string word;
        ReadWord(rest, word);
        if (indent == 0) {
            int id = 0;
            std::string num;
            if (!ReadWord(rest, num) || !ReadId(num, id)) return fail("a block needs its resource number");
            if (word == "menu") {
                block = InMenu;
                out.menuId = id;
                stack.assign(1, &out.bar);
            } else if (word == "accelerators") {
                block = InAccel;
                out.acceleratorId = id;
            } else {
                return fail("unknown block");
            }
            continue;
        }
        if (indent % 2 != 0) return fail("indentation must be a multiple of two blanks");
        size_t level = indent / 2;
        if (block == InMenu) {
            // Level 1 is the bar, and a popup's children are one deeper. After a popup at two
            // blanks the stack holds two lists, so four blanks are accepted and six refused.
            if (level > stack.size()) return fail("item indented below no popup");
            // Closes the popups deeper than this line. It must come before the push_back below,
            // which may move the parent's items: pointers to the children of an earlier sibling
            // would then dangle. What stays on the stack is the parent and its ancestors, whose
            // lists do not move.
            stack.resize(level);
            std::vector<MenuItem>& parent = *stack.back();
            if (level == 1 && word != "popup") return fail("the bar holds popups only");
            MenuItem item;
            if (word == "popup") {
                item.kind = MenuItem::Popup;
                if (!ReadQuoted(rest, item.caption)) return fail("popup needs a quoted caption");
            } else if (word == "item") {
                std::string num;
                if (!ReadWord(rest, num) || !ReadId(num, item.id)) return fail("item needs a command id");
                if (!ReadQuoted(rest, item.caption)) return fail("item needs a quoted caption");
                std::string flag;
                while (ReadWord(rest, flag)) {
                    if (flag == "radio")
                        item.radio = true;
                    else
                        return fail("unknown item flag");
                }
            } else if (word == "separator") {
                item.kind = MenuItem::Separator;
            } else {
                return fail("unknown menu line");
            }
            parent.push_back(std::move(item));
            if (parent.back().kind == MenuItem::Popup) stack.push_back(&parent.back().children);
        } else if (block == InAccel) {
            if (level != 1) return fail("accelerators are not nested");
            Accelerator a;
            std::string_view keyText = word;
            while (true) {
                auto plus = keyText.find('+');
                // "Ctrl+Shift+Z" loses one modifier a round and leaves "Z". A plus sign at the
                // very end belongs to the key name, so "Ctrl++" gives Ctrl and "+".
                if (plus == std::string_view::npos || plus + 1 >= keyText.size()) break;
                std::string_view mod = keyText.substr(0, plus);
                if (mod == "Ctrl")
                    a.ctrl = true;
                else if (mod == "Alt")
                    a.alt = true;
                else if (mod == "Shift")
                    a.shift = true;
                else
                    return fail("unknown modifier");
                keyText = keyText.substr(plus + 1);
            }
            a.keyName = std::string(keyText);
            std::string num;
            if (!ReadWord(rest, num) || !ReadId(num, a.id)) return fail("accelerator needs a command id");
            out.accelerators.push_back(a);
        } else {
            return fail("line outside a block");
        }
    }
    if (out.menuId == 0) {
        lineNo = 0;
        return fail("no menu block");
    }
    return true;
}

bool LoadMenuDescription(const std::string& path, MenuDescription& out, std::string& error) {
    return description::LoadFile(path, out, error, ParseMenuDescription);
}

// Appends to out without clearing it. The pointers refer into items, so they hold only while that
// tree is unchanged.
void CollectCommands(const std::vector<MenuItem>& items, std::vector<const MenuItem*>& out) {
    for (const auto& i : items) {
        if (i.kind == MenuItem::Command) out.push_back(&i);
        if (i.kind == MenuItem::Popup) CollectCommands(i.children, out);
    }
}

}  // namespace host
