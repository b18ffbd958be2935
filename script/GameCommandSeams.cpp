/*
 * Hands every caller the same set, built empty on first use.
 */
#include "script/GameCommandSeams.h"

GameCommandSeams& GetGameCommandSeams() {
    static GameCommandSeams seams;
    return seams;
}
