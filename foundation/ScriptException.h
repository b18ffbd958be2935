#pragma once

// Kinds of script request that travel as ScriptException (control flow, not an error).
enum ScriptExceptionKind : int {
    ReturnToTitle = 0,
    LoadPendingSlot = 1,
    StepBack = 2,
    Relayout = 3,
};

// Thrown by the frame step for a pending script request; caught by the script
// run loop, the page waits and the modal screens.
struct ScriptException {
    int kind;
};
