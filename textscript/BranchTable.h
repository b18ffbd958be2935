#pragma once
#include <cstdint>
#include <string>

#include "foundation/ItemList.h"

// One comparison of a branch rule. The stored operator is one character:
// '=' equal, '>' greater, ']' greater or equal, '<' less, '[' less or equal,
// '!' not equal; 0 when the table wrote none of these, and such a condition
// never holds. Unused conditions have empty operands.
struct BranchCondition {
    std::string left;
    std::string right;
    char op = 0;

    // Compares the operands' values (numbers, or variables; a missing
    // variable counts as 0).
    bool Holds() const;
};

// One of the 20 default lines of the branch table: the label for key
// (line number - 1) when no rule holds, and the rest of its line.
class BranchDefault : public ListItem {
public:
    std::string label;  // upper case
    std::string rest;
};

// A rule block: for key, go to label when every condition holds.
class BranchRule : public ListItem {
public:
    static constexpr int kMaxConditions = 8;

    int32_t key = 0;
    std::string label;  // upper case
    int32_t conditionCount = 0;
    BranchCondition conditions[kMaxConditions];
};

// Number of default lines at the top of the table.
inline constexpr int kBranchDefaultCount = 20;
