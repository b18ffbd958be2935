// The run loop and the control commands of the base command node.
#include <cstring>

#include "foundation/ACT.h"
#include "foundation/Cp932.h"
#include "foundation/FrameStep.h"
#include "foundation/InputState.h"
#include "foundation/Random.h"
#include "foundation/ScriptException.h"
#include "textscript/BranchTable.h"
#include "textscript/ScriptStateGroup.h"
#include "textscript/ScriptVariable.h"

// While nonzero, PST changes no variable and PJP never jumps.
int ReplayMode = 0;

namespace {

// Held bits that ask a pending task to skip to its end.
constexpr uint32_t kSkipHeldBits = InputBit::LeftShift | InputBit::Skip;

const char* TextOrEmpty(const char* text) {
    return text ? text : "";
}

}  // namespace

// Runs before RunFrom copies the starting variables, so that copy includes the names declared
// here.
void ScriptStateGroup::BeginRun() {
    CurrentPage = 0;
    // Names used only in the branch table exist as variables from here on.
    for (ListItem* item = branchRules.head; item; item = item->next) {
        auto* rule = static_cast<BranchRule*>(item);
        for (const BranchCondition& condition : rule->conditions) {
            // The first condition with an empty left side ends the rule's list.
            if (condition.left.empty()) break;
            DeclareVariable(condition.left.c_str());
            DeclareVariable(condition.right.c_str());
        }
    }
    DestroyPendingTask();
}

void ScriptStateGroup::DestroyPendingTask() {
    if (ACT* task = pendingTask) {
        // Cleared before Destroy, so code reached from Destroy already finds no pending task.
        pendingTask = nullptr;
        task->Destroy();
    }
}

// Gives the node after the PAGE node, so a restart does not execute the page break itself. A page
// with nothing behind it is an error too, and the error carries the page number in place of a
// line.
ScriptState* ScriptStateGroup::StartOfPage(int page) const {
    ScriptState* pageNode = FindPage(page);
    if (!pageNode || !pageNode->Next()) throw TextScript::ScriptError2(page, "再開できるページが見つかりません");
    return pageNode->Next();
}

void ScriptStateGroup::DrivePendingTask() {
    // The task holds the script one frame at a time until it has finished.
    while (ACT* task = pendingTask) {
        task->Update();
        FrameStep();
        // A finished task gets no Skip. The skip may itself finish the task, so the result is
        // tested again on the next line; while the key stays held, Skip is sent every frame.
        if (task->result != ACT::kFinished && (InputState.Held & kSkipHeldBits)) task->Send(ActMessage::Skip);
        if (task->result == ACT::kFinished) DestroyPendingTask();
    }
}

// Page -1 starts at the first node; another value resumes at that page. Script errors from the
// search or the run end in RaiseScriptFailure with the file name and line.
int ScriptStateGroup::Run(int page) {
    BeginRun();
    try {
        ScriptState* start;
        if (page == -1) {
            start = First();
        } else {
            start = StartOfPage(page);
            // Set only once the page has been found; a later step back uses it to choose where to
            // restart.
            CurrentPage = page;
        }
        return RunFrom(start);
    } catch (const TextScript::ScriptError& e) {
        RaiseScriptFailure("Runtime", FileName(), e.line, ScriptErrorText(e.code));
    } catch (const TextScript::ScriptError2& e) {
        RaiseScriptFailure("Runtime", FileName(), e.line, e.text);
    }
}

// Executes nodes until one returns null or a ScriptException ends the run. The outer loop exists
// for restarts: a step back or relayout sets node inside the handler and enters the inner loop
// again.
int ScriptStateGroup::RunFrom(ScriptState* node) {
    // The variables as the run began, for a step back before the first page break.
    ScriptVariableTable startVariables;
    for (ScriptVariable* v = ScriptVariables.First(); v; v = ScriptVariableTable::Next(v))
        startVariables.Append(CloneVariable(*v));

    for (;;) {
        try {
            while (node) {
                // Remembered because node is overwritten by Execute's result, while the handlers
                // below need the node that failed.
                currentNode = node;
                try {
                    node = node->Execute();
                } catch (TextScript::ScriptError& e) {
                    // Replaces whatever line the error was thrown with, such as 0 from an
                    // allocator. The error is caught by reference, so the rethrown object carries
                    // the new line.
                    e.line = currentNode->line;
                    throw;
                } catch (TextScript::ScriptError2& e) {
                    e.line = currentNode->line;
                    throw;
                }
                DrivePendingTask();
            }
            EndRun();
            return RunEnded;
        } catch (const ScriptException& e) {
            // Done for every kind, so a restarted page does not wait on a task left over from
            // before.
            DestroyPendingTask();
            switch (e.kind) {
                case ReturnToTitle:
                    // SnapshotVariables comes before EndRun here and in the next case; the two
                    // exits differ only in the code returned.
                    SnapshotVariables();
                    EndRun();
                    return RunReturnToTitle;
                case LoadPendingSlot:
                    SnapshotVariables();
                    EndRun();
                    return RunLoadSlot;
                case StepBack:
                case Relayout:
                    // The current page starts again, with the variables as
                    // they stood at its page break; the run goes on.
                    if (CurrentPage > 0) {
                        RestoreVariableSnapshot();
                        node = StartOfPage(CurrentPage);
                    } else {
                        // The starting values are cloned again and not moved, so startVariables
                        // can serve any number of further step backs.
                        ScriptVariables.Clear();
                        for (ScriptVariable* v = startVariables.First(); v; v = ScriptVariableTable::Next(v))
                            ScriptVariables.Append(CloneVariable(*v));
                        node = First();
                    }
                    break;
                // Any other kind ends the run as if the script had finished, without a snapshot.
                default:
                    EndRun();
                    return RunEnded;
            }
        }
    }
}

namespace {

ScriptState* JumpTo(ScriptState& node, const char* label) {
    ScriptState* target = node.Group()->FindLabel(label);
    if (!target) throw TextScript::ScriptError2(node.line, "ラベルが見つかりません。[%s]", TextOrEmpty(label));
    return target;
}

// Sets to 0 every numeric variable whose first character equals (or, with
// differ, differs from) the first character of letter, ignoring ASCII case.
void ResetByFirstLetter(const char* letter, bool differ) {
    // A null or empty letter becomes a zero character, which matches only a variable with an empty
    // name.
    char first = cp932::ToUpperAscii(TextOrEmpty(letter)[0]);
    for (ScriptVariable* v = ScriptVariables.First(); v; v = ScriptVariableTable::Next(v)) {
        if (v->kind != ScriptVariable::kNumber) continue;
        char c = cp932::ToUpperAscii(v->name.empty() ? '\0' : v->name[0]);
        // For the letter "a", RST clears "A1" and "abc" and leaves "b2"; RSX, with differ set,
        // clears "b2" and leaves the other two.
        if ((c == first) != differ) v->value = 0;
    }
}

}  // namespace

ScriptState* ScriptState::Execute() {
    switch (type) {
        case ScriptCommand::PST: {
            if (ReplayMode) return Next();
            // Assigning to an unknown name creates the variable, even when the value check below
            // then fails.
            ScriptVariable* variable = ScriptVariables.FindOrCreate(TextOrEmpty(ArgText(0)));
            const char* value = TextOrEmpty(ArgText(1));
            // Only the first character is tested, so "-5" and an empty text are refused.
            if (value[0] < '0' || value[0] > '9') throw TextScript::ScriptError2(line, "数値を指定してください。");
            // Values wrap like 32-bit integers, computed without signed overflow.
            uint32_t n = static_cast<uint32_t>(ParseDecimal(value));
            uint32_t v = static_cast<uint32_t>(variable->value);
            switch (op) {
                case '=':
                    v = n;
                    break;
                case '+':
                    v += n;
                    break;
                case '-':
                    // For example 5 - 7 gives 4294967294 here, which is stored as -2.
                    v -= n;
                    break;
                default:
                    break;
            }
            variable->value = static_cast<int32_t>(v);
            return Next();
        }
        // Steps over the whole run of CLM nodes at once; null when the run reaches the end of the
        // list.
        case ScriptCommand::CLM: {
            ScriptState* s = this;
            while (s && s->type == ScriptCommand::CLM) s = s->Next();
            return s;
        }
        case ScriptCommand::JMP:
            return JumpTo(*this, ArgText(0));
        case ScriptCommand::RJP: {
            ScriptState* targets[3] = {};
            int n = 0;
            // Counts up to four so that a run of four or more is told apart from exactly three.
            // The count starts at this node, so a jump to the second of three RJP nodes finds only
            // two and raises the error.
            for (ScriptState* s = this; s && s->type == ScriptCommand::RJP && n < 4; s = s->Next()) {
                if (n < 3) targets[n] = s;
                ++n;
            }
            if (n != 3) throw TextScript::ScriptError2(line, "RJP: ジャンプ先を３つ指定してください。");
            return JumpTo(*this, targets[NextRandom() % 3]->ArgText(0));
        }
        case ScriptCommand::PJP: {
            if (ReplayMode) return Next();
            int32_t a = GetVariableValue(TextOrEmpty(ArgText(0)), 0);
            int32_t b = GetVariableValue(TextOrEmpty(ArgText(1)), 0);
            // An operator other than these three never holds, so the script goes on with the next
            // node.
            bool holds = (op == '<' && a < b) || (op == '=' && a == b) || (op == '>' && a > b);
            return holds ? JumpTo(*this, ArgText(2)) : Next();
        }
        case ScriptCommand::RSP:
            ScriptVariables.FindOrCreate(TextOrEmpty(ArgText(0)))->value = 0;
            return Next();
        case ScriptCommand::RST:
            ResetByFirstLetter(ArgText(0), false);
            return Next();
        case ScriptCommand::RSX:
            ResetByFirstLetter(ArgText(0), true);
            return Next();
        case ScriptCommand::IVG:
            // The variable's value selects the branch, and the node SelectBranch returns runs
            // next.
            return Group()->SelectBranch(GetVariableValue(TextOrEmpty(ArgText(0)), 0));
        default:
            return Next();  // no action here; the game layer performs its own types
    }
}
