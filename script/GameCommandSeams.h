#pragma once
#include <cstdint>
#include <functional>

// Stand-ins for the screens the commands open. A member, when set, is called
// in place of the screen (by a test that looks at the command rather than at
// the screen); empty, the screen itself runs.
struct GameCommandSeams {
    std::function<void()> RunEndingSlideshow;
    std::function<int()> RunTitleScreen;
    std::function<void()> RunHistoryViewer;
    std::function<int(const char* question)> AskYesNo;
    std::function<void(const char* text, uint32_t milliseconds)> ShowNotice;
};
GameCommandSeams& GetGameCommandSeams();
