#pragma once
#include <cstdint>
#include <functional>

// The screens the commands open that are not part of this build yet. Each
// member is filled by the code that performs it; an empty one is reported
// once on the debug output ("... not built yet"): the screen shows nothing
// and answers as its function says.
struct GameCommandSeams {
    std::function<void()> RunEndingSlideshow;
    std::function<int()> RunTitleScreen;
    std::function<void()> RunHistoryViewer;
    std::function<int(const char* question)> AskYesNo;
    std::function<void(const char* text, uint32_t milliseconds)> ShowNotice;
};
GameCommandSeams& GetGameCommandSeams();

// The ending picture show of END and END2.
void RunEndingSlideshow();
// The title screen: 0 leave the program, 1 a new game, n >= 2 load save slot
// n - 2, -1 a return to the title came while it was shown. Without one, a
// new game starts at once.
int RunTitleScreen();
// The message history over the game, until the reader closes it.
void RunHistoryViewer();
// 1 for yes, 0 for no; without the box the answer is no.
int AskYesNo(const char* question);
// A one-line notice for the given time.
void ShowNotice(const char* text, uint32_t milliseconds);
