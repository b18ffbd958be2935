#pragma once
// One headless run of the whole program (WinMain, from entry to exit) as if
// it were installed in a program directory, driven by the events of a replay
// input and recorded into an output directory: debug.log, boxes.log (each
// message box and dialog), sound.log (all UTF-8) and the snaps.
#include <functional>
#include <string>
#include <vector>

#include "tools/replay/ReplayInput.h"

// The tool's own exit codes; any other is the program's.
constexpr int kReplayFaultExit = 2;         // bad arguments or input, a box or dialog left without its events,
                                            // a snap not written
constexpr int kReplayFrameLimitExit = 124;  // the run reached its frame limit

// Each frame step moves the virtual clock on by this much.
constexpr unsigned kReplayFrameMs = 16;

struct ReplayOptions {
    std::string programDir;  // absolute
    std::string outDir;      // absolute, existing
    std::string inputName;   // how messages name the input
    std::vector<ReplayEvent> events;
    std::vector<std::string> switches;  // appended to the program's command line
    int frameLimit = 0;                 // 0: none
    // Called at the end of each frame step with the number of frames done,
    // after the clock and the sound have moved on (for timing runs).
    std::function<void(int frames)> frameEnded;
};

// Runs the program and returns its exit code, or one of the tool's own. A
// run that must stop (the frame limit, a box without an answer) ends the
// process there, after the logs are complete, like a killed program: what
// the program writes on its way out is not written.
int RunReplay(const ReplayOptions& options);
