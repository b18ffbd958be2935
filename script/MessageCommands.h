#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class GuiScriptState;
class ScriptState;

// The commands that make the game read like a book, as GuiScriptState::Execute
// runs them: each returns the node to run next, and a ScriptException
// leaves through it once what it made is gone.

// MESSAGE: types the message into the game window, with its voice, and adds
// it to the history.
ScriptState* MessageCommand(GuiScriptState& node);
// PAGE: marks the page just finished as read, waits for the reader (or runs
// on in skip or auto mode) with the page mark and the side buttons, takes the
// variable snapshot and makes the page current.
ScriptState* PageCommand(GuiScriptState& node);
// SED: in a scene replay, the page wait of PAGE, then the end of the run.
ScriptState* SceneEndCommand(GuiScriptState& node);
// TOF: closes the game window with its effect.
ScriptState* WindowOffCommand(GuiScriptState& node);

// The save and variables menu items are offered while the reader is asked
// (a page wait, a choice); they are grayed again on every way out.
class PageMenuItems {
public:
    PageMenuItems();
    ~PageMenuItems();
    PageMenuItems(const PageMenuItems&) = delete;
    PageMenuItems& operator=(const PageMenuItems&) = delete;

    void Gray();

private:
    bool grayed_ = false;
};

// A side button of the game window drawn at that opacity.
void SetButtonOpacity(int button, int32_t opacity);

// The jump the debug window asked for, taken where the reader goes on (a page
// break, a choice): a black screen, then the page break before its label.
// Null when none was asked for.
ScriptState* TakeDebugJump(GuiScriptState& node);

// A message's text is expanded into this many bytes, its terminator included.
constexpr size_t kMessageBufferSize = 1024;

// The text with "#1" and "#2" replaced by the hero's family and given
// names; at most kMessageBufferSize - 1 bytes, cut at a character boundary. A
// lead byte at the very end is dropped.
std::string ExpandMessageText(const char* text);

// Plays the voice a VOI node names on the voice channel ("00" stops it).
void PlayVoiceNode(const ScriptState& voi);
