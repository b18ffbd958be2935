#pragma once
// The script harnesses' common part: the engine's module state made fresh for
// each input, and the refusals a script may meet.
#include "foundation/ExceptionHandle.h"
#include "textscript/ScriptError.h"

namespace fuzz {

// Empties the variables and their snapshot, page 0, no replay, the random
// numbers from their start.
void FreshScriptState();

// Runs f; a compile or run-time error of the script (an ExceptionHandle or
// one of the script errors) is caught and gives false.
template <class F>
bool ScriptAccepted(F&& f) {
    try {
        f();
        return true;
    } catch (const ExceptionHandle&) {
    } catch (const TextScript::ScriptError&) {
    } catch (const TextScript::ScriptError2&) {
    }
    return false;
}

}  // namespace fuzz
