/*
 * Builds command nodes and their argument chains in the memory of the owning script group.
 * MakeTextExp copies a text into a leaf, AddArg links that leaf to a node, and ArgText reads it
 * back when the node runs. Nothing here is freed singly: destructors and operator delete release
 * no memory, and the storage goes with the group.
 */
#include "textscript/ScriptState.h"

#include <cstring>

#include "textscript/ScriptError.h"
#include "textscript/ScriptStateGroup.h"

void* ScriptExp::Alloc(ScriptStateGroup& group, size_t size, size_t align) {
    void* p = group.ArenaAllocate(size, align);
    if (!p) throw TextScript::ScriptError2(0, "ScriptExp::Alloc : メモリが足りません。");
    return p;
}

void* ScriptArg::Alloc(ScriptStateGroup& group, size_t size, size_t align) {
    void* p = group.ArenaAllocate(size, align);
    if (!p) throw TextScript::ScriptError2(0, "ScriptArg::Alloc : メモリが足りません。");
    return p;
}

ScriptExp* MakeTextExp(ScriptStateGroup& group, int32_t kind, const char* text, size_t length) {
    auto* exp = static_cast<ScriptExp*>(ScriptExp::Alloc(group, sizeof(ScriptExp), alignof(ScriptExp)));
    // One byte more than length, for the terminating zero; text itself need not have one.
    char* copy = static_cast<char*>(ScriptExp::Alloc(group, length + 1, 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    *exp = ScriptExp{nullptr, nullptr, nullptr, nullptr, kind, copy};
    return exp;
}

ScriptExp* MakeTextExp(ScriptStateGroup& group, int32_t kind, const char* text) {
    return MakeTextExp(group, kind, text, std::strlen(text));
}

void* ScriptState::operator new(size_t size, ScriptStateGroup& group) {
    return group.Alloc(size, alignof(ScriptState));
}

ScriptState::~ScriptState() {
    // The arguments live in the group's memory and go with it.
    args = nullptr;
}

// Relies on the owner of the list being a ScriptStateGroup, as the cast does not check it.
ScriptStateGroup* ScriptState::Group() const {
    return static_cast<ScriptStateGroup*>(owner);
}

ScriptArg* ScriptState::AddArg(const char* text, ScriptExp* exp) {
    ScriptStateGroup* group = Group();
    if (!group) throw TextScript::ScriptError2(line, "ScriptState::AddArg : ノードがスクリプトにありません。");
    auto* arg = static_cast<ScriptArg*>(ScriptArg::Alloc(*group, sizeof(ScriptArg), alignof(ScriptArg)));
    char* copy = nullptr;
    if (text) {
        size_t n = std::strlen(text);
        copy = static_cast<char*>(ScriptArg::Alloc(*group, n + 1, 1));
        std::memcpy(copy, text, n + 1);
    }
    *arg = ScriptArg{nullptr, copy, exp, nullptr};
    if (!args) {
        args = arg;
    } else {
        // Walks to the end so that arguments keep the order in which they were added, which
        // ArgText's index depends on.
        ScriptArg* last = args;
        while (last->next) last = last->next;
        last->next = arg;
    }
    return args;
}

const char* ScriptState::ArgText(int index) const {
    const ScriptArg* a = args;
    for (int i = 0; a && i < index; ++i) a = a->next;
    // Reads the expression's text, not the argument's own: an argument added with a text but no
    // expression gives null, though ArgCount counts it.
    return a && a->exp ? a->exp->text : nullptr;
}

int ScriptState::ArgCount() const {
    int n = 0;
    for (const ScriptArg* a = args; a; a = a->next) ++n;
    return n;
}
