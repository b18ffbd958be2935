#include "textscript/BranchTable.h"

#include <memory>

#include "foundation/Cp932.h"
#include "textscript/ScriptLexer.h"
#include "textscript/ScriptStateGroup.h"
#include "textscript/ScriptVariable.h"

bool BranchCondition::Holds() const {
    int32_t a = GetVariableValue(left.c_str(), 0);
    int32_t b = GetVariableValue(right.c_str(), 0);
    switch (op) {
        case '=':
            return a == b;
        case '>':
            return a > b;
        case ']':
            return a >= b;
        case '<':
            return a < b;
        case '[':
            return a <= b;
        case '!':
            return a != b;
        default:
            return false;
    }
}

namespace {

constexpr const char* kBadFormat = "書式が違います";

[[noreturn]] void BadFormat(const ScriptReader& reader) {
    throw TextScript::ScriptError2(reader.Line(), "%s", kBadFormat);
}

std::string ReadUpperWord(ScriptReader& reader) {
    size_t n = reader.ReadWord(TokenText, kTokenTextSize);
    for (size_t i = 0; i < n; ++i) TokenText[i] = cp932::ToUpperAscii(TokenText[i]);
    return std::string(TokenText, n);
}

// An operand: a decimal number or a variable name. A word that begins with a
// digit but goes on with letters has no value; it is refused.
std::string ReadOperand(ScriptReader& reader) {
    std::string word = ReadUpperWord(reader);
    if (word.empty()) BadFormat(reader);
    if (word[0] >= '0' && word[0] <= '9' && !IsDecimal(word)) BadFormat(reader);
    return word;
}

// The operator of a condition. A second character that does not belong to
// the operator is given back, so "A=3" compares A with 3 and "A>3" reads as
// greater-than; a character that starts no operator is refused.
char ReadOperator(ScriptReader& reader) {
    int first = reader.ReadCharNoComment();
    if (first != '=' && first != '<' && first != '>') BadFormat(reader);
    int second = reader.ReadCharNoComment();
    char op = 0;
    if (first == '=') {
        if (second == '=') op = '=';
    } else if (first == '>') {
        if (second == '>') op = '>';
        if (second == '=') op = ']';
    } else {
        if (second == '<') op = '<';
        if (second == '=') op = '[';
        if (second == '>') op = '!';
    }
    if (op) return op;
    reader.UnreadChar(second);
    return static_cast<char>(first);
}

}  // namespace

int ScriptStateGroup::ReadBranchTable(std::string_view text, const char* name) {
    SetFileName(name);
    StartReading(text);
    // A table read again replaces the old one whole.
    branchDefaults.Clear();
    branchRules.Clear();
    try {
        for (int i = 0; i < kBranchDefaultCount; ++i) {
            // The table must hold all 20 default lines.
            int peek = ReadChar();
            UnreadChar(peek);
            if (peek == 0) BadFormat(*this);
            auto line = std::make_unique<BranchDefault>();
            SkipBlanks();
            line->label = ReadUpperWord(*this);
            SkipBlanks();
            size_t n = 0;
            int c;
            while ((c = ReadCharNoComment()) != '\n' && c != 0) {
                if (n + 1 >= kTokenTextSize) RaiseTooLong(kTokenTextSize - 1);
                TokenText[n++] = static_cast<char>(c);
            }
            line->rest.assign(TokenText, n);
            branchDefaults.Insert(nullptr, line.release());
        }
        for (;;) {
            auto rule = std::make_unique<BranchRule>();
            int c;
            do {
                SkipSpace();
                c = ReadCharNoComment();
            } while (c == '\n');
            if (c == 0) return 0;
            if (c != '#') BadFormat(*this);
            ReadDigits(TokenText, kTokenTextSize);
            rule->key = ParseDecimal(TokenText);
            SkipLine();
            SkipSpace();
            rule->label = ReadUpperWord(*this);
            if (rule->label.empty()) BadFormat(*this);
            SkipLine();
            int count = 0;
            for (;;) {
                SkipSpace();
                int peek = ReadCharNoComment();
                UnreadChar(peek);
                if (peek == '\n') continue;
                if (peek == '#' || peek == 0) break;
                // A block holds at most 8 conditions.
                if (count == BranchRule::kMaxConditions) BadFormat(*this);
                BranchCondition& condition = rule->conditions[count];
                condition.left = ReadOperand(*this);
                SkipSpace();
                condition.op = ReadOperator(*this);
                SkipSpace();
                condition.right = ReadOperand(*this);
                SkipLine();
                ++count;
            }
            rule->conditionCount = count;
            branchRules.Insert(nullptr, rule.release());
        }
    } catch (const TextScript::ScriptError2& e) {
        lastErrorText = e;
        RaiseScriptFailure("Compile", FileName(), e.line, e.text);
    }
}

ScriptState* ScriptStateGroup::SelectBranch(int key) {
    const char* label = nullptr;
    for (ListItem* item = branchRules.head; item && !label; item = item->next) {
        auto* rule = static_cast<BranchRule*>(item);
        if (rule->key != key) continue;
        bool holds = true;
        for (int i = 0; i < rule->conditionCount && i < BranchRule::kMaxConditions && holds; ++i)
            holds = rule->conditions[i].Holds();
        if (holds) label = rule->label.c_str();
    }
    if (!label) {
        // A negative key counts from the last default line (-1 is line 20).
        auto* line = static_cast<BranchDefault*>(branchDefaults.At(key));
        if (!line) throw TextScript::ScriptError2(0, "分岐の番号が範囲を超えています。[%d]", key);
        label = line->label.c_str();
    }
    ScriptState* node = FindLabel(label);
    if (!node) throw TextScript::ScriptError2(0, "ラベルが見つかりません。[%s]", label);
    return node;
}
