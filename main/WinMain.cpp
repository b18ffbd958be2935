/*
 * Runs the program from the instance lock to the exit code. It prepares the window system, the
 * matrix stack, the surface table and the frame step handler, then hands control to the
 * application. The teardown after the try block runs in the opposite order, both after a normal
 * end and after a caught ExceptionHandle.
 */
#include "main/WinMain.h"

#include "foundation/DebugOutput.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/FrameStep.h"
#include "host/ProgramDirectory.h"
#include "host/SingleInstance.h"
#include "main/Application.h"
#include "main/ShellFrameStep.h"
#include "main/ShellSeams.h"
#include "main/state/ShellState.h"
#include "platform/SurfaceTable.h"
#include "platform/Window.h"

int WinMain(const std::string& commandLine) {
    // Only one instance runs per program directory: a second one ends at once.
    host::SingleInstanceLock lock;
    if (!lock.Acquire(host::ProgramDirectory() + "orvella.lock")) return 0;

    ShellSeams& seams = GetShellSeams();
    InitWindowSystem(nullptr);
    if (seams.allocMatrixStack) seams.allocMatrixStack();
    ClearSurfaceTable();
    SetFrameStepHandler(ShellFrameStep);

    int result = 0;
    Application* app = new Application;
    try {
        result = app->Run(commandLine);
        delete app;
    } catch (const ExceptionHandle& e) {
        // Run threw before the delete above was reached, so the application is deleted here,
        // before the error box opens.
        delete app;
        // The orderly quit ends the program normally; an error shows its box.
        if (e.Type != 1) {
            char text[1024];
            FormatExceptionBox(e, text, sizeof text);
            MessageBoxPrintf(nullptr, "Orvella Exception Error", "%s", text);
            result = 1;
        } else {
            result = 0;
        }
    }
    MainHwnd = 0;
    SetFrameStepHandler(nullptr);
    if (seams.freeMatrixStack) seams.freeMatrixStack();
    ShutdownWindowSystem();
    return result;
}
