#pragma once
#include <functional>

class GuiScriptState;
class ScriptState;

// The commands of the game that are not part of this build yet. Each member
// is filled by the code that performs it; an empty one is reported once on
// the debug output ("... not built yet") and passed over: the command goes on
// with the next node.
struct GameCommandSeams {
    // Performs the command of the node and returns the node to run next.
    using Command = std::function<ScriptState*(GuiScriptState& node)>;
    Command MESSAGE;
    Command PAGE;
    Command SED;
    Command TOF;
    Command SEL;
    Command SSL;
};
GameCommandSeams& GetGameCommandSeams();
