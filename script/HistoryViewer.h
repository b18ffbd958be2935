#pragma once
#include <cstdint>
#include <span>
#include <vector>

// The message history screen: the last messages over a dimmed game, 24
// pixels a row and 25 rows at a time, newest at the bottom, with a scroll bar
// (arrows, a thumb to drag) and a voice mark beside every message that had a
// voice; a left click on a mark plays that voice again. A right click or
// Cancel closes it. A script request that comes meanwhile closes it and goes
// on to the caller.
void RunHistoryViewer();

// One message as the viewer reads it: its text (lines split by "\n") and its
// voice name or null.
struct HistoryText {
    const char* text;
    const char* voice;
};

// A voice mark in row coordinates (24 pixels a row) and its voice.
struct VoiceMark {
    int32_t left, top, right, bottom;
    const char* voice;
};

// What the viewer lays out: each message takes a row per line, then an empty
// row; a message with a voice has its mark over its first two rows.
struct HistoryLayout {
    std::vector<const char*> rows;  // each at the first byte of its line; null for an empty row
    std::vector<VoiceMark> marks;
};
HistoryLayout LayOutHistory(std::span<const HistoryText> messages);
