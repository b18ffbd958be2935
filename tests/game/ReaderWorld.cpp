/*
 * Plays a script with a simulated reader that answers page waits through the frame inputs. The
 * fixture's frame callback looks for the page mark, notes the frame and newest message when a wait
 * starts, and schedules the next queued action, or a click, for the following frame. A wait that
 * outlasts the patience gets one more click. NextCase resets what one run leaves so that a table
 * of cases can share a fixture.
 */
#include "ReaderWorld.h"

#include "draw/surface/DibSurface.h"
#include "main/state/ShellState.h"
#include "scene/SceneParent.h"
#include "script/GameMessageWindow.h"
#include "script/HistoryList.h"
#include "tools/soundgen/SoundGen.h"

namespace game_test {

namespace {

// The frame, the text layer and the five side buttons; a sixth child is the mark.
constexpr int kWindowChildren = 2 + kSideButtonCount;

int Children(const SceneParent* node) {
    int n = 0;
    for (SceneNode* c = node->FirstChild(); c; c = c->NextSibling()) ++n;
    return n;
}

}  // namespace

InputStateWords Press(int32_t x, int32_t y, uint32_t bits) {
    InputStateWords w;
    w.Held = w.Pressed = w.Repeat = bits;
    w.CursorX = static_cast<int16_t>(x);
    w.CursorY = static_cast<int16_t>(y);
    w.CursorMoved = 1;
    return w;
}

InputStateWords Click() {
    return Press(400, 200);
}

// Button 2 is clicked at (770, 498), inside its rectangle from (752, 488) to (800, 512).
InputStateWords ClickButton(int button) {
    // The rectangles are fixed: 48 x 24 at (752, 440 + 24 i).
    return Press(770, 450 + 24 * button);
}

InputStateWords Hold(uint32_t bits) {
    InputStateWords w;
    w.Held = bits;
    w.CursorX = 400;
    w.CursorY = 200;
    return w;
}

void ReaderTest::SetUp() {
    PlayerFilesTest::SetUp();
    fontGuard_ = std::make_unique<host::ScopedFontRasterizer>(&fonts);
    SystemPicture->FillRect(752, 408, 24, 24, kPageMarkColor);
    // Two seconds of voice each.
    const std::string voice = soundgen::MakeOggVorbis(1, 22050, 44100);
    UseSoundArchive({{"voice/V001.ogg", voice}, {"voice/V002.ogg", voice}, {"voice/V003.ogg", voice}});
    requests[kGuardFrame] = 0;  // ReturnToTitle
    onFrame = [this](int f) {
        const bool waiting = Waiting();
        // Exact equality gives one late click per wait: a wait first seen at frame 100 with
        // patience 30 gets it at frame 131. waiting_ still holds the previous frame's state here.
        if (waiting && waiting_ && f - waitStart_ == patience) input[f + 1] = Click();
        if (waiting && !waiting_) {
            waitStart_ = f;
            waitFrames.push_back(f);
            waitedAt.push_back(HistoryList && !HistoryList->empty() ? HistoryList->back().text : "");
            InputStateWords next = Click();
            if (!reader.empty()) {
                next = reader.front();
                reader.pop_front();
            }
            input[f + 1] = next;
        }
        waiting_ = waiting;
        if (alsoOnFrame) alsoOnFrame(f);
    };
}

void ReaderTest::TearDown() {
    fontGuard_.reset();
    PlayerFilesTest::TearDown();
}

void ReaderTest::NextCase() {
    host = MakeHost();
    // The global is a plain pointer and does not follow the assignment to host, so it has to be
    // set again.
    CurrentScriptHost = host.get();
    HistoryList->clear();
    waitedAt.clear();
    waitFrames.clear();
    heard.clear();
    reader.clear();
    alsoOnFrame = nullptr;
    boxes.shown.clear();
}

bool ReaderTest::Waiting() {
    return GameWindow && Children(GameWindow) > kWindowChildren;
}

std::vector<std::string> ReaderTest::History() {
    std::vector<std::string> lines;
    if (!HistoryList) return lines;
    for (const HistoryEntry& e : *HistoryList) lines.push_back(e.text + (e.voice.empty() ? "" : "/" + e.voice));
    return lines;
}

}  // namespace game_test
