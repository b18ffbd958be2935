/*
 * Connects the shell to its subsystems by filling a ShellSeams table with start-up, shutdown and
 * game-layer functions. Most entries capture nothing and work on shared globals such as SceneRoot,
 * TheMainScreen, RootObject and the three data sources, so the order in which the shell calls them
 * matters: sources are opened before pictures and sounds are loaded from them. The entries that
 * create the scene root, main screen and root object also install the FrameHooks through which
 * ShellFrameStep and SetFrameSkip reach those objects. The matching teardown entries remove their
 * hook before the object goes.
 */
#include "draw/display/RootWindowObject.h"
#include "draw/surface/DibSurface.h"
#include "draw/text/TextLayer.h"
#include "foundation/Archive.h"
#include "foundation/ExceptionHandle.h"
#include "main/Application.h"
#include "main/ShellFrameStep.h"
#include "main/ShellSeams.h"
#include "main/state/DataSources.h"
#include "main/state/GameSettings.h"
#include "main/state/ShellState.h"
#include "render16/MainScreen.h"
#include "render16/PixelTables16.h"
#include "scene/MatrixStack.h"
#include "scene/TransformGroup.h"
#include "script/GameMenuCommands.h"
#include "script/MessageSpeed.h"
#include "script/PicturesByName.h"
#include "script/ScenarioDriver.h"
#include "script/SettingsDialogs.h"
#include "script/SmallScreens.h"
#include "script/SoundsByName.h"
#include "script/SystemData.h"
#include "sound/SoundChannel.h"
#include "sound/SoundSlot.h"
#include "sound/SoundSystem.h"

namespace {

constexpr int32_t kMainScreenWidth = 800;
constexpr int32_t kMainScreenHeight = 600;
constexpr int32_t kMainScreenDepth = 16;

void CloseSources() {
    CloseArchive(SystemSource);
    CloseArchive(ScriptSource);
    CloseArchive(SoundSource);
    // Cleared so that later tests, such as the one in loadSystemSounds, see that no source is
    // open.
    SystemSource = ScriptSource = SoundSource = nullptr;
}

int StartSound() {
    SoundParams p;
    p.enabled = SoundFlag;
    // SoundFreq 1 gives 22050, 2 gives 11025, and 0 or any other value gives 44100.
    p.rate = SoundFreq == 1 ? 22050 : SoundFreq == 2 ? 11025 : 44100;
    p.channels = 2;
    p.bits = 16;
    p.level = 2;
    p.highPriority = SoundPriority > 0 ? 1 : 0;
    p.directMusic = 0;
    p.streamSize = StreamSize;
    return InitSound(nullptr, p);
}

}  // namespace

// Besides building the table, a call registers the message-speed handlers at once, before any
// entry of the table has run.
ShellSeams DefaultShellSeams() {
    ShellSeams s;
    s.allocMatrixStack = [] { AllocMatrixStack(kMatrixStackEntries); };
    s.freeMatrixStack = [] { FreeMatrixStack(); };
    // -M turns off the MMX kernels of the 16-bit renderer only.
    s.initPixelTables = [] {
        InitPixelTables();
        // The switch-off follows the table set-up so that it has the last word.
        if (NoMmx) SetPixelMmx(0);
    };
    s.createSceneRoot = [] {
        SceneRoot = new TransformGroup;
        SceneRoot->SetPosition(0, 0);
        // The hook reads the global on each frame instead of holding the pointer, so it does
        // nothing while SceneRoot is null.
        GetFrameHooks().updateScene = [] {
            if (SceneRoot) SceneRoot->Update();
        };
    };
    s.destroySceneRoot = [] {
        // The hook goes first, so no frame step can update a node that is being destroyed.
        GetFrameHooks().updateScene = nullptr;
        if (SceneRoot) SceneRoot->Destroy();
        SceneRoot = nullptr;
    };
    // No cursor picture: the system pointer stays. The back buffer's context
    // stays open for the whole run.
    s.createMainScreen = [] {
        TheMainScreen = new MainScreen(nullptr, nullptr);
        TheMainScreen->Init(kMainScreenWidth, kMainScreenHeight, kMainScreenDepth);
        TheMainScreen->GetDC();
        // Until this hook is set, SetFrameSkip changes only the frame step's own counters.
        // Afterwards a reload of 2 sets both counters of the main screen to 2 as well, which keeps
        // the two in step.
        GetFrameHooks().setMainScreenSkip = [](int reload) {
            if (TheMainScreen) TheMainScreen->skipReload = TheMainScreen->skipCountdown = reload;
        };
    };
    s.releaseMainScreen = [] {
        GetFrameHooks().setMainScreenSkip = nullptr;
        if (TheMainScreen) TheMainScreen->Release();
        // SelectCursorShape tests this pointer before using the screen, so it must not keep the
        // released address.
        TheMainScreen = nullptr;
    };
    s.openDataSources = [](const std::string& root, bool useArchives, bool looseScripts) {
        // File names are joined straight onto root, which therefore has to end with its separator.
        SystemSource = OpenArchive5((root + "system.saf").c_str());
        // Loose directories are used only when looseScripts is true and useArchives is false; with
        // both true the archives win.
        if (!looseScripts || useArchives) {
            ScriptSource = OpenArchive5((root + "script.saf").c_str());
            SoundSource = OpenArchive5((root + "sound.saf").c_str());
        } else {
            ScriptSource = OpenDirectoryArchive((root + "script/data").c_str());
            SoundSource = OpenDirectoryArchive((root + "script/sound").c_str());
        }
        // The system source does not count towards the result: a failed system.saf still returns
        // true, and loadSystemSounds then loads nothing.
        return ScriptSource != nullptr && SoundSource != nullptr;
    };
    s.closeDataSources = CloseSources;
    s.startSound = StartSound;
    s.stopSound = [] { ShutdownSound(); };
    s.applySoundSettings = [] {
        ApplyBgmEnabled(Settings.EnableBgm);
        ApplyVoiceEnabled(Settings.EnableVoice);
        ApplySeEnabled(Settings.EnableSe);
    };
    s.loadSystemSounds = [] {
        // Sound has to be started and the sources opened before this call; otherwise it returns
        // without filling the slots.
        if (!IsSoundEnabled() || !SystemSource) return;
        const char* names[2] = {"SUBMIT.WAV", "CANCEL.WAV"};
        // The array order fixes the slot numbers: SUBMIT.WAV goes to slot 0 and CANCEL.WAV to slot
        // 1.
        for (int slot = 0; slot < 2; ++slot) {
            uint32_t size = 0;
            ArchiveBuffer data = LoadArchiveEntry(SystemSource, names[slot], &size);
            LoadSoundSlot(slot, data.get(), size);
        }
    };
    s.loadSystemPicture = [] {
        // The old picture stays until the new one has loaded.
        std::unique_ptr<DibSurface> picture = LoadSurfaceByName(SystemSource, "SYSTEM", 0, 0, nullptr);
        delete SystemPicture;
        // The raw global takes over ownership from the unique_ptr, which is why the previous
        // picture is deleted by hand just above.
        SystemPicture = picture.release();
        // The hooks carry the picture's address, so they are set again after each load; otherwise
        // they would still hold the deleted one.
        SetClickWaitHooks({SystemPicture, IsChannelPlaying, StopChannel});
    };
    s.setMasterVolume = [] { SetMasterVolume(VolumeToAttenuation(MasterLevel(Settings.MainVolume))); };
    s.stopAllSounds = StopAllSounds;
    s.createRootObject = [] {
        // An existing root object is kept, and a repeated call only attaches its view to the
        // window's frame again.
        if (!RootObject) RootObject = new RootWindowObject;
        WindowView& view = RootObject->View();
        host::FrameSurface* frame = host::GetDisplay().Frame(MainHwnd);
        // The throw comes before the hooks are set, so a failed attach installs no new repaint.
        if (!frame || !view.Attach(frame)) ORVELLA_THROW("メインウィンドウに画面を付けられません。");
        view.SetBackgroundColor(0xFF000000);
        // The result reaches EndFrame through the frame step: a nonzero RenderFrame counts as a
        // repainted frame.
        GetFrameHooks().repaint = [] { return RootObject && RootObject->View().RenderFrame(nullptr, 0) != 0; };
        GetFrameHooks().paintWindow = [] {
            if (!RootObject) return;
            // Passing over the normal dirty state, the whole view is marked first so that the
            // render that follows has everything to draw.
            RootObject->View().Invalidate(nullptr);
            RootObject->View().RenderFrame(nullptr, 1);
        };
    };
    s.showBrandLogo = ShowBrandLogo;
    s.menuCommand = RunGameMenuCommand;
    s.resetSystemData = ResetSystemData;
    s.runScenario = RunScenario;
    s.resetVariableSnapshot = ResetVariableSnapshot;
    // The menu's speed items and the settings file set the message commands' speeds.
    SetMessageSpeedHandlers(GameMessageSpeedHandlers());
    return s;
}
