#pragma once
#include <cstdint>
#include <functional>

class GuiScriptState;
class ScriptState;

// The commands of the game that are not part of this build yet, and stand-ins
// for the screens the commands open.
//
// A command member is filled by the code that performs it; an empty one is
// reported once on the debug output ("... not built yet") and passed over:
// the command goes on with the next node.
//
// A screen member, when set, is called in place of the screen (by a test that
// looks at the command rather than at the screen); empty, the screen itself
// runs.
struct GameCommandSeams {
    // Performs the command of the node and returns the node to run next.
    using Command = std::function<ScriptState*(GuiScriptState& node)>;
    Command SEL;
    Command SSL;
    std::function<void()> RunEndingSlideshow;
    std::function<int()> RunTitleScreen;
    std::function<void()> RunHistoryViewer;
    std::function<int(const char* question)> AskYesNo;
    std::function<void(const char* text, uint32_t milliseconds)> ShowNotice;
};
GameCommandSeams& GetGameCommandSeams();
