#include "script/GameCommandSeams.h"

#include "foundation/DebugOutput.h"

GameCommandSeams& GetGameCommandSeams() {
    static GameCommandSeams seams;
    return seams;
}

void RunEndingSlideshow() {
    const auto& show = GetGameCommandSeams().RunEndingSlideshow;
    if (show) {
        show();
        return;
    }
    static bool told = false;
    if (!told) DebugPrintf("RunEndingSlideshow: not built yet\n");
    told = true;
}
