#include "textscript/BranchTable.h"

#include <memory>

#include "foundation/Cp932.h"
#include "foundation/DebugOutput.h"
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

// One character of an operator, a two-byte character read whole so that its
// second byte is not taken for the start of the right operand; the result is
// its first byte.
int ReadOperatorChar(ScriptReader& reader) {
    const int c = reader.ReadCharNoComment();
    if (c > 0 && cp932::IsLeadByte(static_cast<unsigned char>(c))) {
        const int second = reader.ReadChar();
        if (second == '\n' || second == 0) reader.UnreadChar(second);
    }
    return c;
}

// The operator of a condition: two characters. After '=' the second is taken
// whatever it is, so "=<" compares for equality and "A=3" takes the 3 as the
// operator's second character. '>' and '<' need a second character of the
// table; without one, and for any other operator, the condition has no
// operator and never holds. Neither is an error, but an author rarely means
// it, so each is told to the debug output with the file and the condition's
// line.
char ReadOperator(ScriptReader& reader, int line) {
    const int first = ReadOperatorChar(reader);
    if (first == '=') {
        if (ReadOperatorChar(reader) != '=')
            DebugPrintf("%s(%d): 「=」の次が「=」ではありません。「==」として読みます。\n", reader.FileName(), line);
        return '=';
    }
    char op = 0;
    if (first == '>' || first == '<') {
        const int second = ReadOperatorChar(reader);
        if (first == '>') {
            if (second == '>') op = '>';
            if (second == '=') op = ']';
        } else {
            if (second == '<') op = '<';
            if (second == '=') op = '[';
            if (second == '>') op = '!';
        }
    }
    if (!op) DebugPrintf("%s(%d): 比較の記号が違います。この条件は成り立ちません。\n", reader.FileName(), line);
    return op;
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
                const int line = Line();
                condition.left = ReadUpperWord(*this);
                SkipSpace();
                condition.op = ReadOperator(*this, line);
                SkipSpace();
                condition.right = ReadUpperWord(*this);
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
