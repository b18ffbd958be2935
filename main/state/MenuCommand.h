#pragma once

// The ids of the main window's menu and accelerator table and of the commands
// they send, as resources/menu.txt gives them (a test keeps the two in step).
// Each radio group runs from its first to its last id in menu order.
constexpr int MainMenuId = 110;
constexpr int MainAcceleratorsId = 128;

enum MenuCommand : int {
    CommandExit = 40000,              // "終了(&X)": asks before closing
    CommandToggleScreenMode = 40001,  // Alt+Enter: window or full screen
    CommandMenuKey = 40002,           // F10: left to the window, so it does nothing
    CommandReturnToTitle = 40003,

    // Drawing speed: every frame, every 2nd ... 16th, or measured.
    CommandDrawSpeedNormal = 40004,
    CommandDrawSpeed2 = 40005,
    CommandDrawSpeed4 = 40006,
    CommandDrawSpeed8 = 40007,
    CommandDrawSpeed16 = 40008,
    CommandDrawSpeedAuto = 40009,

    CommandSave = 40010,
    CommandLoad = 40011,
    CommandStepBack = 40012,       // Ctrl+Z, no menu item
    CommandShowVariables = 40013,  // the debug menu's only item
    CommandShowFlags = 40014,      // neither menu item nor key sends it

    // Message speed, slowest first.
    CommandMessageWaitSlow = 40017,
    CommandMessageWaitNormal = 40018,
    CommandMessageWaitFast = 40019,
    CommandMessageWaitFastest = 40020,

    // Skip speed: off, then slowest first.
    CommandMessageSkipOff = 40021,
    CommandMessageSkipSlow = 40022,
    CommandMessageSkipNormal = 40023,
    CommandMessageSkipFast = 40024,
    CommandMessageSkipFastest = 40025,

    CommandSoundSettings = 40027,
    CommandSystemSettings = 40028,
    CommandHeroName = 40029,
    CommandManual = 40030,
};

// Enables or grays an item of the main window's menu; nothing while there is
// no main window.
void EnableMenuCommand(int id, bool enabled);
