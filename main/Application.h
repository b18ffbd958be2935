#pragma once
#include <string>
#include <vector>

#include "host/MenuDescription.h"
#include "main/state/DataSources.h"
#include "platform/Window.h"

// The menu bar as loaded (the debug menu removed when DebugLevel is 0).
extern host::MenuDescription MainMenu;
extern bool MainMenuLoaded;

// The application: the main window's object, start-up, the game and shutdown.
class Application : public MainWindow {
public:
    Application();
    ~Application() override;
    intptr_t HandleMessage(uint32_t message, uint64_t wParam, int64_t lParam) override;

    // 0 after a normal end, 1 after a start-up failure; an ExceptionHandle
    // that ended the game is rethrown after the shutdown.
    int Run(const std::string& commandLine);

private:
    WindowClass* windowClass_;
};

// Opens the data, runs the game cycle loop, closes the data.
void RunGame();

// The menu commands, by id (the handler of MsgCommand).
void RunMenuCommand(Application& app, int id);

// The close confirmation: true when the user answered Yes.
bool ConfirmClose();

// The drawing-speed radio item of a SkipFrame value.
int SkipFrameMenuItem(int skipFrame);
int MessageWaitMenuItem(int index);
int MessageSkipMenuItem(int index);
