#pragma once
#include <cstdint>

#include "textscript/ScriptState.h"

class GuiScriptStateGroup;

// The game's command node. It performs the commands that show pictures, play
// sounds, flash the screen, record scene flags and end the game, and hands
// every other type to ScriptState::Execute. The run loop gives the errors of
// a command this node's line.
class GuiScriptState : public ScriptState {
public:
    ScriptState* Execute() override;

    // The script host the node belongs to.
    GuiScriptStateGroup* Host() const;
};

// The text of a node's argument `index`; "" when the node has none there.
const char* ArgOrEmpty(const ScriptState& node, int index);
// True for a node of that command type; false for none.
bool IsCommand(const ScriptState* node, uint8_t type);
