#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Archive.h"
#include "textscript/ScriptStateGroup.h"

struct GameSettings;

// The game's script host: the compiled scenario, whose nodes are
// GuiScriptStates, and one run of it on its own screen. Run builds the
// display levels, the composition surfaces, the black and white screens and
// the message window, brings back the scene the five scene entries record,
// runs the script and tears all of it down again on every way out.
class GuiScriptStateGroup : public ScriptStateGroup {
public:
    static constexpr size_t kJumpLabelSize = 32;

    GuiScriptStateGroup();
    ~GuiScriptStateGroup() override;

    // A GuiScriptState in this host's memory, at the reader's line.
    ScriptState* NewState() override;
    // Runs from the first node (page -1) or after page break `page`. Returns 0
    // when the script ended (or stepped back), 1 for a return to the title,
    // PendingLoadSlot + 2 for a load request; a request that comes during the
    // frame after the teardown is taken the same way.
    int Run(int page) override;
    // kNotifyCloseWindow: the message window closes at once and every channel
    // stops (1). kNotifyLoadScriptText: the text of the script data names
    // (std::free it). 0 for any other code.
    intptr_t Notify(int code, void* data) override;

    // The scene flags that SFS records (upper case, each once).
    void ClearSceneFlags();
    // 1 when the list holds the name, ASCII case ignored.
    int HasSceneFlag(const char* name) const;

    // The system file into SystemData, the scene flags and SeenCgPrefixes
    // (see SystemData.h); a missing file is written at once from the values
    // in memory. 0 when the file is there but cannot be read.
    int ReadSystemData();
    // Replaces the system file whole; 0 (and the old file kept) on failure.
    int WriteSystemData() const;

    std::vector<std::string> sceneFlags;
    // Set by the debug window: where the next page break or choice jumps to.
    char debugJumpLabel[kJumpLabelSize] = {};
    int32_t jumpRequested = 0;
};

constexpr int kNotifyCloseWindow = 0x5000;
constexpr int kNotifyLoadScriptText = 0x5001;

// The host of the running scenario; null outside one.
extern GuiScriptStateGroup* CurrentScriptHost;

// The page break the next run starts after; -1: from the first node.
extern int32_t ResumePage;

// 0-based index of the save slot that a load request loads.
extern int32_t PendingLoadSlot;
void SetPendingLoadSlot(int32_t slot);
int32_t GetPendingLoadSlot();

// What a script request that ends a run asks of the start-up loop: 1 (the
// title again) for a return to the title, PendingLoadSlot + 2 for a load;
// nothing for a step back, which has nothing left to go back to.
std::optional<int> ResultOfRunRequest(int kind);

// The 3-character prefixes of the backgrounds GRP has shown, each once (ASCII
// case ignored), in the order first shown; null when no scenario keeps them.
extern std::vector<std::string>* SeenCgPrefixes;

// The text of a script data entry, zero-terminated, and its size with the
// terminator when asked. Throws ExceptionHandle "Script: file not found
// '%s'" when the script source does not hold it.
ArchiveBuffer LoadScriptText(const char* name, uint32_t* outSize = nullptr);

// Tints the message window's frame with the BaseColor (red, green, blue,
// opacity) of the settings; nothing without a window.
void ApplyTextWindowColor(const GameSettings& settings);
