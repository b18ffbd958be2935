#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/Input.h"

// Where the shell meets the subsystems that come up with it. DefaultShellSeams
// fills every member with the subsystem's own start-up code; the shell's tests
// put stand-ins in their place, and the shell passes over a member a test has
// left empty.
struct ShellSeams {
    // Sound (InitSound with the settings' parameters; 0 on success).
    std::function<int()> startSound;
    std::function<void()> stopSound;           // ShutdownSound
    std::function<void()> applySoundSettings;  // ApplyBgmEnabled, ApplyVoiceEnabled, ApplySeEnabled
    std::function<void()> loadSystemSounds;
    std::function<void()> setMasterVolume;
    std::function<void()> stopAllSounds;
    // The matrix stack of the transform nodes (AllocMatrixStack (128), FreeMatrixStack).
    std::function<void()> allocMatrixStack;
    std::function<void()> freeMatrixStack;
    // The scene root (a TransformGroup at 0, 0) and the 16-bit main screen under it.
    std::function<void()> createSceneRoot;
    std::function<void()> destroySceneRoot;
    std::function<void()> createMainScreen;
    std::function<void()> releaseMainScreen;
    std::function<void()> initPixelTables;  // with the -M switch applied
    // The drawing root with its window view on the main window.
    std::function<void()> createRootObject;
    // The data sources under DataRoot; false when the script or sound source is missing.
    std::function<bool(const std::string& dataRoot, bool useArchives, bool looseScripts)> openDataSources;
    std::function<void()> closeDataSources;
    std::function<void()> loadSystemPicture;
    // The game layer.
    std::function<void()> resetSystemData;
    std::function<void()> showBrandLogo;
    std::function<int(const char* name, int code)> runScenario;
    std::function<void()> resetVariableSnapshot;
    // Menu commands whose screens and dialogs belong to the game layer.
    std::function<void(int command)> menuCommand;
};
ShellSeams& GetShellSeams();
// The seams of the subsystems this build has.
ShellSeams DefaultShellSeams();
