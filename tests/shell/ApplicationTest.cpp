/*
 * Runs the whole program through WinMain in the test process, with a headless display, scripted
 * message boxes, a virtual clock and a temporary program directory. ShellSeams is a table of
 * functions that WinMain calls for its subsystems: a test fills those it wants to watch, and empty
 * ones are passed over. Checks on the live window and menu sit inside runScenario, which is called
 * while they exist, and checks on the exit code, settings file and boxes follow after WinMain
 * returns. The program's globals outlive a run, so SetUp resets them, and a test that calls
 * WinMain twice clears the switches in between.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "ShellFixture.h"
#include "draw/raster/GraphicsEnv.h"
#include "draw/surface/DibSurface.h"
#include "draw/text/TextLayer.h"
#include "foundation/ACT.h"
#include "foundation/Archive.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/FrameStep.h"
#include "foundation/InputState.h"
#include "foundation/ScriptException.h"
#include "host/Clock.h"
#include "host/DebugSink.h"
#include "host/Dialog.h"
#include "host/MessageBoxHost.h"
#include "host/ProgramDirectory.h"
#include "host/SingleInstance.h"
#include "host/headless/HeadlessDisplay.h"
#include "host/headless/ScriptedDialogHost.h"
#include "main/Application.h"
#include "main/ShellFrameStep.h"
#include "main/ShellSeams.h"
#include "main/WinMain.h"
#include "main/state/DataSources.h"
#include "main/state/GameSettings.h"
#include "main/state/MenuCommand.h"
#include "main/state/ShellState.h"
#include "platform/DirectDrawManager.h"
#include "platform/Window.h"
#include "render16/MainScreen.h"
#include "render16/PixelTables16.h"
#include "scene/TransformGroup.h"
#include "support/TestText.h"
#include "tools/fixtures/PictureFixtures.h"
#include "tools/saf/SafWriter.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// A program directory with the menu description, a headless display and a
// virtual clock; the whole program runs in it through WinMain.
class ProgramTest : public ::testing::Test, protected HeadlessHosts {
protected:
    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // Kept because a run makes the program directory the current one. TearDown goes back here,
        // and the next test reads the resource files relative to it.
        oldCwd = cwd;
        ASSERT_EQ(mkdir(dir.File("resources").c_str(), 0755), 0);
        for (const char* name : {"menu.txt", "dialogs.txt"}) {
            // The program's own resource files are used, found two levels above the directory the
            // tests start in.
            std::string text = ReadFile(oldCwd + "/../../bin/resources/" + name);
            ASSERT_FALSE(text.empty()) << name;
            WriteFile(dir.File(std::string("resources/") + name), text);
        }
        host::SetProgramDirectory(dir.path());
        display.clock = &clock;
        // Empties every seam, so a subsystem does nothing unless the test fills it.
        GetShellSeams() = ShellSeams();
        PendingScriptRequest = QuitRequested = 0;
        AppActive = 1;
        Settings = GameSettings();
        SoundFlag = 1;
        // The switches of an earlier run in this process must not carry over.
        UseArchives = NoCursorSampling = NoMmx = SelectDriver = 0;
    }
    void TearDown() override {
        // The lambdas in the seams hold references to locals of the finished test, so they must be
        // gone before anything else could call them.
        GetShellSeams() = ShellSeams();
        host::SetProgramDirectory("");
        // Leaves the temporary directory before its TempDir member is destroyed.
        ASSERT_EQ(chdir(oldCwd.c_str()), 0);
    }
    // A file that was never written reads as an empty string, which the second-instance test
    // relies on.
    std::string Ini() { return ReadFile(dir.File("orvella.ini")); }

    TempDir dir;
    std::string oldCwd;
    host::HeadlessClock clock{5000};
    // Declared after clock, and so destroyed before it: the installed clock stays valid for as
    // long as it is installed.
    host::ScopedClock scopedClock{&clock};
};

}  // namespace

TEST_F(ProgramTest, F12EndsWithCodeZeroAndWritesTheSettings) {
    int frames = 0;
    GetShellSeams().runScenario = [&](const char* name, int code) {
        EXPECT_STREQ(name, "_start.txt");
        // The loop has no exit of its own. FrameStep has to leave it by an exception, which
        // WinMain turns into a normal end.
        while (true) {
            FrameStep();
            // The key goes down after the third frame. The fourth FrameStep throws before the
            // counter is raised, so frames stays at 3.
            if (++frames == 3) display.SetKey(0x58, true);
        }
        // Not reached, but it gives the lambda the int return type that the seam needs.
        return 0;
    };
    EXPECT_EQ(WinMain("orvella"), 0);
    EXPECT_EQ(frames, 3) << "the quit-key task ends the next frame";
    EXPECT_TRUE(boxes.shown.empty());
    std::string ini = Ini();
    EXPECT_NE(ini.find("[ORVELLA]\r\nFullScreen=0\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("MessageSkip=3\r\n"), std::string::npos);
    EXPECT_EQ(display.title, "Orvella");
    EXPECT_FALSE(display.IsWindow(1)) << "the window went with the application";
    EXPECT_NE(debug.All().find("DirectX=800\n"), std::string::npos);
    EXPECT_NE(debug.All().find("Initial Start\n"), std::string::npos);
}

TEST_F(ProgramTest, StartUpCentresTheWindowAndSetsTheMenu) {
    // The settings are read at start-up, so the file has to be in place before WinMain is called.
    WriteFile(dir.File("orvella.ini"), "[ORVELLA]\r\nSkipFrame=3\r\nMessageWait=0\r\nMessageSkip=1\r\nOptions=-S\r\n");
    GetShellSeams().runScenario = [&](const char*, int) -> int {
        host::WindowId w = MainHwnd;
        // Checked from inside the scenario, because the window is gone once WinMain returns.
        int cw, ch;
        display.ClientSize(w, cw, ch);
        EXPECT_EQ(cw, 800);
        EXPECT_EQ(ch, 600);
        EXPECT_EQ(SkipFrame, 3) << "kept as read";
        EXPECT_EQ(display.CheckedMenuItem(w, CommandDrawSpeedNormal, CommandDrawSpeedAuto), CommandDrawSpeedNormal)
            << "no item for 3: every frame's";
        EXPECT_EQ(FrameSkipReload, 2) << "a repaint every 3rd frame";
        EXPECT_EQ(display.CheckedMenuItem(w, CommandMessageWaitSlow, CommandMessageWaitFastest),
                  CommandMessageWaitFastest);
        EXPECT_EQ(display.CheckedMenuItem(w, CommandMessageSkipOff, CommandMessageSkipFastest),
                  CommandMessageSkipFastest);
        EXPECT_EQ(display.MenuItemCaption(w, CommandShowVariables), "") << "no debug menu without -D";
        EXPECT_EQ(display.topLevel.size(), 2u);
        EXPECT_FALSE(display.IsMenuItemEnabled(w, CommandReturnToTitle)) << "grayed until a scenario runs";
        EXPECT_TRUE(display.IsMenuItemEnabled(w, CommandSoundSettings));
        EXPECT_EQ(SoundFlag, 0) << "Options work like the command line";
        EXPECT_EQ(DisplayDevice->windowed, 1);
        return 0;
    };
    EXPECT_EQ(WinMain("orvella"), 0);
    // The client area is centred on the 1280 x 1024 desktop.
    EXPECT_EQ(display.windowRect.left, 240 - 2);
    EXPECT_NE(Ini().find("SkipFrame=3\r\n"), std::string::npos) << "written back as read";
    // The -S option cleared a flag of the whole process, so it is put back for the tests that
    // follow.
    SoundFlag = 1;
}

// Every member of the seams is filled by the build's own subsystems: the
// shell passes over an empty one without a word.
TEST(ShellSeamsTest, TheDefaultsFillEveryMember) {
    const ShellSeams s = DefaultShellSeams();
    // A std::function converts to false when it is empty. The names are listed beside the values
    // so that a failure tells which member was left out.
    const std::pair<const char*, bool> members[] = {
        {"startSound", static_cast<bool>(s.startSound)},
        {"stopSound", static_cast<bool>(s.stopSound)},
        {"applySoundSettings", static_cast<bool>(s.applySoundSettings)},
        {"loadSystemSounds", static_cast<bool>(s.loadSystemSounds)},
        {"setMasterVolume", static_cast<bool>(s.setMasterVolume)},
        {"stopAllSounds", static_cast<bool>(s.stopAllSounds)},
        {"allocMatrixStack", static_cast<bool>(s.allocMatrixStack)},
        {"freeMatrixStack", static_cast<bool>(s.freeMatrixStack)},
        {"createSceneRoot", static_cast<bool>(s.createSceneRoot)},
        {"destroySceneRoot", static_cast<bool>(s.destroySceneRoot)},
        {"createMainScreen", static_cast<bool>(s.createMainScreen)},
        {"releaseMainScreen", static_cast<bool>(s.releaseMainScreen)},
        {"initPixelTables", static_cast<bool>(s.initPixelTables)},
        {"createRootObject", static_cast<bool>(s.createRootObject)},
        {"openDataSources", static_cast<bool>(s.openDataSources)},
        {"closeDataSources", static_cast<bool>(s.closeDataSources)},
        {"loadSystemPicture", static_cast<bool>(s.loadSystemPicture)},
        {"resetSystemData", static_cast<bool>(s.resetSystemData)},
        {"showBrandLogo", static_cast<bool>(s.showBrandLogo)},
        {"runScenario", static_cast<bool>(s.runScenario)},
        {"resetVariableSnapshot", static_cast<bool>(s.resetVariableSnapshot)},
        {"menuCommand", static_cast<bool>(s.menuCommand)},
    };
    // Every member is a std::function of one size: a member added to the
    // seams and not to this list changes the sum.
    EXPECT_EQ(sizeof(ShellSeams), std::size(members) * sizeof(std::function<void()>))
        << "a member of ShellSeams is missing from this list";
    for (const auto& [name, set] : members) EXPECT_TRUE(set) << name << " is left empty";
}

// The drawing speed's radio item and the start-up reload value of each SkipFrame.
TEST(DrawingSpeed, MenuItemAndReloadOfEachValue) {
    // The reload value is one less than SkipFrame, so 4 gives 3. Automatic, 0, starts at 1
    // instead. Values without a menu item, such as 3 and 100, check the normal item but keep their
    // own reload value.
    struct Case {
        int skipFrame, item, reload;
    } cases[] = {{0, CommandDrawSpeedAuto, 1},   {1, CommandDrawSpeedNormal, 0},   {2, CommandDrawSpeed2, 1},
                 {3, CommandDrawSpeedNormal, 2}, {4, CommandDrawSpeed4, 3},        {8, CommandDrawSpeed8, 7},
                 {16, CommandDrawSpeed16, 15},   {100, CommandDrawSpeedNormal, 99}};
    for (const Case& c : cases) {
        EXPECT_EQ(SkipFrameMenuItem(c.skipFrame), c.item) << c.skipFrame;
        EXPECT_EQ(FrameSkipReloadFor(c.skipFrame), c.reload) << c.skipFrame;
    }
}

TEST_F(ProgramTest, DebugSwitchKeepsTheDebugMenu) {
    GetShellSeams().runScenario = [&](const char*, int) -> int {
        // The StartUp test sees an empty caption for the same item without the switch.
        EXPECT_EQ(display.MenuItemCaption(MainHwnd, CommandShowVariables), "変数表示");
        return 0;
    };
    EXPECT_EQ(WinMain("orvella -D"), 0);
}

TEST_F(ProgramTest, ConfirmedCloseEndsInOrderAndADeclinedOneLeavesNothing) {
    // The boxes take these answers in order: the first close is declined, the second confirmed.
    boxes.answers = {host::answer::No, host::answer::Yes};
    int frames = 0;
    GetShellSeams().runScenario = [&](const char*, int) -> int {
        display.Post(host::MsgClose);
        FrameStep();
        EXPECT_EQ(QuitRequested, 0);
        EXPECT_TRUE(display.queue.empty()) << "no quit message posted";
        // A second frame after the refusal shows that nothing was left behind that ends the
        // program later.
        FrameStep();
        ++frames;
        display.Post(host::MsgCommand, CommandExit);  // the menu's exit asks the same
        // The confirmed exit leaves this call by an exception, so the lines below run just when
        // that fails.
        FrameStep();
        ADD_FAILURE() << "the confirmed close did not end the frame";
        return 0;
    };
    EXPECT_EQ(WinMain("orvella"), 0);
    EXPECT_EQ(frames, 1);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "終了してもよろしいですか？");
    EXPECT_EQ(boxes.shown[0].caption, "終了");
    // The second button of a Yes/No box is No, so pressing Return at once does not end the
    // program.
    EXPECT_EQ(boxes.shown[0].flags, host::mb::YesNo | host::mb::IconQuestion | host::mb::DefButton2);
    EXPECT_NE(Ini().find("FullScreen=0"), std::string::npos);
}

TEST_F(ProgramTest, AnErrorShowsTheBoxEndsNonZeroAndStillWritesTheSettings) {
    // The message is formatted like printf, so the box has to show "broken 7".
    GetShellSeams().runScenario = [&](const char*, int) -> int { ORVELLA_THROW("broken %d", 7); };
    int stopped = 0;
    GetShellSeams().stopSound = [&] { ++stopped; };
    // 0 means that the sound started. Without a successful start stopSound would not be called,
    // and the count below would stay at 0.
    GetShellSeams().startSound = [] { return 0; };
    EXPECT_EQ(WinMain("orvella"), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Orvella Exception Error");
    // The source is the bare name of the file that threw, which here is this test file.
    EXPECT_NE(boxes.shown[0].text.find("Type: 0\r\nSource: ApplicationTest.cpp\r\n"), std::string::npos);
    EXPECT_NE(boxes.shown[0].text.find("Message: broken 7"), std::string::npos);
    EXPECT_NE(debug.All().find("Exception Error:\n"), std::string::npos);
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(Ini().empty());
    EXPECT_EQ(DisplayDevice, nullptr);
}

TEST_F(ProgramTest, MissingDataIsAnErrorAndShutsDownInReverse) {
    std::vector<std::string> calls;
    ShellSeams& s = GetShellSeams();
    // Each seam adds a mark when it runs, so the finished list shows start-up and shutdown as one
    // sequence.
    s.createSceneRoot = [&] { calls.push_back("scene+"); };
    s.destroySceneRoot = [&] { calls.push_back("scene-"); };
    s.startSound = [&] {
        calls.push_back("sound+");
        return 0;
    };
    s.stopSound = [&] { calls.push_back("sound-"); };
    s.createMainScreen = [&] { calls.push_back("screen+"); };
    s.releaseMainScreen = [&] { calls.push_back("screen-"); };
    s.openDataSources = [&](const std::string& root, bool, bool loose) {
        calls.push_back("data " + root + (loose ? " loose" : ""));
        // Returning false is how this seam reports missing data. WinMain makes an error of it,
        // with a box and exit code 1.
        return false;
    };
    s.closeDataSources = [&] { calls.push_back("data-"); };
    EXPECT_EQ(WinMain("orvella"), 1);
    // The program directory has neither system.saf nor loose scripts, so the root is ../data/. The
    // data sources are closed although they failed to open, so closing must cope with that. The
    // sound is stopped last, after the scene root has gone.
    std::vector<std::string> expected = {"scene+", "sound+",  "screen+", "data ../data/",
                                         "data-",  "screen-", "scene-",  "sound-"};
    EXPECT_EQ(calls, expected);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("データがありません。"), std::string::npos);
}

TEST_F(ProgramTest, FailedSoundStartStillShutsDownWhatWasStarted) {
    std::vector<std::string> calls;
    ShellSeams& s = GetShellSeams();
    s.createSceneRoot = [&] { calls.push_back("scene+"); };
    s.destroySceneRoot = [&] { calls.push_back("scene-"); };
    // Anything but 0 is a failure. The sound then counts as not started, so stopSound is not
    // called, while the scene root made before it is still destroyed.
    s.startSound = [&] { return 1; };
    s.stopSound = [&] { calls.push_back("sound-"); };
    EXPECT_EQ(WinMain("orvella -W"), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"scene+", "scene-"}));
    EXPECT_FALSE(Ini().empty()) << "the settings are still written back";
}

TEST_F(ProgramTest, LooseScriptsAndTheDataRoot) {
    // The presence of these files is what counts: the seam below replaces the real opening, so
    // their contents are not read. An archive beside the program makes the root "./", and the
    // start script under script/data turns on loose scripts.
    WriteFile(dir.File("system.saf"), "x");
    ASSERT_EQ(mkdir(dir.File("script").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("script/data").c_str(), 0755), 0);
    WriteFile(dir.File("script/data/_start.txt"), "x");
    std::string seen;
    GetShellSeams().openDataSources = [&](const std::string& root, bool archives, bool loose) {
        seen = root + (archives ? " archives" : "") + (loose ? " loose" : "");
        return true;
    };
    GetShellSeams().runScenario = [](const char*, int) { return 0; };
    EXPECT_EQ(WinMain("orvella"), 0);
    EXPECT_EQ(seen, "./ loose");
    // A second run in the same process: -a adds the archives flag and leaves the other two results
    // as they were.
    EXPECT_EQ(WinMain("orvella -a"), 0);
    EXPECT_EQ(seen, "./ archives loose");
    EXPECT_EQ(DataRoot, "./");
    struct stat st;
    EXPECT_EQ(stat(dir.File("save").c_str(), &st), 0) << "the save directory is made";
}

// RunGame's steps in their order, the menu items grayed around the logo and
// at the start of each pass, and the clean-up when a pass ends with an error.
TEST_F(ProgramTest, TheGameRunsItsStepsInOrderAndCleansUpAfterAnError) {
    std::vector<std::string> calls;
    // The items a scenario needs and the settings items, as "+" enabled or "-" grayed.
    auto items = [&] {
        std::string states;
        // Four items that belong to a running scenario come first and three for settings after
        // them, so "----+++" means that only the settings can be reached.
        for (int id : {CommandReturnToTitle, CommandSave, CommandLoad, CommandShowVariables, CommandSoundSettings,
                       CommandSystemSettings, CommandHeroName})
            states += display.IsMenuItemEnabled(MainHwnd, id) ? '+' : '-';
        return states;
    };
    ShellSeams& s = GetShellSeams();
    s.openDataSources = [&](const std::string&, bool, bool) {
        calls.push_back("open data");
        return true;
    };
    s.loadSystemSounds = [&] { calls.push_back("system sounds"); };
    s.loadSystemPicture = [&] {
        // Looks at the last task in slot 0 to see whether the quit-key task is already there when
        // the picture is loaded.
        const ACT* quitKey = GetActSlot(0) ? GetActSlot(0)->lastChild : nullptr;
        calls.push_back(std::string("system picture") +
                        (quitKey && quitKey->proc == QuitKeyTask ? " after the quit key" : ""));
    };
    s.setMasterVolume = [&] { calls.push_back("master volume"); };
    s.resetSystemData = [&] {
        struct stat st;
        // The path is relative, so this also depends on the program directory being the current
        // one by now.
        calls.push_back(std::string("system data") + (stat("save", &st) == 0 ? " after the save folder" : ""));
    };
    s.showBrandLogo = [&] { calls.push_back("logo " + items()); };
    s.runScenario = [&](const char* name, int code) -> int {
        calls.push_back(std::string(name) + " " + std::to_string(code) + " " + items());
        // The first pass gets code 0 and returns 3, which becomes the code of the second pass.
        // Enabling the scenario's items here lets the second entry show that they were grayed
        // again.
        if (code == 0) {
            // What a pass offers while it runs is taken back before the next.
            for (int id : {CommandReturnToTitle, CommandSave, CommandLoad, CommandShowVariables})
                EnableMenuCommand(id, true);
            return 3;
        }
        ORVELLA_THROW("broken pass");
    };
    s.stopAllSounds = [&] { calls.push_back("stop sounds"); };
    s.resetVariableSnapshot = [&] { calls.push_back("variable snapshot"); };
    s.closeDataSources = [&] { calls.push_back("close data"); };
    EXPECT_EQ(WinMain("orvella -D"), 1);
    // During the logo all seven items are gray. Sounds are stopped after each pass, including the
    // one that throws, while the variable snapshot is reset once, after the last. Closing the data
    // sources comes at the very end.
    const std::vector<std::string> expected = {
        "open data",
        "system sounds",
        "system picture after the quit key",
        "master volume",
        "system data after the save folder",
        "logo -------",
        "_start.txt 0 ----+++",
        "stop sounds",
        "_start.txt 3 ----+++",
        "variable snapshot",
        "stop sounds",
        "close data",
    };
    EXPECT_EQ(calls, expected);
    const std::string d = debug.All();
    EXPECT_LT(d.find("Initial Start\n"), d.find("Load Start (number=1)\n")) << d;
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("Message: broken pass"), std::string::npos) << boxes.shown[0].text;
    // Cleared on the way out even though the pass ended with an exception.
    EXPECT_EQ(SkipFlagPointer, nullptr);
    EXPECT_NE(Ini().find("[ORVELLA]"), std::string::npos) << "the settings written back after the error";
}

TEST_F(ProgramTest, TheGameCycleRunsUntilZero) {
    std::vector<int> codes;
    GetShellSeams().runScenario = [&](const char*, int code) {
        codes.push_back(code);
        // What a pass returns is the code of the next one, and 0 ends the game: 0 leads to 1, 1 to
        // 4, and 4 to the end.
        return code == 0 ? 1 : code == 1 ? 4 : 0;
    };
    EXPECT_EQ(WinMain("orvella"), 0);
    EXPECT_EQ(codes, (std::vector<int>{0, 1, 4}));
    std::string d = debug.All();
    EXPECT_NE(d.find("Reset Start\n"), std::string::npos);
    // The number in the log is the code less 2: 4 is logged as 2 here, and 3 as 1 in the test
    // above. Code 1 is logged as a reset.
    EXPECT_NE(d.find("Load Start (number=2)\n"), std::string::npos);
}

TEST_F(ProgramTest, MenuCommands) {
    GetShellSeams().runScenario = [&](const char*, int) -> int {
        host::WindowId w = MainHwnd;
        auto command = [&](int id) {
            // A posted command waits in the queue until a frame takes it out, so each one needs a
            // FrameStep to have its effect.
            display.Post(host::MsgCommand, static_cast<uint64_t>(id));
            FrameStep();
        };
        // The reload is one less than the skip value. Choosing automatic sets it to 0, unlike
        // start-up, where the same setting begins with 1.
        struct Speed {
            int id, skip, reload;
        } speeds[] = {{CommandDrawSpeed2, 2, 1},    {CommandDrawSpeed4, 4, 3},    {CommandDrawSpeed8, 8, 7},
                      {CommandDrawSpeed16, 16, 15}, {CommandDrawSpeedAuto, 0, 0}, {CommandDrawSpeedNormal, 1, 0}};
        for (const auto& s : speeds) {
            command(s.id);
            EXPECT_EQ(SkipFrame, s.skip) << s.id;
            EXPECT_EQ(display.CheckedMenuItem(w, CommandDrawSpeedNormal, CommandDrawSpeedAuto), s.id);
        }
        command(CommandDrawSpeedAuto);
        EXPECT_EQ(FrameSkipReload, 0) << "automatic: the next repaint is measured";
        command(CommandDrawSpeedNormal);
        // The menu runs from slow to fastest while the stored wait runs down to 0, hence the
        // subtraction from the last id.
        for (int id = CommandMessageWaitSlow; id <= CommandMessageWaitFastest; ++id) {
            command(id);
            EXPECT_EQ(GetMessageWait(), CommandMessageWaitFastest - id);
        }
        // In menu order: 0 turns skipping off, and of the rest the smaller number is the faster
        // one, so the values fall from 4 to 1.
        const int skips[] = {0, 4, 3, 2, 1};
        for (int id = CommandMessageSkipOff; id <= CommandMessageSkipFastest; ++id) {
            command(id);
            EXPECT_EQ(GetMessageSkip(), skips[id - CommandMessageSkipOff]);
            EXPECT_EQ(display.CheckedMenuItem(w, CommandMessageSkipOff, CommandMessageSkipFastest), id);
        }
        display.Post(host::MsgCommand, CommandReturnToTitle);
        // The request leaves the frame as a ScriptException, which the scenario's caller would
        // normally catch; here the test takes it.
        EXPECT_THROW(FrameStep(), ScriptException) << "return to the title at the next frame";
        boxes.answers = {host::answer::No};
        command(CommandStepBack);
        EXPECT_EQ(PendingScriptRequest, 0) << "Ctrl+Z answered No does nothing";
        boxes.answers = {host::answer::Yes};
        display.Post(host::MsgCommand, CommandStepBack);
        // The request may surface in the frame that takes the message or in the one after it, so
        // two are run. The failure line is reached when neither throws.
        try {
            FrameStep();
            FrameStep();
            ADD_FAILURE();
        } catch (const ScriptException& e) {
            EXPECT_EQ(e.kind, StepBack);
        }
        command(CommandMenuKey);           // F10 does nothing
        command(CommandToggleScreenMode);  // Alt+Enter: full screen and the menu bar goes
        EXPECT_EQ(DisplayDevice->windowed, 0);
        EXPECT_FALSE(display.IsMenuBarVisible(w));
        command(CommandToggleScreenMode);
        EXPECT_EQ(DisplayDevice->windowed, 1);
        EXPECT_TRUE(display.IsMenuBarVisible(w));
        // A third switch leaves the program in full screen, which the settings file must show
        // after the run.
        command(CommandToggleScreenMode);
        display.Post(host::MsgChar, 'x', 5);
        FrameStep();
        EXPECT_EQ(InputState.TypedChar, 'x');
        EXPECT_TRUE(InputState.Held & InputBit::Typed);
        return 0;
    };
    EXPECT_EQ(WinMain("orvella"), 0);
    EXPECT_NE(Ini().find("FullScreen=1\r\n"), std::string::npos) << "the mode chosen with Alt+Enter is kept";
    // The first box is the step-back question that was answered No.
    EXPECT_EQ(boxes.shown[0].text, "シナリオを少し戻ります。よろしいですか？");
    EXPECT_EQ(boxes.shown[0].caption, "確認");
}

TEST_F(ProgramTest, ASecondInstanceLeavesAtOnce) {
    host::SingleInstanceLock first;
    // The test holds the lock file itself for the whole test, so WinMain finds it taken.
    ASSERT_TRUE(first.Acquire(dir.File("orvella.lock")));
    bool ran = false;
    GetShellSeams().runScenario = [&](const char*, int) {
        ran = true;
        return 0;
    };
    // Leaving because another instance runs is not an error: the code is 0, and no window is
    // opened and no settings are written.
    EXPECT_EQ(WinMain("orvella"), 0);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(display.IsWindow(1));
    EXPECT_TRUE(Ini().empty()) << "nothing changed";
}

TEST_F(ProgramTest, TheDataSourcesOpenUnderTheDataRoot) {
    // A program directory bin/ with ../data/ beside it: an archive and loose scripts.
    std::string bin = dir.File("bin"), data = dir.File("data");
    // mkdir makes one level at a time, so each parent stands before its children in the list.
    for (const std::string& d :
         {bin, bin + "/resources", data, data + "/script", data + "/script/data", data + "/script/sound"})
        ASSERT_EQ(mkdir(d.c_str(), 0755), 0) << d;
    WriteFile(bin + "/resources/menu.txt", ReadFile(dir.File("resources/menu.txt")));
    // Replaces the directory that SetUp chose. The data root ../data/ is then found from bin.
    host::SetProgramDirectory(bin);
    saf::SafWriter writer;
    writer.AddFile("readme.txt", "system");
    writer.WriteFile(data + "/system.saf");
    WriteFile(data + "/script/data/_start.txt", "x");

    // Real functions for opening and closing the data go in, while the other seams stay empty.
    ShellSeams defaults = DefaultShellSeams();
    GetShellSeams().openDataSources = defaults.openDataSources;
    GetShellSeams().closeDataSources = defaults.closeDataSources;
    bool opened = false;
    GetShellSeams().runScenario = [&](const char*, int) {
        // Has to be looked at during the run, since the sources are closed before WinMain returns.
        // A directory name on the script source shows that it reads loose files.
        opened = SystemSource && ScriptSource && SoundSource && ArchiveDirectoryName(ScriptSource) != nullptr;
        return 0;
    };
    EXPECT_EQ(WinMain("orvella"), 0);
    EXPECT_FALSE(ReadFile(bin + "/orvella.ini").empty());
    EXPECT_TRUE(opened);
    EXPECT_EQ(DataRoot, "../data/");
    EXPECT_EQ(SystemSource, nullptr) << "closed at the end";
}

TEST_F(ProgramTest, AMissingSystemArchiveEndsWithTheErrorBox) {
    ShellSeams defaults = DefaultShellSeams();
    GetShellSeams().openDataSources = defaults.openDataSources;
    GetShellSeams().closeDataSources = defaults.closeDataSources;
    GetShellSeams().runScenario = [](const char*, int) { return 0; };
    // The file exists, so it is taken as the data, but it cannot be opened as an archive. The
    // error has to name it.
    WriteFile(dir.File("system.saf"), "not an archive");
    EXPECT_EQ(WinMain("orvella"), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Orvella Exception Error");
    EXPECT_NE(boxes.shown[0].text.find("system.saf"), std::string::npos) << boxes.shown[0].text;
    EXPECT_NE(Ini().find("[ORVELLA]"), std::string::npos);
}

TEST_F(ProgramTest, StartUpLoadsTheInterfacePictureOfTheSystemArchive) {
    ShellSeams defaults = DefaultShellSeams();
    GetShellSeams().openDataSources = defaults.openDataSources;
    GetShellSeams().closeDataSources = defaults.closeDataSources;
    GetShellSeams().loadSystemPicture = defaults.loadSystemPicture;
    int32_t width = 0;
    const DibSurface* cursorPicture = nullptr;
    GetShellSeams().runScenario = [&](const char*, int) {
        width = SystemPicture ? SystemPicture->Width() : 0;
        cursorPicture = GetClickWaitHooks().picture;
        return 0;
    };
    fixtures::PngPicture picture;
    // One row of three pixels at 4 bytes each makes the 12 bytes of the row.
    picture.width = 3;
    picture.colorType = 6;  // RGB with alpha
    picture.rows = {std::vector<uint8_t>(12, 0xFF)};
    saf::SafWriter writer;
    writer.AddFile("system.png", fixtures::MakePng(picture));
    writer.WriteFile(dir.File("system.saf"));
    // Copies of the same archive serve as the script and sound archives, whose contents play no
    // part here.
    WriteFile(dir.File("script.saf"), ReadFile(dir.File("system.saf")));
    WriteFile(dir.File("sound.saf"), ReadFile(dir.File("system.saf")));
    EXPECT_EQ(WinMain("orvella"), 0);
    EXPECT_EQ(width, 3);
    // The picture stays loaded after shutdown, so its pointer can still be compared here and in
    // the second run below.
    EXPECT_EQ(cursorPicture, SystemPicture) << "the click wait's cursor frames come from it";

    saf::SafWriter without;
    without.AddFile("readme.txt", "no picture");
    // Overwrites the archive with one that has no picture, so the second run opens its data but
    // fails when it loads the picture.
    without.WriteFile(dir.File("system.saf"));
    EXPECT_EQ(WinMain("orvella"), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("file not found 'SYSTEM'"), std::string::npos) << boxes.shown[0].text;
    // A picture that does not load leaves the one before whole, not freed.
    ASSERT_NE(SystemPicture, nullptr);
    EXPECT_EQ(SystemPicture->Width(), 3);
    // The hooks point at the picture and belong to the whole process, so they are emptied for
    // later tests.
    SetClickWaitHooks(ClickWaitHooks{});
}

TEST_F(ProgramTest, SelDriverAsksForTheDisplayDriver) {
    host::ScriptedDialogHost dialogs;
    // Declared after dialogs so that it is removed first, while the host it installed still
    // exists.
    host::ScopedDialogHost scoped(&dialogs);
    // Presses Cancel. The dialog then gives -1, yet the program runs on and ends with 0.
    dialogs.events.push_back({host::DialogEvent::Press, host::kIdCancel, "", 0, host::DialogKey::Return});
    GetShellSeams().runScenario = [](const char*, int) { return 0; };
    EXPECT_EQ(WinMain("orvella --SelDriver"), 0);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const auto& shown = dialogs.shown[0];
    EXPECT_EQ(shown.dialogId, 102);
    EXPECT_EQ(shown.owner, host::DialogOwner::None);
    EXPECT_EQ(shown.caption, "ドライバの選択");
    EXPECT_EQ(shown.controls[0].text, "このゲームで使用する DirectDraw のドライバを選択して下さい。");
    EXPECT_EQ(shown.Find(host::kIdOk)->text, "OK");
    EXPECT_EQ(shown.Find(host::kIdCancel)->text, "ｷｬﾝｾﾙ");
    EXPECT_EQ(shown.Find(1000)->items, std::vector<std::string>{"Headless Display"});
    EXPECT_EQ(shown.Find(1000)->selection, 0) << "the first driver is selected";
    EXPECT_EQ(shown.result, -1);
    SelectDriver = 0;  // a new process starts without it
    EXPECT_EQ(WinMain("orvella"), 0);
    EXPECT_EQ(dialogs.shown.size(), 1u) << "asked only with the switch";
}

TEST_F(ProgramTest, TheDriverChosenWithOkIsTheOneSelected) {
    host::ScriptedDialogHost dialogs;
    host::ScopedDialogHost scoped(&dialogs);
    std::string error;
    // The events are given as text, and Queue reports a line it cannot read through error. The
    // first selects entry 0 of the list, the second presses Return.
    ASSERT_TRUE(dialogs.Queue({"1000 select 0", "0 key RETURN"}, error)) << error;
    GetShellSeams().runScenario = [](const char*, int) { return 0; };
    EXPECT_EQ(WinMain("orvella --SelDriver"), 0);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // The result is the index of the chosen driver, where Cancel gave -1.
    EXPECT_EQ(dialogs.shown[0].result, 0);
    // An empty queue shows that both events were used.
    EXPECT_TRUE(dialogs.events.empty());
    SelectDriver = 0;
}

TEST_F(ProgramTest, TheMmxSwitchTurnsOffOnlyThe16BitKernels) {
    GetShellSeams().initPixelTables = DefaultShellSeams().initPixelTables;
    GetShellSeams().runScenario = [](const char*, int) { return 0; };
    // Read before the first run, to compare with afterwards.
    const KernelForm form = GraphicsEnv::Instance()->Form();
    EXPECT_EQ(WinMain("orvella -M"), 0);
    EXPECT_EQ(MmxEnabled, 0);
    EXPECT_EQ(GraphicsEnv::Instance()->Form(), form) << "the 32-bit kernels keep their form";
    NoMmx = 0;  // a new process starts without it
    EXPECT_EQ(WinMain("orvella"), 0);
    // Compared with what the processor reports, so the test holds on machines with and without
    // MMX.
    EXPECT_EQ(MmxPresent, CpuHasMmx());
    EXPECT_EQ(MmxEnabled, MmxPresent);
}

// Start-up puts the 16-bit main screen under the scene root, the drawing
// speed sets its frame-skip counters with the frame step's, and shutdown
// releases it.
TEST_F(ProgramTest, TheMainScreenLivesUnderTheSceneRootForTheRun) {
    WriteFile(dir.File("orvella.ini"), "[ORVELLA]\r\nSkipFrame=4\r\n");
    const ShellSeams defaults = DefaultShellSeams();
    GetShellSeams().createSceneRoot = defaults.createSceneRoot;
    GetShellSeams().destroySceneRoot = defaults.destroySceneRoot;
    GetShellSeams().createMainScreen = defaults.createMainScreen;
    GetShellSeams().releaseMainScreen = defaults.releaseMainScreen;
    // Cleared first, so that the 1 found during the run can come just from start-up.
    NoSoftwareCursor = 0;
    bool ran = false;
    GetShellSeams().runScenario = [&](const char*, int) -> int {
        ran = true;
        MainScreen* screen = TheMainScreen;
        auto* window = dynamic_cast<MainWindow*>(FindWindowObject(MainHwnd));
        // The checks below dereference these pointers, so the test reports their absence and ends
        // the game with 0 instead of crashing.
        if (!screen || !SceneRoot || !window) {
            ADD_FAILURE() << "no main screen, scene root or main window";
            return 0;
        }
        EXPECT_EQ(SceneRoot->FirstChild(), screen) << "the scene root's only child";
        EXPECT_EQ(SceneRoot->LastChild(), screen);
        EXPECT_EQ(window->screen, screen);
        EXPECT_EQ(screen->Surface16::Width(), 800);
        EXPECT_EQ(screen->Surface16::Height(), 600);
        // 800 pixels of 2 bytes make 1600. The sign is negative because each next row lies lower
        // in memory.
        EXPECT_EQ(screen->Pitch(), -1600);
        EXPECT_EQ(screen->DcUses(), 1) << "one context kept open for the run";
        EXPECT_EQ(NoSoftwareCursor, 1);
        EXPECT_EQ(screen->cursor, nullptr);
        EXPECT_EQ(CursorShape, 0);
        EXPECT_EQ(screen->skipReload, 3) << "SkipFrame 4: a repaint every 4th frame";
        EXPECT_EQ(screen->skipCountdown, 3);
        EXPECT_EQ(FrameSkipReload, 3);

        // In menu order: normal, 2, 4, 8, 16 and automatic. Automatic gives 0, as in the menu
        // test.
        const int reloads[] = {0, 1, 3, 7, 15, 0};
        for (int id = CommandDrawSpeedNormal; id <= CommandDrawSpeedAuto; ++id) {
            display.Post(host::MsgCommand, static_cast<uint64_t>(id));
            FrameStep();
            const int reload = reloads[id - CommandDrawSpeedNormal];
            EXPECT_EQ(screen->skipReload, reload) << id;
            // The countdown is set together with the reload, so a new speed counts from this frame
            // and not after the old count has run out.
            EXPECT_EQ(screen->skipCountdown, reload) << id;
            EXPECT_EQ(FrameSkipReload, reload) << id;
        }
        // The scene root's update each frame reaches it and finds nothing to do.
        FrameStep();
        EXPECT_EQ(SceneRoot->FirstChild(), screen);
        return 0;
    };
    EXPECT_EQ(WinMain("orvella"), 0);
    EXPECT_TRUE(ran);
    EXPECT_EQ(TheMainScreen, nullptr) << "released at shutdown";
    EXPECT_EQ(SceneRoot, nullptr);
    // The hook reaches into the main screen, so it must be empty once the screen is released.
    EXPECT_FALSE(GetFrameHooks().setMainScreenSkip);
}

// With no scenario running there is nothing for a script request to act on:
// Ctrl+Z answered Yes during the logo (its accelerator has no menu item to
// gray) ends the logo and is dropped, and the game goes on to its scenario
// with no request left over.
TEST_F(ProgramTest, ARequestDuringTheLogoIsDropped) {
    bool logoEnded = false;
    GetShellSeams().showBrandLogo = [&] {
        boxes.answers = {host::answer::Yes};
        display.Post(host::MsgCommand, CommandStepBack);
        // Two frames give the request time to surface. The flag below is set just when neither of
        // them throws.
        FrameStep();
        FrameStep();
        logoEnded = true;
    };
    int pending = -1, frames = 0;
    GetShellSeams().runScenario = [&](const char*, int) {
        // Read before any frame runs. It starts at -1, so a 0 also proves that the scenario was
        // reached.
        pending = PendingScriptRequest;
        // A leftover request would throw here and keep frames at 0.
        FrameStep();
        ++frames;
        return 0;
    };
    EXPECT_EQ(WinMain("orvella"), 0);
    EXPECT_EQ(boxes.shown.size(), 1u) << "asked during the logo";
    EXPECT_FALSE(logoEnded) << "the request ends the logo";
    EXPECT_EQ(pending, 0);
    EXPECT_EQ(frames, 1) << "the scenario's frame raised nothing";
    EXPECT_NE(Ini().find("FullScreen=0\r\n"), std::string::npos) << "shut down in order";
}
