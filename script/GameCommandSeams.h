#pragma once
#include <functional>

class GuiScriptState;
class ScriptState;

// The commands of the game that are not part of this build yet, and the
// ending picture show. Each member is filled by the code that performs it; an
// empty one is reported once on the debug output ("... not built yet") and
// passed over: the command goes on with the next node, the show shows nothing.
struct GameCommandSeams {
    // Performs the command of the node and returns the node to run next.
    using Command = std::function<ScriptState*(GuiScriptState& node)>;
    Command MESSAGE;
    Command PAGE;
    Command SED;
    Command TOF;
    Command SEL;
    Command SSL;
    std::function<void()> RunEndingSlideshow;
};
GameCommandSeams& GetGameCommandSeams();

// The ending picture show of END and END2.
void RunEndingSlideshow();
