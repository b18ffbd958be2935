/*
 * Turns a script text into a list of command nodes and finds places in that list by label or page
 * number. Compile hands the text to the reader base, lets ParseScript fill the group, then adds a
 * closing node and numbers the page breaks, so FindPage depends on a finished Compile. Nodes live
 * in the group's arena, and the label index is rebuilt on demand when the node count has changed.
 */
#include "textscript/ScriptStateGroup.h"

#include <cstring>

#include "foundation/ACT.h"
#include "foundation/Cp932.h"
#include "textscript/BranchTable.h"
#include "textscript/ScriptParser.h"

ScriptStateGroup* CompilingScript = nullptr;

ScriptStateGroup::ScriptStateGroup() = default;

ScriptStateGroup::~ScriptStateGroup() {
    // Nodes first (through their virtual destructors, head first), while the
    // memory they live in is still there.
    while (head) delete head;
    branchDefaults.Clear();
    branchRules.Clear();
    DestroyPendingTask();
    // Another group may have taken the pointer since, so it is reset only when it still refers to
    // this one.
    if (CompilingScript == this) CompilingScript = nullptr;
}

ScriptState* ScriptStateGroup::NewState() {
    return MakeState<ScriptState>();
}

void ScriptStateGroup::EndRun() {}

intptr_t ScriptStateGroup::Notify(int /*code*/, void* /*data*/) {
    return 0;
}

void* ScriptStateGroup::Alloc(size_t size, size_t align) {
    void* p = arena_.Allocate(size, align);
    if (!p) throw TextScript::ScriptError2(Line(), "ScriptStateGroup::Alloc : メモリが足りません。");
    return p;
}

void ScriptStateGroup::Append(ScriptState* node) {
    Insert(nullptr, node);
}

int ScriptStateGroup::Compile(std::string_view text, const char* name) {
    SetFileName(name);
    StartReading(text);
    // -1 equals no node count, so the next FindLabel rebuilds the index even if the list is as
    // long as before.
    labelsIndexedCount_ = -1;
    try {
        ParseScript(*this);
        Append(NewState());  // RETURN ends the run
        int32_t page = 0;
        // Breaks count from 1 in list order: PAGE, LAB, PAGE get 1, 0, 2, since other nodes keep
        // page 0.
        for (ScriptState* s = First(); s; s = s->Next())
            if (s->type == ScriptCommand::PAGE) s->page = ++page;
    } catch (const TextScript::ScriptError& e) {
        lastError = e;
        RaiseScriptFailure("Compile", FileName(), e.line, ScriptErrorText(e.code));
    } catch (const TextScript::ScriptError2& e) {
        lastErrorText = e;
        RaiseScriptFailure("Compile", FileName(), e.line, e.text);
    }
    return 0;
}

// Folds case before mixing, so names that NoCaseEqual accepts as equal share a hash.
size_t ScriptStateGroup::NoCaseHash::operator()(std::string_view s) const noexcept {
    uint64_t h = 1469598103934665603ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(cp932::ToUpperAscii(c))) * 1099511628211ull;
    return static_cast<size_t>(h);
}

bool ScriptStateGroup::NoCaseEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    return a.size() == b.size() && cp932::EqualsNoCase(a, b);
}

void ScriptStateGroup::BuildLabelIndex() {
    labels_.clear();
    for (ScriptState* s = First(); s; s = s->Next()) {
        if (s->type != ScriptCommand::LAB) continue;
        // The keys are views of the text ArgText returns, not copies; a LAB without text gets no
        // entry.
        if (const char* label = s->ArgText(0)) labels_.emplace(label, s);  // the first of two equal labels wins
    }
    labelsIndexedCount_ = count;
}

ScriptState* ScriptStateGroup::FindLabel(const char* name) {
    if (!name) return nullptr;
    if (labelsIndexedCount_ != count) BuildLabelIndex();
    auto it = labels_.find(name);
    if (it == labels_.end()) return nullptr;
    ScriptState* label = it->second;
    // The break itself is returned, so the label's own line serves only for the error.
    ScriptState* before = label->Prev();
    if (!before || before->type != ScriptCommand::PAGE)
        throw TextScript::ScriptError2(label->line, "ラベルの直前にページ区切りがありません");
    return before;
}

ScriptState* ScriptStateGroup::FindPage(int page) const {
    if (page <= 0) return nullptr;
    for (ScriptState* s = First(); s; s = s->Next())
        if (s->type == ScriptCommand::PAGE && s->page == page) return s;
    return nullptr;
}
