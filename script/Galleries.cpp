/*
 * Runs the picture, replay and music galleries, each in its own loop until the player leaves. The
 * first two share PictureGallery: SetUp marks which thumbnails can be clicked, NextItem waits for
 * a choice, and Hide and Show bracket whatever the choice puts on the screen. SetUp is called
 * again on each round, so items opened meanwhile become clickable. The replay runs a scene on the
 * current script host from inside its menu loop, and a load request leaves as a ScriptException.
 * Screen objects are released by their owners on every way out.
 */
#include "script/Galleries.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "draw/display/PictureObject.h"
#include "draw/display/RootWindowObject.h"
#include "draw/surface/DibSurface.h"
#include "foundation/Cp932.h"
#include "foundation/FrameStep.h"
#include "foundation/InputState.h"
#include "foundation/ScriptException.h"
#include "main/state/MenuCommand.h"
#include "main/state/ShellHelpers.h"
#include "main/state/ShellState.h"
#include "script/GameScreen.h"
#include "script/GuiScriptStateGroup.h"
#include "script/PicturesByName.h"
#include "script/SceneEntry.h"
#include "script/ScreenButtons.h"
#include "script/ScreenObjects.h"
#include "script/SoundsByName.h"
#include "script/SystemData.h"
#include "textscript/ScriptError.h"

namespace {

// Each table holds one group's pictures in the order the full-screen view steps through them.
// Group takes the count from the array, so adding a code needs no other edit.
const char* const kA10[] = {"A100011", "A100012", "A100013", "A100021", "A100022", "A100023"};
const char* const kA08[] = {"A080011", "A080012", "A080013", "A080021", "A080022", "A080023", "A080032", "A080033"};
// A group may hold codes that don't begin with its prefix, such as A270222 here. The group opens
// by its prefix alone.
const char* const kA07[] = {"A070011", "A070122", "A070123", "A070132", "A070312", "A070313", "A070321",
                            "A070322", "A070323", "A070331", "A070332", "A070342", "A070343", "A070411",
                            "A070423", "A070431", "A070433", "A270222", "A270231"};
const char* const kA12[] = {"A120012", "A120021", "A120044", "A120111", "A120113", "A120122",
                            "A120124", "A120212", "A120221", "A120222", "A120224", "A120342",
                            "A120344", "A120351", "A320021", "A320112", "A320114", "A320123"};
const char* const kA04[] = {"A040001", "A040002", "A040003", "A040004", "A040011", "A040012", "A040014"};
const char* const kA11[] = {"A110031", "A110032", "A110033", "A110223", "A110224", "A110225", "A110234",
                            "A110315", "A110323", "A110324", "A110325", "A110334", "A110335", "A110413",
                            "A110431", "A110432", "A110435", "A111011", "A111033"};
const char* const kA14[] = {"A140011", "A140012", "A140021", "A140022", "A140031", "A140032"};
const char* const kA06[] = {"A060011", "A060012", "A060013", "A060021", "A060022", "A060023", "A060041", "A060042",
                            "A060043", "A060111", "A060112", "A060113", "A060121", "A060122", "A060123"};
const char* const kA03[] = {"A030001", "A030005", "A030006", "A030007", "A030014", "A030016",
                            "A030017", "A030018", "A03001C", "A230001", "A230002", "A230003"};
const char* const kA01[] = {"A010001", "A010002", "A010003", "A010004", "A010005", "A010006"};
const char* const kA02[] = {"A020001", "A020002"};
const char* const kA16[] = {"A160031", "A161024", "A161032", "A162024", "A162033", "A163014", "A164014",
                            "A165012", "A166013", "A166112", "A166214", "A166312", "A166413", "A166431",
                            "A166434", "A166443", "A166444", "A166532", "A166534"};
const char* const kA13[] = {"A130011", "A130012", "A130013", "A130021", "A130022",
                            "A130023", "A130032", "A130042", "A130043"};
const char* const kA15[] = {"A150011", "A150012", "A150013", "A150021", "A150022",
                            "A150023", "A150121", "A150122", "A150123"};
const char* const kA09[] = {"A090001", "A090002"};
const char* const kA05[] = {"A050001", "A050002", "A050003", "A050004", "A050011", "A050012"};

// An array has at least one element, so the count is never 0 and can serve as a divisor in
// RunCgGallery. The result points at the array, which must therefore be static.
template <size_t N>
constexpr CgGroup Group(const char* const (&codes)[N]) {
    return CgGroup{N, codes};
}

// The gallery pages: a background with an exit button at the bottom right
// and a sheet of 140 x 105 thumbnails, four to a row, each with its
// pointed-at image beside it and two stand-in images in the last row.
struct GallerySheet {
    const char* page;
    const char* thumbs;
    size_t items;
    int32_t top;  // of the first row of thumbnails on screen
};
constexpr GallerySheet kCgSheet{"title/cg_p1", "title/cg_thumb1", kCgGroupCount, 90};
constexpr GallerySheet kReplaySheet{"title/s_p1", "title/s_thumb1", kReplaySceneCount, 150};

// The place on screen, then the normal and the pointed-at image, both cut from the page picture;
// all three are 48 x 48.
constexpr ScreenButton kGalleryExit{{720, 536, 768, 584}, {696, 608, 744, 656}, {744, 608, 792, 656}};
// The exit is the first button in the list, so item k is button k + 1 throughout.
constexpr int32_t kExitButton = 0;
constexpr int32_t kThumbWidth = 140;
constexpr int32_t kThumbHeight = 105;
// Rows on the sheet are 112 apart for images 105 high, which leaves 7 pixels between them.
constexpr int32_t kThumbPitch = 112;
constexpr int32_t kThumbPointedX = 144;
constexpr int32_t kThumbColumns = 4;
constexpr int32_t kThumbLeft = 105;
constexpr int32_t kThumbColumnStep = 150;
constexpr int32_t kThumbRowStep = 115;

// How a thumbnail stands: open, closed (not seen, locked) or without a name.
enum class ItemState { Open, Closed, Unnamed };

// The sheet has one row per item: row 3 starts at 336 and ends at 441.
RECT SheetImage(int32_t x, size_t row) {
    const auto top = static_cast<int32_t>(row) * kThumbPitch;
    return RECT{x, top, x + kThumbWidth, top + kThumbHeight};
}

class PictureGallery {
public:
    explicit PictureGallery(const GallerySheet& sheet) : sheet_(sheet) {
        page_ = LoadScreenPicture(sheet.page);
        thumbs_ = LoadScreenPicture(sheet.thumbs);
        background_ = AddPicture(*RootObject, page_.get(), nullptr, 0, 0);
        // This list and the pictures below run in parallel: the exit is drawn from the page, each
        // item from the thumbnail sheet.
        std::vector<ScreenButton> buttons{kGalleryExit};
        std::vector<DibSurface*> pictures{page_.get()};
        for (size_t k = 0; k < sheet.items; ++k) {
            // Item 5 of the CG sheet falls in column 1, row 1: x = 105 + 150 = 255, y = 90 + 115 =
            // 205.
            const auto column = static_cast<int32_t>(k) % kThumbColumns;
            const auto row = static_cast<int32_t>(k) / kThumbColumns;
            const int32_t x = kThumbLeft + kThumbColumnStep * column, y = sheet.top + kThumbRowStep * row;
            buttons.push_back(
                ScreenButton{RectAt(x, y, kThumbWidth, kThumbHeight), SheetImage(0, k), SheetImage(kThumbPointedX, k)});
            pictures.push_back(thumbs_.get());
        }
        // The optional lets the buttons be built here, after both lists are complete.
        buttons_.emplace(pictures, buttons);
    }

    // Every thumbnail as its item stands, the exit button normal, the
    // tracker reset.
    template <class StateOf>
    void SetUp(StateOf stateOf) {
        // Undoes the inert marks of the round before; without it an item opened since then would
        // stay closed.
        buttons_->Reset();
        for (size_t k = 0; k < sheet_.items; ++k) {
            const ItemState state = stateOf(k);
            if (state == ItemState::Open) continue;
            const int32_t x = state == ItemState::Closed ? 0 : kThumbPointedX;
            buttons_->SetInert(k + 1, SheetImage(x, sheet_.items));
        }
    }

    // The next click: the item clicked, or -1 to leave (a right click, the
    // exit button).
    int32_t NextItem() {
        // A negative result from Step means no click, and the loop goes on. A right click is
        // tested first, so it wins over an item clicked in the same step.
        while (true) {
            const int32_t clicked = buttons_->Step();
            if ((InputState.Pressed & InputBit::MouseRight) || clicked == kExitButton) return -1;
            if (clicked > kExitButton) return clicked - 1;
        }
    }

    void Hide() {
        buttons_->Hide();
        background_->Hide();
    }
    void Show() {
        buttons_->Show();
        background_->Show();
    }

private:
    // A reference, so the sheet must outlive the gallery; both sheets are constants of this
    // namespace.
    const GallerySheet& sheet_;
    // The background and the buttons are given raw pointers to these surfaces. Members are
    // destroyed in reverse order, so keep the surfaces declared first.
    std::unique_ptr<DibSurface> page_;
    std::unique_ptr<DibSurface> thumbs_;
    NodeOwner<PictureObject> background_;
    std::optional<ScreenButtons> buttons_;
};

// The replay keeps the caption of "return to title" and the replay flag as
// they were, on every way out of the scene.
class ReplayScope {
public:
    // The caption is read in the initializer, before the body replaces it.
    ReplayScope() : caption_(MainMenuItemCaption(CommandReturnToTitle)) {
        EnableMainMenuItem(CommandReturnToTitle, true);
        EnableMainMenuItem(CommandLoad, true);
        SetMainMenuItemCaption(CommandReturnToTitle, "再生メニューに戻る(&X)");
        ReplayMode = 1;
    }
    ~ReplayScope() {
        SetMainMenuItemCaption(CommandReturnToTitle, caption_);
        ReplayMode = 0;
    }
    // A copy would put the caption back and clear the flag while the scene is still running.
    ReplayScope(const ReplayScope&) = delete;
    ReplayScope& operator=(const ReplayScope&) = delete;

private:
    std::string caption_;
};

// The page break before the scene's label. Outside the script's run loop a
// script error would reach nothing that reports it, so a missing label is
// raised as the script's failure here.
ScriptState* FindScene(GuiScriptStateGroup& host, const char* label) {
    ScriptState* node = nullptr;
    try {
        node = host.FindLabel(label);
        // Turns a null result into the same error that FindLabel may throw, so both take the one
        // path below.
        if (!node) throw TextScript::ScriptError2(0, "ラベルが見つかりません。[%s]", label);
    } catch (const TextScript::ScriptError2& e) {
        RaiseScriptFailure("Runtime", host.FileName(), e.line, e.text);
    }
    return node;
}

const char* const kReplayMusic = "BGM01";

}  // namespace

// Parallel to CgGroupLists and to the rows of the thumbnail sheet: entry k names the same group in
// all three. Reorder them together.
const char* const CgGroupPrefixes[kCgGroupCount] = {"A10", "A08", "A07", "A12", "A04", "A11", "A14", "A06",
                                                    "A03", "A01", "A02", "A16", "A13", "A15", "A09", "A05"};
const CgGroup CgGroupLists[kCgGroupCount] = {
    Group(kA10), Group(kA08), Group(kA07), Group(kA12), Group(kA04), Group(kA11), Group(kA14), Group(kA06),
    Group(kA03), Group(kA01), Group(kA02), Group(kA16), Group(kA13), Group(kA15), Group(kA09), Group(kA05),
};
// Each label serves twice: as the scene flag that opens the item and as the place where the replay
// starts. Its index is also the thumbnail's row.
const char* const ReplayLabels[kReplaySceneCount] = {"AJ01", "A020", "A030", "A040", "A050", "A060",
                                                     "A070", "A080", "A090", "A100", "A110"};

void RunCgGallery() {
    PlayMusic(kMusicChannel, "BGM02", 0);
    PictureGallery gallery(kCgSheet);
    while (true) {
        gallery.SetUp([](size_t k) {
            const char* prefix = CgGroupPrefixes[k];
            if (!prefix) return ItemState::Unnamed;
            return IsCgSeen(prefix) ? ItemState::Open : ItemState::Closed;
        });
        const int32_t group = gallery.NextItem();
        if (group < 0) return;
        // The picture gets its own object on RootObject, so the gallery is taken off the screen
        // until the viewing ends.
        gallery.Hide();
        const CgGroup& list = CgGroupLists[group];
        // Advances on each left click and wraps: a group of two goes 0, 1, 0. The 0 returned for a
        // right click ends the loop.
        for (size_t i = 0; ShowCgFullScreen(list.codes[i]); i = (i + 1) % list.count) {
        }
        gallery.Show();
    }
}

int ShowCgFullScreen(const char* code) {
    // Composed as on the BackSurface, over opaque black.
    std::unique_ptr<DibSurface> surface = NewScreenSurface();
    ComposeBackgroundOnto(*surface, code);
    // Declared after the surface it shows, so it is released before the surface.
    NodeOwner<PictureObject> object = AddPicture(*RootObject, surface.get(), nullptr, 0, 0);
    while (true) {
        // Input is looked at only after a new frame, so the click that opened this picture isn't
        // taken as a click on it.
        FrameStep();
        if (InputState.Pressed & InputBit::MouseLeft) return 1;
        if (InputState.Pressed & InputBit::MouseRight) return 0;
    }
}

void RunSceneReplayMenu() {
    PictureGallery gallery(kReplaySheet);
    while (true) {
        // Inside the loop, unlike in the CG gallery, because a replayed scene may have changed the
        // music.
        PlayMusic(kMusicChannel, kReplayMusic, 0);
        GuiScriptStateGroup* host = CurrentScriptHost;
        gallery.SetUp([host](size_t k) {
            const char* label = ReplayLabels[k];
            if (!label) return ItemState::Unnamed;
            // Without a host every item is closed. The dereference of host below relies on this,
            // as an inert button must not be reported as clicked.
            return host && host->HasSceneFlag(label) ? ItemState::Open : ItemState::Closed;
        });
        const int32_t scene = gallery.NextItem();
        if (scene < 0) return;
        gallery.Hide();
        ScriptState* node = FindScene(*host, ReplayLabels[scene]);
        int result = 0;
        // Only a page break can be run; for any other node the result stays 0 and the menu comes
        // back.
        if (node->type == ScriptCommand::PAGE) {
            // The scope ends with this block, so the caption and the flag are back before a load
            // request is thrown or the gallery is shown.
            ReplayScope replay;
            // Clears what the game or an earlier replay left in the scene before the new one
            // starts.
            ResetSceneState();
            result = host->Run(node->page);
        }
        // A load asked during the scene leaves every screen up to the title.
        if (result >= 2) throw ScriptException{LoadPendingSlot};
        gallery.Show();
    }
}

void RunBgmGallery() {
    // Three tracks, then the exit. Both images of an item are the same rectangle, so pointing is
    // marked by the HoverLook, not by a second image.
    constexpr ScreenButton kItems[] = {
        {{100, 175, 700, 235}, {0, 608, 600, 668}, {0, 608, 600, 668}},
        {{100, 280, 700, 340}, {0, 672, 600, 732}, {0, 672, 600, 732}},
        {{100, 385, 700, 445}, {0, 736, 600, 796}, {0, 736, 600, 796}},
        {{744, 544, 792, 592}, {608, 608, 656, 656}, {608, 608, 656, 656}},
    };
    constexpr int32_t kExitItem = 3;
    // The same picture also holds the button images, so only its screen-sized part is used as
    // background.
    constexpr RECT kBackground{0, 0, kScreenWidth, kScreenHeight};
    std::unique_ptr<DibSurface> picture = LoadScreenPicture("title/bgm_mode");
    // The name is cleared with the stop, so the record of what is playing agrees with the silent
    // channel.
    auto leave = [] {
        StopChannel(kMusicChannel);
        PlayingSoundNames[kMusicChannel].clear();
    };
    // The background and the buttons live inside the try block, so they are gone before leave runs
    // on either way out.
    try {
        NodeOwner<PictureObject> background = AddPicture(*RootObject, picture.get(), &kBackground, 0, 0);
        ScreenButtons items(picture.get(), kItems, nullptr, HoverLook::Reveal);
        items.Reset();
        while (true) {
            const int32_t clicked = items.Step();
            if ((InputState.Pressed & InputBit::MouseRight) || clicked == kExitItem) break;
            if (clicked >= 0) {
                // Button 0 plays "BGM01" and button 2 "BGM03".
                PlayBgmOrVoice(kMusicChannel, cp932::Format("BGM%02d", clicked + 1).c_str(), 0);
            }
        }
    } catch (const ScriptException&) {
        leave();
        // Passes the same request on to the caller once the music has stopped.
        throw;
    }
    leave();
}
