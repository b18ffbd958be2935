/*
 * Runs the title screen and its two submenus as nested loops that wait for a button and act on it.
 * RunTitleScreen fades the picture in, lets TitleChoice turn clicks into a result, then fades out
 * and releases everything. The submenus put their own buttons over the same title surface and
 * return when left. A ScriptException raised inside passes through the menus to RunTitleScreen,
 * which turns its kind into the result instead of letting it go further.
 */
#include "script/TitleScreen.h"

#include <optional>
#include <vector>

#include "draw/display/PictureObject.h"
#include "draw/display/RootWindowObject.h"
#include "draw/surface/DibSurface.h"
#include "foundation/FrameStep.h"
#include "foundation/InputState.h"
#include "foundation/ScriptException.h"
#include "main/state/ShellState.h"
#include "script/Galleries.h"
#include "script/GameCommandSeams.h"
#include "script/GameScreen.h"
#include "script/GuiScriptStateGroup.h"
#include "script/SaveLoadDialog.h"
#include "script/ScenarioDriver.h"
#include "script/ScreenButtons.h"
#include "script/ScreenObjects.h"
#include "script/SettingsDialogs.h"
#include "script/SmallScreens.h"
#include "script/SoundsByName.h"
#include "script/SystemData.h"

namespace {

const char* const kTitleMusic = "BGM01";
constexpr RECT kBackground{0, 0, kScreenWidth, kScreenHeight};
// 255 is 15 times 17, so a fade in these steps lands exactly on both ends.
constexpr int32_t kTitleFadeStep = 17;

enum TitleButton : int32_t { TitleManual, TitleStart, TitleLoad, TitleConfig, TitleExtras, TitleExit };
// The entries stand in the order of TitleButton, because the index of a clicked entry is compared
// with those values; the submenus' tables follow their enums in the same way.
constexpr ScreenButton kTitleButtons[] = {
    {{496, 300, 696, 348}, {0, 608, 200, 656}, {0, 904, 200, 952}},
    {{496, 348, 696, 396}, {0, 656, 200, 704}, {0, 952, 200, 1000}},
    {{496, 396, 696, 444}, {0, 704, 200, 752}, {0, 1000, 200, 1048}},
    {{496, 444, 696, 492}, {0, 752, 200, 800}, {0, 1048, 200, 1096}},
    {{496, 492, 696, 540}, {0, 800, 200, 848}, {0, 1096, 200, 1144}},
    {{496, 540, 696, 588}, {0, 848, 200, 896}, {0, 1144, 200, 1192}},
};

enum ConfigButton : int32_t { ConfigSystem, ConfigSound, ConfigHeroName, ConfigBack };
constexpr ScreenButton kConfigButtons[] = {
    {{472, 300, 720, 348}, {208, 608, 456, 656}, {208, 904, 456, 952}},
    {{472, 348, 720, 396}, {208, 656, 456, 704}, {208, 952, 456, 1000}},
    {{472, 396, 720, 444}, {208, 704, 456, 752}, {208, 1000, 456, 1048}},
    {{472, 540, 720, 588}, {208, 848, 456, 896}, {208, 1144, 456, 1192}},
};

enum ExtrasButton : int32_t { ExtrasCg, ExtrasReplay, ExtrasMusic, ExtrasBack };
constexpr ScreenButton kExtrasButtons[] = {
    {{496, 300, 696, 348}, {464, 608, 664, 656}, {464, 904, 664, 952}},
    {{496, 348, 696, 396}, {464, 656, 664, 704}, {464, 952, 664, 1000}},
    {{496, 396, 696, 444}, {464, 704, 664, 752}, {464, 1000, 664, 1048}},
    {{496, 540, 696, 588}, {464, 848, 664, 896}, {464, 1144, 664, 1192}},
};

constexpr int kLoad = 1;

// The buttons' loop until one is clicked; in a submenu a right click is its
// back button.
int32_t NextClick(ScreenButtons& buttons, std::optional<int32_t> back = std::nullopt) {
    buttons.Reset();
    while (true) {
        const int32_t clicked = buttons.Step();
        // Tested before the click, so the right button wins when both come in one step. The title
        // passes no back value and ignores it.
        if (back && (InputState.Pressed & InputBit::MouseRight)) return *back;
        if (clicked >= 0) return clicked;
    }
}

// Steps 4 and 5 of the title: what the clicked button leads to.
int TitleChoice(DibSurface* title, PictureObject& background, ScreenButtons& buttons) {
    while (true) {
        switch (NextClick(buttons)) {
            case TitleManual:
                buttons.Hide();
                RunManualViewer();
                buttons.Show();
                break;
            case TitleStart:
                // Only a player who has seen the ending is offered to skip the prologue.
                SkipPrologue = IsPageRead(kCompletedPage) ? AskYesNo("プロローグをスキップしますか？") : 0;
                return 1;
            case TitleLoad:
                // Adding 2 keeps slots apart from 0 (leave) and 1 (new game): slot 0 becomes 2. A
                // negative slot means none was chosen, and the title's loop goes on.
                if (const int slot = ShowSaveLoadDialog(kLoad); slot >= 0) return slot + 2;
                break;
            case TitleConfig:
                buttons.Hide();
                RunConfigMenu(title);
                buttons.Show();
                break;
            case TitleExtras:
                buttons.Hide();
                RunExtrasMenu(title, background);
                buttons.Show();
                break;
            default:
                return 0;
        }
    }
}

// What a request ending the title asks of the driver.
int ResultOfRequest(int kind) {
    // Only a pending load carries a slot; any other request gives -1.
    return kind == LoadPendingSlot ? GetPendingLoadSlot() + 2 : -1;
}

}  // namespace

int RunTitleScreen() {
    if (const auto& standIn = GetGameCommandSeams().RunTitleScreen) return standIn();
    PlayMusic(kMusicChannel, kTitleMusic, 0);
    std::unique_ptr<DibSurface> title = LoadScreenPicture("title/title");
    int result = 0;
    std::optional<int> request;
    {
        NodeOwner<PictureObject> background = AddPicture(*RootObject, title.get(), &kBackground, 0, 0);
        ScreenButtons buttons(title.get(), kTitleButtons);
        std::vector<DisplaySprite*> sprites = buttons.Sprites();
        sprites.insert(sprites.begin(), &background->Sprite());
        // Everything is made transparent before the first frame, so nothing shows at full opacity
        // ahead of the fade.
        for (DisplaySprite* sprite : sprites) SetOpacity(*sprite, 0);
        try {
            FadeSprites(sprites, 0, kTitleFadeStep, kFullOpacity);
            for (DisplaySprite* sprite : sprites) sprite->SetDrawParams(nullptr, 1);
            result = TitleChoice(title.get(), *background, buttons);
        } catch (const ScriptException& e) {
            // The request is kept rather than passed on, so that the fade-out and the clean-up
            // below still run.
            request = e.kind;
        }
        try {
            FadeSprites(sprites, kFullOpacity, -kTitleFadeStep, 0);
        } catch (const ScriptException& e) {
            // A request during the fade-out ends the fade and replaces an earlier one.
            request = e.kind;
        }
    }
    // The block above has ended, so the background and the buttons that use this surface are gone
    // before it is released.
    title.reset();
    StopChannel(kMusicChannel);
    // A request outranks the click: if one arrives while the screen fades after Start, the 1 in
    // result is dropped.
    return request ? ResultOfRequest(*request) : result;
}

void RunConfigMenu(DibSurface* title) {
    ScreenButtons buttons(title, kConfigButtons);
    while (true) {
        const int32_t clicked = NextClick(buttons, ConfigBack);
        if (clicked == ConfigBack) return;
        // The frame step that follows brings this change to the screen before the dialog takes
        // over.
        buttons.ShowNormal(static_cast<size_t>(clicked));
        FrameStep();
        if (clicked == ConfigSystem)
            ShowSystemSettingsDialog();
        else if (clicked == ConfigSound)
            ShowSoundSettingsDialog();
        else
            ShowHeroNameDialog();
        buttons.Show();
    }
}

void RunExtrasMenu(DibSurface* title, PictureObject& background) {
    ScreenButtons buttons(title, kExtrasButtons);
    while (true) {
        const int32_t clicked = NextClick(buttons, ExtrasBack);
        if (clicked == ExtrasBack) return;
        buttons.Hide();
        background.Hide();
        if (clicked == ExtrasCg) {
            RunCgGallery();
            // The gallery may have changed the music; if the title's is still playing, this call
            // leaves it running.
            PlayMusic(kMusicChannel, kTitleMusic, 0);
        } else if (clicked == ExtrasReplay) {
            RunSceneReplayMenu();
        } else {
            // The music gallery begins with the channel stopped, so the title music has to be
            // started afresh afterwards.
            StopChannel(kMusicChannel);
            RunBgmGallery();
            PlayMusic(kMusicChannel, kTitleMusic, 0);
        }
        buttons.Show();
        background.Show();
    }
}
