/*
 * Keeps the message speeds in use and converts between them and the menu's indices. Setters store
 * the table's value, not the index, and getters search the table for it.
 */
#include "script/MessageSpeed.h"

#include <algorithm>
#include <iterator>

int32_t MessageWaitPercent = kDefaultMessageWaitPercent;
int32_t MessageSkipValue = kDefaultMessageSkipValue;
int32_t SettingsChanged = 0;

namespace {

constexpr int kNormalWaitIndex = 2;
constexpr int kNormalSkipIndex = 3;

template <size_t N>
int32_t TableValue(const int32_t (&table)[N], int index) {
    // Index 7 in the five skip values becomes 4 and gives 1000.
    return table[std::clamp(index, 0, static_cast<int>(N) - 1)];
}

template <size_t N>
int TableIndex(const int32_t (&table)[N], int32_t value, int fallback) {
    // Only an exact match counts: the starting 100 percent is not in the wait table, so GetWait
    // gives 2 until a listed value is set.
    const auto* at = std::find(std::begin(table), std::end(table), value);
    return at == std::end(table) ? fallback : static_cast<int>(at - std::begin(table));
}

void SetWait(int index) {
    MessageWaitPercent = TableValue(kMessageWaitPercents, index);
}

int GetWait() {
    return TableIndex(kMessageWaitPercents, MessageWaitPercent, kNormalWaitIndex);
}

void SetSkip(int index) {
    MessageSkipValue = TableValue(kMessageSkipValues, index);
}

int GetSkip() {
    return TableIndex(kMessageSkipValues, MessageSkipValue, kNormalSkipIndex);
}

}  // namespace

MessageSpeedHandlers GameMessageSpeedHandlers() {
    MessageSpeedHandlers h;
    h.setWait = SetWait;
    h.getWait = GetWait;
    h.setSkip = SetSkip;
    h.getSkip = GetSkip;
    return h;
}
