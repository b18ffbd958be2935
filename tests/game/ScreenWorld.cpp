/*
 * Builds a game world from the demo's picture table, generated sounds and fake fonts, and drives
 * its input frame by frame. SetUp hooks Drive to onFrame; in each call Drive runs watch, then the
 * plans that have come due, and last writes the input of the next frame from hand_. So Move, Hold
 * and Click only change hand_, and the game sees the change one frame later.
 */
#include "ScreenWorld.h"

#include "draw/display/RootWindowObject.h"
#include "draw/surface/DibSurface.h"
#include "foundation/ExceptionHandle.h"
#include "main/state/ShellState.h"
#include "tools/soundgen/SoundGen.h"

namespace game_test {

// An unknown name fails the test but still gives a 1 by 1 transparent picture, so callers need no
// null check. The areas keep the order of the table.
FlatPicture DemoPicture(std::string_view name) {
    const demo::Picture* p = demo::FindPicture(name);
    if (!p) ADD_FAILURE() << "no demo picture " << name;
    FlatPicture flat;
    flat.width = p ? p->width : 1;
    flat.height = p ? p->height : 1;
    flat.color = demo::kTransparent;
    if (p)
        for (const demo::Region& r : p->regions) flat.areas.push_back({r.rect, r.color});
    return flat;
}

uint32_t DemoColor(std::string_view picture, std::string_view region, int32_t index, demo::Look look) {
    const demo::Picture* p = demo::FindPicture(picture);
    const demo::Region* r = p ? demo::FindRegion(*p, region, index, look) : nullptr;
    if (!r) ADD_FAILURE() << "no demo region " << picture << " " << region << " " << index;
    return r ? r->color : 0;
}

namespace {

// The demo's script pictures as PNG entries, made once for every test.
const DataFiles& ScreenPictures() {
    static const DataFiles files = [] {
        DataFiles f;
        for (const demo::Picture& p : demo::kPictures)
            if (p.set == demo::DataSet::Script) f[std::string(p.name) + ".png"] = PngOf(DemoPicture(p.name));
        return f;
    }();
    return files;
}

// The music and voices the screens play.
const DataFiles& ScreenSounds() {
    static const DataFiles files = [] {
        DataFiles f;
        for (const char* name :
             {"bgm/BGM01.ogg", "bgm/BGM02.ogg", "bgm/BGM03.ogg", "voice/V0001.ogg", "voice/V0002.ogg"})
            f[name] = soundgen::MakeOggVorbis(1, 22050, 2 * 22050);
        return f;
    }();
    return files;
}

}  // namespace

void ScreenTest::SetUp() {
    GameTest::SetUp();
    fontGuard_ = std::make_unique<host::ScopedFontRasterizer>(&fonts);
    render = true;
    UseScriptArchive(ScreenPictures());
    UseSoundArchive(ScreenSounds());
    // The demo's interface picture: the panels, the scroll bar and the marks.
    const demo::Picture* system = demo::FindPicture("SYSTEM");
    // FillRect takes a width and a height, so the edges become differences.
    for (const demo::Region& r : system->regions)
        SystemPicture->FillRect(r.rect.left, r.rect.top, r.rect.right - r.rect.left, r.rect.bottom - r.rect.top,
                                r.color);
    onFrame = [this](int frame) { Drive(frame); };
}

void ScreenTest::TearDown() {
    // The hook holds a pointer to this fixture, so it goes before the base class tears the world
    // down; the font guard stays until after that.
    onFrame = nullptr;
    GameTest::TearDown();
    fontGuard_.reset();
}

void ScreenTest::Drive(int frame) {
    if (watch) watch(frame);
    // A plan may add plans; those wait for the next frame.
    std::vector<Plan> due;
    // The due plans are moved out first: what() may push onto plans_, which would invalidate this
    // loop's iterator.
    for (auto it = plans_.begin(); it != plans_.end();) {
        if (it->ready()) {
            due.push_back(std::move(*it));
            it = plans_.erase(it);
        } else {
            ++it;
        }
    }
    for (Plan& p : due) p.what();
    // The input of the next frame.
    const InputStateWords& now = input[frame];
    InputStateWords next = hand_;
    // A press is a bit held now but not in the frame before. A Click made after frame 5 gives
    // frame 6 the button in Held and Pressed; it then leaves hand_, so frame 7 has it only in
    // Previous.
    next.Pressed = hand_.Held & ~now.Held;
    next.Repeat = next.Pressed;
    next.Previous = now.Held;
    next.CursorMoved = next.CursorX != now.CursorX || next.CursorY != now.CursorY ? 1 : 0;
    input[frame + 1] = next;
    hand_.Held &= ~releaseNext_;
    releaseNext_ = 0;
    if (frame > frameLimit) ORVELLA_THROW("the screen is still running after %d frames", frameLimit);
}

void ScreenTest::Move(int32_t x, int32_t y) {
    hand_.CursorX = static_cast<int16_t>(x);
    hand_.CursorY = static_cast<int16_t>(y);
}

void ScreenTest::Hold(uint32_t bits) {
    hand_.Held |= bits;
}

void ScreenTest::LetGo(uint32_t bits) {
    hand_.Held &= ~bits;
}

void ScreenTest::Click(int32_t x, int32_t y, uint32_t button) {
    Move(x, y);
    Hold(button);
    releaseNext_ |= button;
}

void ScreenTest::After(int frame, std::function<void()> what) {
    lastPlanned_ = frame;
    plans_.push_back({[this, frame] { return frames >= frame; }, std::move(what)});
}

void ScreenTest::Once(std::function<bool()> ready, std::function<void()> what) {
    plans_.push_back({std::move(ready), std::move(what)});
}

void ScreenTest::Then(int gap, std::function<void()> what) {
    // The gap counts from the last After or Then, not from now: After(10), Then(5), Then(5) run at
    // 10, 15 and 20. Once does not move that mark.
    After(lastPlanned_ + gap, std::move(what));
}

std::vector<SceneNode*> ScreenTest::RootList() const {
    std::vector<SceneNode*> list;
    for (SceneNode* c = RootObject->FirstChild(); c; c = c->NextSibling()) list.push_back(c);
    return list;
}

}  // namespace game_test
