#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/NodeList.h"

class ScriptVariableTable;

// A named script variable. Only numbers (kind 0) are made.
class ScriptVariable : public ListNode {
public:
    static constexpr int32_t kNumber = 0;

    ScriptVariable(int32_t kind, std::string_view name, int32_t value);
    ~ScriptVariable() override;  // takes the variable out of its table

    ScriptVariableTable* Table() const;

    int32_t kind;
    std::string name;  // as written (identifiers arrive upper-cased)
    int32_t value;
};

// Variables in the order of their creation; names compare without regard to
// the case of ASCII letters. An index by name keeps lookups fast however
// many variables a script uses.
class ScriptVariableTable : public NodeList {
public:
    ScriptVariableTable() = default;
    ~ScriptVariableTable() override;

    // The first variable of that kind and name, or null.
    ScriptVariable* Find(int32_t kind, std::string_view name);
    // Finds the numeric variable or appends it, then sets its value.
    ScriptVariable* SetNumber(std::string_view name, int32_t value);
    // Finds the numeric variable or appends it with value 0.
    ScriptVariable* FindOrCreate(std::string_view name);
    // Appends a variable that is in no table.
    void Append(ScriptVariable* variable);
    // Deletes every variable, first to last.
    void Clear();

    ScriptVariable* First() const { return static_cast<ScriptVariable*>(head); }
    static ScriptVariable* Next(const ScriptVariable* v) { return static_cast<ScriptVariable*>(v->next); }

private:
    friend class ScriptVariable;
    struct NoCaseHash {
        size_t operator()(std::string_view s) const noexcept;
    };
    struct NoCaseEqual {
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };

    void Reindex();
    void Forget(ScriptVariable* variable);

    std::unordered_map<std::string_view, ScriptVariable*, NoCaseHash, NoCaseEqual> index_;
    int32_t indexedCount_ = 0;
};

// The live variables and their copy at the last page break.
extern ScriptVariableTable ScriptVariables;
extern ScriptVariableTable VariableSnapshot;
// Number of the last page break passed (0 at the start of a run).
extern int32_t CurrentPage;

// A copy of the variable, in no table.
ScriptVariable* CloneVariable(const ScriptVariable& variable);
// Creates the numeric variable text with value 0, unless text begins with a
// digit or the variable exists. Returns 0.
int DeclareVariable(const char* text);
// The decimal value of text when it begins with a digit; else the value of the
// numeric variable of that name; else fallback.
int32_t GetVariableValue(const char* text, int32_t fallback);
// value * 10 + digit for each character, wrapping like a 32-bit integer. Only
// digit strings give a meaningful value.
int32_t ParseDecimal(const char* text);
// True when text is a non-empty run of digits 0-9.
bool IsDecimal(std::string_view text);
// The snapshot becomes a copy of the live variables, in their order.
void SnapshotVariables();
void ClearVariableSnapshot();
// The live variables become a copy of the snapshot, in its order.
void RestoreVariableSnapshot();
