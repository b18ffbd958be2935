#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/ItemList.h"
#include "foundation/NodeList.h"
#include "textscript/ScriptArena.h"
#include "textscript/ScriptError.h"
#include "textscript/ScriptReader.h"
#include "textscript/ScriptState.h"

struct ACT;

// Results of ScriptStateGroup::Run.
enum ScriptRunResult : int {
    RunEnded = 0,  // the script ran to its end
    RunReturnToTitle = 1,
    RunLoadSlot = 2,
};

// A compiled script: its command nodes in source order, the reader state of
// the compiler, the branch table of "iv.txt", the task the running command
// waits for and the node being run. The game layer derives its script host
// from it and overrides NewState, Run and Notify.
class ScriptStateGroup : public NodeList, public ScriptReader {
public:
    ScriptStateGroup();
    ~ScriptStateGroup() override;
    ScriptStateGroup(const ScriptStateGroup&) = delete;
    ScriptStateGroup& operator=(const ScriptStateGroup&) = delete;

    // Makes a node for the parser: in this group's memory, line = the reader's
    // current line, page 0, no arguments, not yet in the list (its owner is
    // set when Append links it in).
    virtual ScriptState* NewState();
    // Prepares a run: CurrentPage 0, the operands of the branch rules
    // declared, no pending task.
    virtual void BeginRun();
    // Called when a run ends; does nothing here.
    virtual void EndRun();
    // Runs from the first node (page -1) or from the node after page break
    // number page. Returns a ScriptRunResult.
    virtual int Run(int page);
    // Requests of the game layer; 0 here.
    virtual intptr_t Notify(int code, void* data);

    // Memory for nodes from the group's store; on failure a ScriptError2 (the
    // reader's line, "ScriptStateGroup::Alloc : メモリが足りません。").
    void* Alloc(size_t size, size_t align = alignof(std::max_align_t));
    // The same without the error: null when the memory cannot be had.
    void* ArenaAllocate(size_t size, size_t align) noexcept { return arena_.Allocate(size, align); }
    // Bytes of memory the compiled form holds.
    size_t MemoryUsed() const { return arena_.Reserved(); }

    // Compiles a script text (ending at its first zero byte or at the end of
    // the view; a first byte of 0 marks a 128-byte header). Returns 0. A
    // compile error is written to the debugger and thrown as an ExceptionHandle
    // naming the script and the line.
    int Compile(std::string_view text, const char* name);

    // Reads the branch table ("iv.txt") from a text; name is used in errors.
    int ReadBranchTable(std::string_view text, const char* name);
    // The page break in front of the label chosen for key (see iv.txt).
    ScriptState* SelectBranch(int key);

    // The page break in front of the first label of that name (ASCII case
    // ignored), or null. A label without a page break before it is an error.
    ScriptState* FindLabel(const char* name);
    // The PAGE node numbered page, or null.
    ScriptState* FindPage(int page) const;

    ScriptState* First() const { return static_cast<ScriptState*>(head); }
    ScriptState* Last() const { return static_cast<ScriptState*>(tail); }
    // Appends a node made by NewState to the list.
    void Append(ScriptState* node);

    TextScript::ScriptError lastError{0, 0};
    TextScript::ScriptError2 lastErrorText{0, "%s", ""};
    ItemList branchDefaults;  // BranchDefault, in line order
    ItemList branchRules;     // BranchRule, in file order
    ACT* pendingTask = nullptr;
    ScriptState* currentNode = nullptr;

protected:
    // Makes a node of type T in this group's memory for NewState.
    template <class T>
    T* MakeState() {
        T* state = new (*this) T();
        state->line = Line();
        return state;
    }

private:
    struct NoCaseHash {
        size_t operator()(std::string_view s) const noexcept;
    };
    struct NoCaseEqual {
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };

    int RunFrom(ScriptState* node);
    ScriptState* StartOfPage(int page) const;
    void DrivePendingTask();
    void DestroyPendingTask();
    void BuildLabelIndex();

    ScriptArena arena_;
    std::unordered_map<std::string_view, ScriptState*, NoCaseHash, NoCaseEqual> labels_;
    int32_t labelsIndexedCount_ = -1;
};

// The group being compiled; set when parsing starts and not cleared after.
extern ScriptStateGroup* CompilingScript;

// Set while a scene is replayed from the gallery: PST and PJP do nothing.
extern int ReplayMode;
