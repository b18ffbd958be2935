#pragma once
#include <functional>

// One frame of the whole program (message pump, input poll, task slots, scene
// update, repaint). Every wait loop calls it and must expect it to throw
// (ExceptionHandle for the orderly quit or an error, ScriptException for a
// script request). The application shell installs the real step; tests
// install their own. Lower layers (script engine, drawing) call FrameStep()
// through this seam so they do not depend on the shell.
using FrameStepHandler = std::function<void()>;

// Installs the handler; an empty one makes FrameStep() do nothing.
void SetFrameStepHandler(FrameStepHandler handler);
void FrameStep();

// Installs a handler for the lifetime of the guard, restoring the previous one.
class ScopedFrameStepHandler {
public:
    explicit ScopedFrameStepHandler(FrameStepHandler handler);
    ~ScopedFrameStepHandler();
    ScopedFrameStepHandler(const ScopedFrameStepHandler&) = delete;
    ScopedFrameStepHandler& operator=(const ScopedFrameStepHandler&) = delete;

private:
    FrameStepHandler previous_;
};
