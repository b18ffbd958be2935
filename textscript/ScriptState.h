#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/NodeList.h"

class ScriptStateGroup;

// Command codes of the compiled script, named after the script keywords.
struct ScriptCommand {
    enum : uint8_t {
        RETURN = 0,  // appended after the last statement; ends the run
        MESSAGE = 1,
        GRP = 2,
        CHR = 3,
        CHL = 4,
        LAB = 5,
        MENUEND = 6,   // never produced
        MAKEMENU = 7,  // never produced
        WAV = 8,
        PST = 9,
        SEL = 10,
        RMS = 11,
        CLM = 12,
        LGR = 13,
        VOI = 14,
        JMP = 15,
        RJP = 16,
        PJP = 17,
        RSP = 18,
        RST = 19,
        RSX = 20,
        SFS = 21,
        DON = 22,
        DOF = 23,
        TOF = 24,
        IVG = 25,
        SSL = 26,
        END = 27,
        END1 = 28,
        END2 = 29,
        SED = 30,
        DGR = 31,
        // 32 and 33 are never produced
        PAGE = 34,
        FLS = 35,
        S1A = 36,
        S1B = 37,
        S1M = 38,
        S2A = 39,
        S2B = 40,
        S2M = 41,
    };
};

// An expression node; the grammar only makes text leaves (kind 1) with no links.
struct ScriptExp {
    static constexpr int32_t kText = 1;

    ScriptExp* parent;
    ScriptExp* left;
    ScriptExp* right;
    ScriptExp* nextSibling;
    int32_t kind;
    char* text;

    // Memory from the group's store; on failure a ScriptError2 (line 0,
    // "ScriptExp::Alloc : メモリが足りません。").
    static void* Alloc(ScriptStateGroup& group, size_t size, size_t align = alignof(void*));
};

// One argument of a command node, chained through next.
struct ScriptArg {
    ScriptArg* next;
    char* text;  // an owned copy, or null (the grammar leaves it null)
    ScriptExp* exp;
    ScriptExp* exp2;  // always null

    // Memory from the group's store; on failure a ScriptError2 (line 0,
    // "ScriptArg::Alloc : メモリが足りません。").
    static void* Alloc(ScriptStateGroup& group, size_t size, size_t align = alignof(void*));
};

// A new text leaf holding a copy of text (length bytes).
ScriptExp* MakeTextExp(ScriptStateGroup& group, int32_t kind, const char* text, size_t length);
ScriptExp* MakeTextExp(ScriptStateGroup& group, int32_t kind, const char* text);

// One command node of a compiled script. Nodes are made by their group
// (ScriptStateGroup::NewState) in the group's own memory and are destroyed
// with it; they cannot be made with a plain new.
class ScriptState : public ListNode {
public:
    ScriptState() = default;
    ~ScriptState() override;

    // Performs the node and returns the node to run next (null ends the run).
    // This base performs the control commands and passes every other type
    // on; the game layer overrides it for its own commands.
    virtual ScriptState* Execute();

    // The group the node belongs to (null before it is appended to one).
    ScriptStateGroup* Group() const;
    ScriptState* Next() const { return static_cast<ScriptState*>(next); }
    ScriptState* Prev() const { return static_cast<ScriptState*>(prev); }

    // Appends an argument {copy of text or null, exp} to the chain; the node
    // must belong to a group, whose memory it uses. Returns the first argument.
    ScriptArg* AddArg(const char* text, ScriptExp* exp);

    // The text of argument index (0 = the first), or null when there is none.
    const char* ArgText(int index) const;
    int ArgCount() const;

    static void* operator new(size_t size, ScriptStateGroup& group);
    static void operator delete(void*, ScriptStateGroup&) noexcept {}
    // The memory goes back with the group's store.
    static void operator delete(void*) noexcept {}
    static void* operator new(size_t) = delete;

    // Line of the source recorded when the node was made: the line after the
    // command's last line. (Kept as 32 bits so long scripts report true lines.)
    int32_t line = 0;
    uint8_t type = ScriptCommand::RETURN;
    char op = 0;       // operator of PST ("=", "+", "-") and PJP ("=", "<", ">")
    int32_t page = 0;  // page number of a PAGE node, 1, 2, 3 ... in source order
    ScriptArg* args = nullptr;
};
