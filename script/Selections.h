#pragma once
#include <cstdint>
#include <string>

class GuiScriptState;
class ScriptState;

// The commands with which the reader chooses where the story goes, as
// GuiScriptState::Execute runs them. Both take only the mouse, first end skip
// mode (TextSkip2 on) or else auto mode, and take the debug window's jump as
// a page break does. Everything they put on the screen is gone again on every
// way out, a script request or an error included.

// SEL: this node and the SEL nodes right after it (three at most) as lines of
// text on a panel over the scene; the line under the pointer is red, a left
// click on it continues at the page break before its label.
ScriptState* SelectCommand(GuiScriptState& node);
// SSL: the route screen. The turn ("TURN" + 1) fades in and out, then two to
// four route pictures, laid out by "A010", "B010", "C010" and "D010", wait
// for a click; the key of the one clicked goes to the branch table.
ScriptState* RouteScreenCommand(GuiScriptState& node);

// The most lines a selection shows.
constexpr int kMaxSelectionLines = 3;

// The route screen's caption for the value of "TURN": "ターン" and the turn
// after it, at least two characters wide.
std::string TurnCaption(int32_t turn);
