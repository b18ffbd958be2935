#pragma once
#include <cstddef>
#include <deque>
#include <string>

// One message of the history: the text as typed (names expanded) and the
// voice heard with it, empty when none.
struct HistoryEntry {
    std::string text;
    std::string voice;
};

// The messages of this pass, oldest first, at most kHistoryLimit. A scenario
// pass makes the list and frees it at its end; null outside a pass.
constexpr size_t kHistoryLimit = 60;
using HistoryEntries = std::deque<HistoryEntry>;
extern HistoryEntries* HistoryList;

// Appends the entry, then drops the oldest ones beyond kHistoryLimit.
// Nothing without a list.
void AppendHistory(HistoryEntry entry);
