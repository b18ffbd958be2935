/*
 * Brings the program up stage by stage, runs the game and takes everything down again. Run works
 * through the numbered stages and calls RunGame last; window messages reach HandleMessage, which
 * passes menu commands to RunMenuCommand. Screens, sound, scene and scenario are reached through
 * the ShellSeams table, whose entries may be empty and are tested before use. Close and script
 * requests are left in the shared variables QuitRequested and PendingScriptRequest. The order of
 * the stages matters, since later ones use the window, current directory and display device set up
 * earlier.
 */
#include "main/Application.h"

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/ACT.h"
#include "foundation/DebugOutput.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/FrameStep.h"
#include "foundation/Rect.h"
#include "foundation/ScriptException.h"
#include "host/FontList.h"
#include "host/IniFile.h"
#include "host/MessageBoxHost.h"
#include "host/ProgramDirectory.h"
#include "main/CommandLine.h"
#include "main/DriverDialog.h"
#include "main/SettingsFile.h"
#include "main/ShellFrameStep.h"
#include "main/ShellSeams.h"
#include "main/state/GameSettings.h"
#include "main/state/MenuCommand.h"
#include "main/state/ShellHelpers.h"
#include "main/state/ShellState.h"
#include "platform/DirectDrawManager.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "render16/MainScreen.h"
#include "scene/TransformGroup.h"

host::MenuDescription MainMenu;
bool MainMenuLoaded = false;

// The table is built from DefaultShellSeams on the first call and handed out by reference, so an
// entry replaced before Run or RunGame is the one they use.
ShellSeams& GetShellSeams() {
    static ShellSeams seams = DefaultShellSeams();
    return seams;
}

namespace {

// No length is passed along with this table in InputParams; the {0, 0} pair marks its end.
const KeyBinding AppKeyBindings[] = {{0x39, InputBit::Cancel}, {0x0E, InputBit::Backspace}, {0, 0}};

// Without a loaded menu there is nothing to switch, so RunGame can call this in either case.
void Gray(std::initializer_list<int> ids, bool enabled) {
    if (!MainMenuLoaded) return;
    for (int id : ids) EnableMenuCommand(id, enabled);
}

// What start-up has brought up, so that shutdown takes down exactly that, in reverse.
struct Started {
    bool settingsRead = false;
    bool actSlots = false;
    bool display = false;
    bool sound = false;
    bool sceneRoot = false;
    bool mainScreen = false;
};

}  // namespace

// Maps the stored skip value to the menu line to be marked; a value with no line of its own, such
// as 3, shows as normal speed.
int SkipFrameMenuItem(int skipFrame) {
    switch (skipFrame) {
        case 0:
            return CommandDrawSpeedAuto;
        case 1:
            return CommandDrawSpeedNormal;
        case 2:
            return CommandDrawSpeed2;
        case 4:
            return CommandDrawSpeed4;
        case 8:
            return CommandDrawSpeed8;
        case 16:
            return CommandDrawSpeed16;
        default:
            return CommandDrawSpeedNormal;
    }
}

// Counts down from the fastest item: 0 gives CommandMessageWaitFastest and 2 the id two below it.
// Values outside 0 to 3 are clamped, so 7 is treated as 3.
int MessageWaitMenuItem(int index) {
    return CommandMessageWaitFastest - (index < 0 ? 0 : index > 3 ? 3 : index);
}

// The table follows the setting's own numbering, where 1 is fastest and 4 slow. kSkips in
// RunMenuCommand is its inverse, so the two must change together.
int MessageSkipMenuItem(int index) {
    static const int items[5] = {CommandMessageSkipOff, CommandMessageSkipFastest, CommandMessageSkipFast,
                                 CommandMessageSkipNormal, CommandMessageSkipSlow};
    return items[index < 0 ? 0 : index > 4 ? 4 : index];
}

Application::Application() : windowClass_(new WindowClass) {}

Application::~Application() {
    delete windowClass_;
}

// Returns 0 once the game has ended and 1 when a stage gives up with an early return. An
// ExceptionHandle is held back until shutdown has run and is then thrown on to the caller.
int Application::Run(const std::string& commandLine) {
    ShellSeams& seams = GetShellSeams();
    host::Display& d = host::GetDisplay();
    Started started;
    int result = 0;
    bool failed = false;
    ExceptionHandle caught;

    // Takes down what was brought up, in reverse order, and writes the settings back.
    auto shutdown = [&]() {
        // The global pointer and the paint callback are dropped before the seam releases the main
        // screen, so neither is left referring to it.
        if (started.mainScreen) {
            screen = nullptr;
            SetMainScreenPaint(nullptr);
            if (seams.releaseMainScreen) seams.releaseMainScreen();
            started.mainScreen = false;
        }
        if (started.actSlots) {
            ShutdownActSlots();
            started.actSlots = false;
        }
        if (started.sceneRoot) {
            if (seams.destroySceneRoot) seams.destroySceneRoot();
            GetFrameHooks().updateScene = nullptr;
            started.sceneRoot = false;
        }
        GetFrameHooks().repaint = nullptr;
        GetFrameHooks().paintWindow = nullptr;
        // Must run before the device is deleted, because the windowed state is read from it; -1 is
        // passed when there is no device. If start-up failed before the settings were read,
        // nothing is written, so unread values cannot replace those in the file.
        if (started.settingsRead) {
            host::IniFile ini;
            std::string path = SettingsFilePath();
            ini.Load(path);
            WriteSettings(ini, DisplayDevice ? DisplayDevice->windowed : -1);
            std::string error;
            if (!ini.Save(path, &error)) DebugPrintf("settings not written: %s\n", error.c_str());
        }
        // DisplayDevice and display refer to the same object, so both are cleared after the one
        // delete.
        if (DisplayDevice) {
            DisplayDevice->RestoreDisplayMode();
            delete DisplayDevice;
            DisplayDevice = nullptr;
            display = nullptr;
        }
        if (started.sound) {
            if (seams.stopSound) seams.stopSound();
            started.sound = false;
        }
    };

    try {
        // 1. Command line, settings, Options, switches.
        WorkingCommandLine.text = commandLine;
        ReadProgramPath(WorkingCommandLine.text);
        host::IniFile ini;
        ini.Load(SettingsFilePath());
        std::string options = ReadSettings(ini);
        started.settingsRead = true;
        // The options that came out of the settings have to be added before ParseSwitches runs, as
        // the switches are parsed just once.
        AppendOptions(options);
        ParseSwitches(WorkingCommandLine.text);

        // 2. Menu and accelerators; the debug menu only with -D.
        std::string error;
        MainMenuLoaded = host::LoadMenuDescription(host::ProgramDirectory() + "resources/menu.txt", MainMenu, error);
        if (!MainMenuLoaded) ORVELLA_THROW("menu description: %s", error.c_str());
        // Index 2 is the third entry of the bar. It has to go before Create receives MainMenu
        // below; the size test covers a description with fewer entries.
        if (DebugLevel == 0 && MainMenu.bar.size() > 2) MainMenu.bar.erase(MainMenu.bar.begin() + 2);
        cursor = true;
        menu = true;

        // 3. The window class.
        windowClass_->Setup("ORVELLA");
        windowClass_->style |= WindowClass::OwnDc;
        windowClass_->background = 0;
        windowClass_->Register();

        // 4. An 800 x 600 client area centred on the desktop.
        host::HostRect desk = d.DesktopRect();
        Rect deskRect{desk.left, desk.top, desk.right, desk.bottom};
        Point centre;
        deskRect.GetCenter(&centre);
        Rect client{0, 0, 800, 600};
        // On a desktop from 0,0 to 1920,1080 the centre is 960,540, which puts the client area at
        // 560,240 to 1360,840.
        client.CenterOn(centre.x, centre.y);
        if (!Create("ORVELLA", "Orvella", {client.left, client.top, client.right, client.bottom}, &MainMenu, 0))
            ORVELLA_THROW("the main window could not be created");
        d.ShowWindow(hwnd);
        MainHwnd = hwnd;

        // 5. The program directory becomes the current one; task slots.
        if (chdir(host::ProgramDirectory().c_str()) != 0)
            ORVELLA_THROW("cannot enter the program directory %s", host::ProgramDirectory().c_str());
        InitActSlots();
        started.actSlots = true;

        // 6. The display level.
        uint32_t level = ProbeDirectXVersion();
        DebugPrintf("DirectX=%X\n", level);
        if (level < 0x700) {
            ShowMessageBox(
                "このゲームをプレイするには DirectX7か、それ以上のバーションをインストールする必要があります。",
                "エラー", host::mb::Ok);
            // An early return skips the shutdown call after the try block, so each such exit makes
            // its own.
            shutdown();
            return 1;
        }

        // 7. The display device.
        SetDriverDialogHandler(ShowDriverDialog);
        DisplayDevice = new DirectDrawManager(16);
        if (DisplayDevice->Init(hwnd, 800, 600, 24, Settings.FullScreen != 0, SelectDriver != 0, RefreshRate) != 0) {
            // The device is deleted here so that shutdown finds a null pointer: it then neither
            // restores a display mode through a device that failed to initialise nor reads its
            // windowed state.
            delete DisplayDevice;
            DisplayDevice = nullptr;
            ShowMessageBox("ディスプレイの初期化に失敗しました。", "エラー", host::mb::Ok);
            shutdown();
            return 1;
        }
        display = DisplayDevice;

        // 8. Full screen hides the menu bar.
        if (!DisplayDevice->windowed) d.SetMenuBarVisible(hwnd, false);
        DisplayDevice->ClearBackSurface(0);
        if (seams.initPixelTables) seams.initPixelTables();

        // 9. The scene root.
        if (seams.createSceneRoot) {
            seams.createSceneRoot();
            started.sceneRoot = true;
        }

        // 10. Sound.
        if (seams.startSound) {
            // A nonzero result means failure. The sound flag is set only after success, so
            // shutdown does not call stopSound for a start that failed.
            if (seams.startSound() != 0) {
                shutdown();
                return 1;
            }
            started.sound = true;
        }

        // 11. Input.
        InputParams ip;
        ip.window = hwnd;
        ip.bindings = AppKeyBindings;
        ip.mouseMode = NoCursorSampling ? 1 : 0;
        ip.width = 800;
        ip.height = 600;
        ip.repeatDelay = 15;
        if (InitInput(ip) == 0) {
            shutdown();
            return 1;
        }

        // 12. Sound and message settings.
        if (seams.applySoundSettings) seams.applySoundSettings();
        d.CheckMenuRadioItem(hwnd, CommandMessageWaitSlow, CommandMessageWaitFastest, MessageWaitMenuItem(MessageWait));
        SetMessageWait(MessageWait);
        d.CheckMenuRadioItem(hwnd, CommandMessageSkipOff, CommandMessageSkipFastest, MessageSkipMenuItem(MessageSkip));
        SetMessageSkip(MessageSkip);

        // 13. The 16-bit main screen.
        if (seams.createMainScreen) {
            seams.createMainScreen();
            started.mainScreen = true;
        }
        SelectCursorShape(0);

        // 14. Drawing speed.
        d.CheckMenuRadioItem(hwnd, CommandDrawSpeedNormal, CommandDrawSpeedAuto, SkipFrameMenuItem(SkipFrame));
        SetFrameSkip(FrameSkipReloadFor(SkipFrame));

        // 15. The main screen is the scene root's only child and paints the window.
        if (TheMainScreen) {
            // SceneRoot is tested separately because the seam that creates it is optional; the
            // main screen can still paint the window without it.
            if (SceneRoot) SceneRoot->AddChild(TheMainScreen);
            screen = TheMainScreen;
            SetMainScreenPaint(PaintMainScreen);
        }

        // 16. The drawing root on the main window.
        if (seams.createRootObject) seams.createRootObject();

        // 17. The game.
        RunGame();
    } catch (const ExceptionHandle& e) {
        // Type 1 is passed on without a report; other types are reported while the display and
        // window are still up. Either way the exception is copied so that it outlives this handler
        // and can be thrown after shutdown.
        if (e.Type != 1) ReportException(e);
        caught = e;
        failed = true;
    }
    shutdown();
    if (failed) throw caught;
    return result;
}

intptr_t Application::HandleMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
    switch (message) {
        case host::MsgPaint: {
            FrameHooks& hooks = GetFrameHooks();
            // The hook is empty during early start-up and again after shutdown, and a paint
            // message arriving then is simply taken as handled.
            if (hooks.paintWindow) hooks.paintWindow();
            return 0;
        }
        case host::MsgClose:
            // A declined close leaves nothing behind: no quit request.
            if (ConfirmClose()) QuitRequested = 1;
            return 0;
        case host::MsgActivateApp:
            // The base class goes first, so that AppActive copies the state as it stands after the
            // message.
            MainWindow::HandleMessage(message, wParam, lParam);
            AppActive = active;
            return 0;
        case host::MsgChar:
            PostInputChar(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
            return 0;
        case host::MsgCommand:
            // The command id is in the low 16 bits of wParam; 0x10064, for instance, yields 0x64.
            RunMenuCommand(*this, static_cast<int>(wParam & 0xFFFF));
            return 0;
        default:
            return MainWindow::HandleMessage(message, wParam, lParam);
    }
}

// DefButton2 makes No the default button, so pressing Return straight away keeps the program
// running.
bool ConfirmClose() {
    return ShowMessageBox("終了してもよろしいですか？", "終了",
                          host::mb::YesNo | host::mb::IconQuestion | host::mb::DefButton2) == host::answer::Yes;
}

void RunMenuCommand(Application& app, int id) {
    host::Display& d = host::GetDisplay();
    // Both tables are indexed by the distance from CommandDrawSpeedNormal, which relies on six
    // consecutive ids. The reload is the skip value less one: offset 2 gives 4 and 3. The last
    // entry, automatic speed, has 0 in both.
    static const int kSkipFrames[6] = {1, 2, 4, 8, 16, 0};
    static const int kReloads[6] = {0, 1, 3, 7, 15, 0};
    switch (id) {
        case CommandExit:
            // Sending a close message puts the menu's exit through the same confirmation as
            // closing the window.
            DispatchMessage({app.hwnd, host::MsgClose, 0, 0});
            return;
        case CommandToggleScreenMode:
            app.ToggleScreenMode();
            return;
        case CommandReturnToTitle:
            PendingScriptRequest = RequestTitle;
            return;
        case CommandStepBack:
            if (ShowMessageBox("シナリオを少し戻ります。よろしいですか？", "確認", host::mb::YesNo) ==
                host::answer::Yes)
                PendingScriptRequest = RequestStepBack;
            return;
        default:
            break;
    }
    if (id >= CommandDrawSpeedNormal && id <= CommandDrawSpeedAuto) {
        d.CheckMenuRadioItem(app.hwnd, CommandDrawSpeedNormal, CommandDrawSpeedAuto, id);
        int i = id - CommandDrawSpeedNormal;
        SkipFrame = kSkipFrames[i];
        SetFrameSkip(kReloads[i]);
        return;
    }
    if (id >= CommandMessageWaitSlow && id <= CommandMessageWaitFastest) {
        d.CheckMenuRadioItem(app.hwnd, CommandMessageWaitSlow, CommandMessageWaitFastest, id);
        // Undoes MessageWaitMenuItem: the fastest item gives 0, and each id below it gives one
        // more.
        SetMessageWait(CommandMessageWaitFastest - id);
        return;
    }
    if (id >= CommandMessageSkipOff && id <= CommandMessageSkipFastest) {
        d.CheckMenuRadioItem(app.hwnd, CommandMessageSkipOff, CommandMessageSkipFastest, id);
        static const int kSkips[5] = {0, 4, 3, 2, 1};
        SetMessageSkip(kSkips[id - CommandMessageSkipOff]);
        return;
    }
    switch (id) {
        case CommandSave:
        case CommandLoad:
        case CommandShowVariables:
        case CommandShowFlags:
        case CommandSoundSettings:
        case CommandSystemSettings:
        case CommandHeroName:
        case CommandManual:
            if (GetShellSeams().menuCommand) GetShellSeams().menuCommand(id);
            return;
        default:
            // The qualified call bypasses Application::HandleMessage, which would hand the same
            // command straight back to this function and recurse without end.
            app.MainWindow::HandleMessage(host::MsgCommand, static_cast<uint64_t>(id), 0);
            return;
    }
}

void RunGame() {
    ShellSeams& seams = GetShellSeams();
    // These relative paths depend on Run having made the program directory current. With
    // system.saf present, data is looked for right there, otherwise in ../data/.
    bool haveArchive = FileExists("system.saf");
    DataRoot = haveArchive ? "./" : "../data/";
    bool looseScripts = FileExists((DataRoot + "script/data/_start.txt").c_str()) != 0;

    int skipTyping = 0;
    bool failed = false;
    ExceptionHandle caught;
    try {
        if (seams.openDataSources && !seams.openDataSources(DataRoot, UseArchives != 0, looseScripts))
            ORVELLA_THROW("データがありません。");
        if (seams.loadSystemSounds) seams.loadSystemSounds();
        AttachToActSlot(0, MakeACT(QuitKeyTask, nullptr));
        if (seams.loadSystemPicture) seams.loadSystemPicture();

        FontNames = host::ListFixedPitchJapaneseFonts();
        if (seams.setMasterVolume) seams.setMasterVolume();
        // From the second run on the folder is already there and mkdir just fails, so its result
        // is not looked at.
        mkdir("save", 0755);
        if (seams.resetSystemData) seams.resetSystemData();

        Gray({CommandReturnToTitle, CommandSave, CommandLoad, CommandShowVariables, CommandStepBack}, false);
        Gray({CommandSoundSettings, CommandSystemSettings, CommandHeroName}, false);
        // Ctrl+Z has no menu item to gray, so a request can come while no
        // scenario runs: it ends the logo and is dropped.
        if (seams.showBrandLogo) {
            try {
                seams.showBrandLogo();
            } catch (const ScriptException&) {
            }
        }
        Gray({CommandSoundSettings, CommandSystemSettings, CommandHeroName}, true);

        int code = 0;
        // The value a scenario returns decides the next round: 0 ends the loop, 1 starts afresh,
        // and higher values load a save numbered two less, so 5 means number 3. The first round
        // also gets 0, which is why the test stands at the end.
        do {
            skipTyping = 0;
            // This publishes the address of a local variable, so the pointer has to be cleared
            // before RunGame returns or throws.
            SkipFlagPointer = &skipTyping;
            Gray({CommandReturnToTitle, CommandSave, CommandLoad, CommandShowVariables, CommandStepBack}, false);
            if (code == 0)
                DebugPrintf("Initial Start\n");
            else if (code == 1)
                DebugPrintf("Reset Start\n");
            else
                DebugPrintf("Load Start (number=%d)\n", code - 2);
            try {
                code = seams.runScenario ? seams.runScenario("_start.txt", code) : 0;
            } catch (const ScriptException& e) {
                // The scenario driver acts on every request itself.
                ORVELLA_THROW("script request %d left the scenario", e.kind);
            }
            if (seams.stopAllSounds) seams.stopAllSounds();
        } while (code != 0);
    } catch (const ExceptionHandle& e) {
        // The exception is kept until the cleanup below has run, so that sounds are stopped and
        // data sources closed on failure as well as on a normal end.
        caught = e;
        failed = true;
    }
    SkipFlagPointer = nullptr;
    if (seams.resetVariableSnapshot) seams.resetVariableSnapshot();
    if (seams.stopAllSounds) seams.stopAllSounds();
    if (seams.closeDataSources) seams.closeDataSources();
    if (failed) throw caught;
}
