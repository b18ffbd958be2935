/*
 * Keeps the latest messages for the history, dropping the oldest beyond the limit.
 */
#include "script/HistoryList.h"

#include <utility>

HistoryEntries* HistoryList = nullptr;

void AppendHistory(HistoryEntry entry) {
    if (!HistoryList) return;
    HistoryList->push_back(std::move(entry));
    while (HistoryList->size() > kHistoryLimit) HistoryList->pop_front();
}
