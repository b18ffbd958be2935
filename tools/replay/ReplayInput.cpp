/*
 * Turns replay text into a list of events and gives up at the first fault. ParseReplayInput cuts
 * the text at line feeds and hands each piece to ParseReplayLine, which reads the frame number and
 * leaves the remaining words to ParseEvent. One Words cursor goes by reference through these
 * readers, so the order of the calls is the order of the arguments. Dialog events are put together
 * here but checked by host::ParseDialogEvent. Frames may repeat but not go back, so a run can take
 * the events from front to back.
 */
#include "tools/replay/ReplayInput.h"

#include <charconv>
#include <limits>

#include "foundation/Cp932.h"
#include "host/MessageBoxHost.h"

namespace {

// ScanCodeOfKeyName returns 0 for an unknown name, so no row may have the code 0.
struct KeyName {
    const char* name;
    // Extended keys have the high bit set: RCONTROL is 0x9D, which is LCONTROL's 0x1D plus 0x80.
    uint8_t code;
};

// DirectInput's names of the keys, with their scan codes.
constexpr KeyName kKeyNames[] = {
    {"ESCAPE", 0x01},      {"1", 0x02},        {"2", 0x03},         {"3", 0x04},         {"4", 0x05},
    {"5", 0x06},           {"6", 0x07},        {"7", 0x08},         {"8", 0x09},         {"9", 0x0A},
    {"0", 0x0B},           {"MINUS", 0x0C},    {"EQUALS", 0x0D},    {"BACK", 0x0E},      {"TAB", 0x0F},
    {"Q", 0x10},           {"W", 0x11},        {"E", 0x12},         {"R", 0x13},         {"T", 0x14},
    {"Y", 0x15},           {"U", 0x16},        {"I", 0x17},         {"O", 0x18},         {"P", 0x19},
    {"LBRACKET", 0x1A},    {"RBRACKET", 0x1B}, {"RETURN", 0x1C},    {"LCONTROL", 0x1D},  {"A", 0x1E},
    {"S", 0x1F},           {"D", 0x20},        {"F", 0x21},         {"G", 0x22},         {"H", 0x23},
    {"J", 0x24},           {"K", 0x25},        {"L", 0x26},         {"SEMICOLON", 0x27}, {"APOSTROPHE", 0x28},
    {"GRAVE", 0x29},       {"LSHIFT", 0x2A},   {"BACKSLASH", 0x2B}, {"Z", 0x2C},         {"X", 0x2D},
    {"C", 0x2E},           {"V", 0x2F},        {"B", 0x30},         {"N", 0x31},         {"M", 0x32},
    {"COMMA", 0x33},       {"PERIOD", 0x34},   {"SLASH", 0x35},     {"RSHIFT", 0x36},    {"MULTIPLY", 0x37},
    {"LMENU", 0x38},       {"SPACE", 0x39},    {"CAPITAL", 0x3A},   {"F1", 0x3B},        {"F2", 0x3C},
    {"F3", 0x3D},          {"F4", 0x3E},       {"F5", 0x3F},        {"F6", 0x40},        {"F7", 0x41},
    {"F8", 0x42},          {"F9", 0x43},       {"F10", 0x44},       {"NUMLOCK", 0x45},   {"SCROLL", 0x46},
    {"NUMPAD7", 0x47},     {"NUMPAD8", 0x48},  {"NUMPAD9", 0x49},   {"SUBTRACT", 0x4A},  {"NUMPAD4", 0x4B},
    {"NUMPAD5", 0x4C},     {"NUMPAD6", 0x4D},  {"ADD", 0x4E},       {"NUMPAD1", 0x4F},   {"NUMPAD2", 0x50},
    {"NUMPAD3", 0x51},     {"NUMPAD0", 0x52},  {"DECIMAL", 0x53},   {"F11", 0x57},       {"F12", 0x58},
    {"NUMPADENTER", 0x9C}, {"RCONTROL", 0x9D}, {"DIVIDE", 0xB5},    {"RMENU", 0xB8},     {"HOME", 0xC7},
    {"UP", 0xC8},          {"PRIOR", 0xC9},    {"LEFT", 0xCB},      {"RIGHT", 0xCD},     {"END", 0xCF},
    {"DOWN", 0xD0},        {"NEXT", 0xD1},     {"INSERT", 0xD2},    {"DELETE", 0xD3},
};

// Read both ways: ParseEvent goes from word to code, AnswerName from code to word. ParseEvent
// takes 0 for "no match", so a code of 0 could not be used.
struct AnswerWord {
    const char* word;
    int answer;
};
constexpr AnswerWord kAnswers[] = {
    {"yes", host::answer::Yes}, {"no", host::answer::No}, {"ok", host::answer::Ok}, {"cancel", host::answer::Cancel}};

// Client coordinates travel as 16-bit values in the window messages.
constexpr int kCoordinateMin = std::numeric_limits<int16_t>::min();
constexpr int kCoordinateMax = std::numeric_limits<int16_t>::max();
// Command ids are the low 16 bits of a command message.
constexpr int kCommandIdMax = 0xFFFF;
// Far more notches than a wheel turns between two frames.
constexpr int kWheelMax = 1000;

// A carriage return is not a blank, which is why ParseReplayLine removes it first.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Splits a line into words; a word that starts with '#' ends the line.
class Words {
public:
    // Only a view is kept: the line must outlive this object and the words it hands out.
    explicit Words(std::string_view line) : line_(line) {}

    // On false the word is left as it was. The position then stays at the end or on the '#', so
    // later calls fail too. A '#' inside a word is part of it: "a#b" is one word.
    bool Next(std::string_view& word) {
        while (at_ < line_.size() && IsBlank(line_[at_])) ++at_;
        if (at_ >= line_.size() || line_[at_] == '#') return false;
        const size_t start = at_;
        while (at_ < line_.size() && !IsBlank(line_[at_])) ++at_;
        word = line_.substr(start, at_ - start);
        return true;
    }
    // Takes a word off the line if there is one, so it suits only the last check of a line.
    bool AtEnd() {
        std::string_view rest;
        return !Next(rest);
    }
    // The rest of the line from the next word on, as it stands.
    std::string_view Remainder() const {
        // Moves a copy of the position, so the same words can still be read with Next. Unlike Next
        // it does not stop at '#'.
        size_t at = at_;
        while (at < line_.size() && IsBlank(line_[at])) ++at;
        return line_.substr(at);
    }

private:
    std::string_view line_;
    size_t at_ = 0;
};

// The whole word must be a number: "12a" stops before its end, "+5" does not start as one, and a
// value too large for int sets ec. out may be changed even when the result is false ("12a" leaves
// 12 in it).
bool ReadInt(std::string_view word, int& out) {
    if (word.empty()) return false;
    const char* last = word.data() + word.size();
    auto [end, ec] = std::from_chars(word.data(), last, out);
    return ec == std::errc() && end == last;
}

// Both bounds are allowed values.
bool ReadIntIn(std::string_view word, int low, int high, int& out) {
    return ReadInt(word, out) && out >= low && out <= high;
}

std::string Quoted(std::string_view word) {
    return "'" + std::string(word) + "'";
}

// Snap names become file names in OUT_DIR: nothing in them may lead elsewhere.
bool IsSafeFileName(std::string_view name) {
    // The first-character test also refuses "." and "..".
    if (name.empty() || name[0] == '.') return false;
    for (char c : name) {
        // Lists what is allowed, so that '/' and all other separators are refused without being
        // named.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Takes both words before reading either, so that the fault can quote the pair: "press 10 left"
// takes "left" for Y and reports '10 left'.
bool ReadPoint(Words& words, std::string_view event, ReplayEvent& out, std::string& error) {
    std::string_view xw, yw;
    if (!words.Next(xw) || !words.Next(yw)) {
        error = std::string(event) + " needs X and Y";
        return false;
    }
    if (!ReadIntIn(xw, kCoordinateMin, kCoordinateMax, out.x) ||
        !ReadIntIn(yw, kCoordinateMin, kCoordinateMax, out.y)) {
        error =
            std::string(event) + ": " + Quoted(std::string(xw) + " " + std::string(yw)) + " are not client coordinates";
        return false;
    }
    return true;
}

// The dialog layer reads its own events; a comment ends any but a text.
bool ParseDialog(Words& words, ReplayEvent& out, std::string& error) {
    // Taken before the id and the action are read, since reading them moves the position past
    // them.
    const std::string_view rest = words.Remainder();
    std::string_view id, action;
    std::string event;
    if (words.Next(id) && words.Next(action) && action == "text") {
        // Passed on from the id as it stands, so blanks in a row and a '#' in the text are kept.
        event = std::string(rest);
    } else {
        // Other events are put together again with single blanks: "5   check  1 # on" becomes "5
        // check 1". Missing words stay empty here and are left to host::ParseDialogEvent.
        event = std::string(id) + " " + std::string(action);
        for (std::string_view w; words.Next(w);) event += " " + std::string(w);
    }
    if (!host::ParseDialogEvent(event, out.dialog, error)) {
        error = "dialog: " + error;
        return false;
    }
    return true;
}

// Fills out while it reads, so after a false result the event may be half filled and must not be
// used.
bool ParseEvent(Words& words, std::string_view event, ReplayEvent& out, std::string& error) {
    std::string_view a, b;
    if (event == "key") {
        out.kind = ReplayEvent::Key;
        if (!words.Next(a) || !words.Next(b)) {
            error = "key needs a key name and down or up";
            return false;
        }
        out.scanCode = ScanCodeOfKeyName(a);
        if (out.scanCode == 0) {
            error = "key: " + Quoted(a) + " is not a key name";
            return false;
        }
        // Only key names ignore case: "key return down" is read, "key RETURN Down" is a fault.
        if (b != "down" && b != "up") {
            error = "key " + std::string(a) + ": " + Quoted(b) + " is not down or up";
            return false;
        }
        out.down = b == "down";
    } else if (event == "press" || event == "release") {
        out.kind = event == "press" ? ReplayEvent::Press : ReplayEvent::Release;
        if (!ReadPoint(words, event, out, error)) return false;
        if (!words.Next(a) || (a != "left" && a != "right")) {
            error = std::string(event) + " needs left or right after X and Y";
            return false;
        }
        out.button = a == "left" ? 0 : 1;
    } else if (event == "move") {
        out.kind = ReplayEvent::Move;
        if (!ReadPoint(words, event, out, error)) return false;
    } else if (event == "wheel") {
        out.kind = ReplayEvent::Wheel;
        if (!words.Next(a) || !ReadIntIn(a, -kWheelMax, kWheelMax, out.value) || out.value == 0) {
            error = "wheel needs a number of notches (not 0)";
            return false;
        }
    } else if (event == "menu") {
        out.kind = ReplayEvent::Menu;
        if (!words.Next(a) || !ReadIntIn(a, 1, kCommandIdMax, out.value)) {
            error = "menu needs a command id";
            return false;
        }
    } else if (event == "answer") {
        out.kind = ReplayEvent::Answer;
        // 0 stands for no match, so a missing word and an unknown one end in the same fault.
        out.value = 0;
        if (words.Next(a)) {
            for (const AnswerWord& w : kAnswers) {
                if (a == w.word) out.value = w.answer;
            }
        }
        if (out.value == 0) {
            error = "answer needs yes, no, ok or cancel";
            return false;
        }
    } else if (event == "snap") {
        out.kind = ReplayEvent::Snap;
        if (!words.Next(a) || !IsSafeFileName(a)) {
            error = "snap needs a name of letters, digits, '_', '-' and '.' (not first)";
            return false;
        }
        out.text = std::string(a);
    } else if (event == "close") {
        out.kind = ReplayEvent::Close;
    } else if (event == "dialog") {
        out.kind = ReplayEvent::Dialog;
        // Returns past the check for leftover words, as ParseDialog has already used up the line.
        return ParseDialog(words, out, error);
    } else {
        error = Quoted(event) + " is not an event";
        return false;
    }
    // "move 1 2 3" fails here; "move 1 2 # note" passes.
    if (!words.AtEnd()) {
        error = std::string(event) + ": too many arguments";
        return false;
    }
    return true;
}

}  // namespace

uint8_t ScanCodeOfKeyName(std::string_view name) {
    for (const KeyName& k : kKeyNames) {
        if (cp932::EqualsNoCase(name, k.name)) return k.code;
    }
    return 0;
}

const char* AnswerName(int answer) {
    for (const AnswerWord& w : kAnswers) {
        if (w.answer == answer) return w.word;
    }
    return "?";
}

bool ParseReplayLine(std::string_view line, int lineNumber, ReplayEvent& out, bool& hasEvent, std::string& error) {
    // The text is split at line feeds only. Without this, an empty line ending in CR LF would hold
    // a word and be refused as a frame number.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Clears what an event used before may still hold.
    out = ReplayEvent();
    out.line = lineNumber;
    hasEvent = false;
    Words words(line);
    std::string_view frame, event;
    if (!words.Next(frame)) return true;
    if (!ReadIntIn(frame, 0, std::numeric_limits<int>::max(), out.frame)) {
        error = Quoted(frame) + " is not a frame number";
        return false;
    }
    if (!words.Next(event)) {
        error = "an event must follow the frame";
        return false;
    }
    if (!ParseEvent(words, event, out, error)) return false;
    // Set only once the whole line has been read, so a caller never takes a half-read event.
    hasEvent = true;
    return true;
}

// After a fault, out still holds the events of the lines before it.
bool ParseReplayInput(std::string_view text, std::vector<ReplayEvent>& out, std::string& error) {
    out.clear();
    int lineNumber = 0;
    int lastFrame = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        // Blank and comment lines count too, so that the number in a fault matches the line in the
        // text.
        ++lineNumber;
        ReplayEvent e;
        bool hasEvent = false;
        std::string fault;
        if (!ParseReplayLine(text.substr(start, end - start), lineNumber, e, hasEvent, fault)) {
            error = "line " + std::to_string(lineNumber) + ": " + fault;
            return false;
        }
        if (hasEvent) {
            // Equal frames pass and keep their order: frames 3, 3, 5 are read, 5 followed by 4 is
            // a fault.
            if (e.frame < lastFrame) {
                error = "line " + std::to_string(lineNumber) + ": frame " + std::to_string(e.frame) +
                        " comes before frame " + std::to_string(lastFrame) + " of an earlier line";
                return false;
            }
            lastFrame = e.frame;
            out.push_back(std::move(e));
        }
        // Steps over the line feed. After a last line without one, start lies past the end and the
        // loop stops.
        start = end + 1;
    }
    return true;
}
