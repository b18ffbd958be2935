/*
 * Resets the script globals and the random sequence, so that an input's result does not depend on
 * earlier ones.
 */
#include "common/ScriptSupport.h"

#include "foundation/Random.h"
#include "textscript/ScriptStateGroup.h"
#include "textscript/ScriptVariable.h"

namespace fuzz {

void FreshScriptState() {
    ScriptVariables.Clear();
    VariableSnapshot.Clear();
    CurrentPage = 0;
    ReplayMode = 0;
    ResetRandom();
}

}  // namespace fuzz
