#include "host/MenuDescription.h"

#include <cstdlib>

#include "host/SafeFile.h"

namespace host {
namespace {

std::string_view TrimEnd(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool ReadWord(std::string_view& s, std::string& word) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    if (s.empty()) return false;
    size_t end = s.find(' ');
    word = std::string(s.substr(0, end));
    s = end == std::string_view::npos ? std::string_view() : s.substr(end);
    return true;
}

bool ReadQuoted(std::string_view& s, std::string& text) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    if (s.empty() || s.front() != '"') return false;
    size_t close = s.find('"', 1);
    if (close == std::string_view::npos) return false;
    text = std::string(s.substr(1, close - 1));
    s = s.substr(close + 1);
    return true;
}

bool ReadNumber(const std::string& word, int& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, 10);
    if (*end != '\0' || v <= 0 || v > 65535) return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace

bool ParseMenuDescription(std::string_view text, MenuDescription& out, std::string& error) {
    out = MenuDescription();
    enum { None, InMenu, InAccel } block = None;
    // The open popups, outermost first, with the indentation of their children.
    std::vector<std::vector<MenuItem>*> stack;
    int lineNo = 0;
    size_t pos = 0;
    auto fail = [&](const char* what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        std::string_view line = TrimEnd(text.substr(pos, end == std::string_view::npos ? end : end - pos));
        pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++lineNo;
        size_t indent = 0;
        while (indent < line.size() && line[indent] == ' ') ++indent;
        std::string_view rest = line.substr(indent);
        if (rest.empty() || rest.front() == '#') continue;
        std::string word;
        ReadWord(rest, word);
        if (indent == 0) {
            int id = 0;
            std::string num;
            if (!ReadWord(rest, num) || !ReadNumber(num, id)) return fail("a block needs its resource number");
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
            if (level > stack.size()) return fail("item indented below no popup");
            stack.resize(level);
            std::vector<MenuItem>& parent = *stack.back();
            if (level == 1 && word != "popup") return fail("the bar holds popups only");
            MenuItem item;
            if (word == "popup") {
                item.kind = MenuItem::Popup;
                if (!ReadQuoted(rest, item.caption)) return fail("popup needs a quoted caption");
            } else if (word == "item") {
                std::string num;
                if (!ReadWord(rest, num) || !ReadNumber(num, item.id)) return fail("item needs a command id");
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
            if (!ReadWord(rest, num) || !ReadNumber(num, a.id)) return fail("accelerator needs a command id");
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
    std::string text;
    if (!ReadFileWhole(path, text)) {
        error = "cannot read '" + path + "'";
        return false;
    }
    if (!ParseMenuDescription(text, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

void CollectCommands(const std::vector<MenuItem>& items, std::vector<const MenuItem*>& out) {
    for (const auto& i : items) {
        if (i.kind == MenuItem::Command) out.push_back(&i);
        if (i.kind == MenuItem::Popup) CollectCommands(i.children, out);
    }
}

}  // namespace host
