/*
 * Keeps numeric script variables in creation order, with a hash index for lookups by name, and a
 * second table that holds a copy to return to. The index is complete while indexedCount_ equals
 * the list's count; otherwise the next numeric Find rebuilds it. Its keys are views of the
 * variables' own name strings, so a dying variable first has its table forget it. Snapshot and
 * restore clone each variable, so the two tables share none.
 */
#include "textscript/ScriptVariable.h"

#include "foundation/Cp932.h"

ScriptVariableTable ScriptVariables;
ScriptVariableTable VariableSnapshot;
int32_t CurrentPage = 0;

ScriptVariable::ScriptVariable(int32_t variableKind, std::string_view variableName, int32_t variableValue)
    : kind(variableKind), name(variableName), value(variableValue) {}

ScriptVariable::~ScriptVariable() {
    // Done here because name, which the index key points into, is already destroyed when ~ListNode
    // runs.
    if (ScriptVariableTable* table = Table()) table->Forget(this);
    // ~ListNode takes the variable out of the list.
}

ScriptVariableTable* ScriptVariable::Table() const {
    return static_cast<ScriptVariableTable*>(owner);
}

size_t ScriptVariableTable::NoCaseHash::operator()(std::string_view s) const noexcept {
    // Folding every byte keeps equal names (under CompareNoCase) on equal hashes.
    uint64_t h = 1469598103934665603ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(cp932::ToUpperAscii(c))) * 1099511628211ull;
    return static_cast<size_t>(h);
}

bool ScriptVariableTable::NoCaseEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    return a.size() == b.size() && cp932::EqualsNoCase(a, b);
}

ScriptVariableTable::~ScriptVariableTable() {
    // Before the list part goes: each variable's destructor reaches this table.
    Clear();
}

void ScriptVariableTable::Reindex() {
    index_.clear();
    for (ScriptVariable* v = First(); v; v = Next(v))
        if (v->kind == ScriptVariable::kNumber) index_.emplace(v->name, v);  // the first of a name wins
    indexedCount_ = count;
}

void ScriptVariableTable::Forget(ScriptVariable* variable) {
    auto it = index_.find(variable->name);
    // The entry may belong to an earlier variable of the same name, which must stay findable.
    if (it != index_.end() && it->second == variable) index_.erase(it);
    indexedCount_ = -1;  // another variable of the same name may now be the first
}

ScriptVariable* ScriptVariableTable::Find(int32_t kind, std::string_view name) {
    if (kind != ScriptVariable::kNumber) {
        for (ScriptVariable* v = First(); v; v = Next(v))
            if (v->kind == kind && cp932::EqualsNoCase(v->name, name)) return v;
        return nullptr;
    }
    if (indexedCount_ != count) Reindex();
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : it->second;
}

void ScriptVariableTable::Append(ScriptVariable* variable) {
    // Compared before Insert changes the count. With 3 of 3 indexed, one more entry makes it 4 of
    // 4 without a rebuild; a stale index is left for Find.
    bool indexed = indexedCount_ == count;
    if (!Insert(nullptr, variable)) return;
    if (indexed) {
        // emplace keeps an existing entry, so the first variable of a name still wins.
        if (variable->kind == ScriptVariable::kNumber) index_.emplace(variable->name, variable);
        indexedCount_ = count;
    }
}

ScriptVariable* ScriptVariableTable::FindOrCreate(std::string_view name) {
    if (ScriptVariable* v = Find(ScriptVariable::kNumber, name)) return v;
    auto* v = new ScriptVariable(ScriptVariable::kNumber, name, 0);
    Append(v);
    return v;
}

ScriptVariable* ScriptVariableTable::SetNumber(std::string_view name, int32_t value) {
    ScriptVariable* v = FindOrCreate(name);
    v->value = value;
    return v;
}

void ScriptVariableTable::Clear() {
    while (head) delete head;
    index_.clear();
    // Each delete set this to -1 through Forget; an empty index is complete for an empty list, so
    // Append can extend it again.
    indexedCount_ = 0;
}

ScriptVariable* CloneVariable(const ScriptVariable& variable) {
    return new ScriptVariable(variable.kind, variable.name, variable.value);
}

int DeclareVariable(const char* text) {
    if (text[0] >= '0' && text[0] <= '9') return 0;
    ScriptVariables.FindOrCreate(text);
    return 0;
}

int32_t ParseDecimal(const char* text) {
    // Unsigned arithmetic: the value wraps like a 32-bit integer, without
    // undefined behaviour.
    uint32_t value = 0;
    // "42" gives 4, then 4 * 10 + 2 = 42; an empty text gives 0, and "4294967297" wraps to 1.
    for (const char* p = text; *p; ++p) value = value * 10u + static_cast<uint32_t>(*p - '0');
    return static_cast<int32_t>(value);
}

bool IsDecimal(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

int32_t GetVariableValue(const char* text, int32_t fallback) {
    // The first character alone decides: "7A" is parsed as 7 * 10 + 17 = 87, while "-5" is looked
    // up as a name.
    if (text[0] >= '0' && text[0] <= '9') return ParseDecimal(text);
    ScriptVariable* v = ScriptVariables.Find(ScriptVariable::kNumber, text);
    return v ? v->value : fallback;
}

void SnapshotVariables() {
    // Without this, old copies would stay ahead of the new ones and win every lookup.
    VariableSnapshot.Clear();
    for (ScriptVariable* v = ScriptVariables.First(); v; v = ScriptVariableTable::Next(v))
        VariableSnapshot.Append(CloneVariable(*v));
}

void ClearVariableSnapshot() {
    VariableSnapshot.Clear();
}

void RestoreVariableSnapshot() {
    // Deletes the live variables, so pointers to them obtained earlier become invalid, and
    // variables created since the snapshot disappear. The snapshot itself stays intact and can be
    // restored again; if it is empty, no live variables remain.
    ScriptVariables.Clear();
    for (ScriptVariable* v = VariableSnapshot.First(); v; v = ScriptVariableTable::Next(v))
        ScriptVariables.Append(CloneVariable(*v));
}
