#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/Clock.h"
#include "script/SceneEntry.h"

class ScriptStateGroup;

// A save file records one moment of play: the page break last passed, the
// scene on screen, the variables as they stood at that break, a thumbnail
// and a comment with the date. Slot files are numbered 1..99 (the 0-based
// slot index plus one) in the "save" directory; 91..99 double as the ring of
// quick saves, 91 the newest. All fields are little-endian, with no magic
// number:
//
//   0      int32, always 0
//   4      comment, 36 bytes, zero-terminated
//   40     time saved: year, month, day of week, day, hour, minute, second,
//          milliseconds (uint16 each)
//   56     page (int32)
//   60     thumbnail block
//   65636  the five scene entries (SceneDisplay, SceneChl, SceneBgm,
//          SceneSe1, SceneSe2), 32 bytes each
//   65796  messages: strings ended by an empty one
//          variables: {name, zero-terminated; value, int32} ended by an
//          empty name
//
// The thumbnail block is a packed 140 x 105 32-bit DIB (a 40-byte header,
// the rows bottom first) and zeros to its end; a block whose first four bytes
// are 0 holds no thumbnail.

constexpr int kFirstSaveFile = 1;
constexpr int kLastSaveFile = 99;
constexpr int kFirstQuickSave = 91;  // the newest of the ring
constexpr int kLastQuickSave = 99;   // the oldest

constexpr size_t kSaveCommentOffset = 4;
constexpr size_t kSaveCommentSize = 36;  // with the terminator
constexpr size_t kSaveTimeOffset = 40;
constexpr size_t kSavePageOffset = 56;
// What the save/load dialog reads: the comment, the time, nothing after.
constexpr size_t kSaveSlotHeaderSize = 56;
constexpr size_t kSaveThumbnailOffset = 60;
constexpr size_t kSaveThumbnailSize = 65576;
constexpr size_t kSaveFileHeaderSize = kSaveThumbnailOffset + kSaveThumbnailSize;
constexpr size_t kSceneEntryCount = 5;
constexpr size_t kSaveListsOffset = kSaveFileHeaderSize + kSceneEntryCount * sizeof(SceneEntry);
static_assert(kSaveFileHeaderSize == 65636 && kSaveListsOffset == 65796);
// The longest message or variable name, without its terminator.
constexpr size_t kSaveStringLimit = 127;

constexpr int32_t kThumbnailWidth = 140;
constexpr int32_t kThumbnailHeight = 105;
constexpr size_t kThumbnailInfoSize = 40;
constexpr size_t kThumbnailPixelBytes = size_t{kThumbnailWidth} * kThumbnailHeight * 4;

// The first kSaveFileHeaderSize bytes of a save file, as fields.
struct SaveFileHeader {
    char comment[kSaveCommentSize];
    host::CalendarTime time;
    int32_t page;
    uint8_t thumbnail[kSaveThumbnailSize];
};

// What a save file holds after the reader has checked it.
struct SaveFileContents {
    char comment[kSaveCommentSize];
    host::CalendarTime time;
    int32_t page;
    SceneEntry scene[kSceneEntryCount];  // in file order
    std::vector<std::string> messages;
    std::vector<std::pair<std::string, int32_t>> variables;
};

// "save/save%02d.dat" of file number n; empty outside 1..99.
std::string SaveFilePath(int n);
constexpr const char* kQuickSavePath = "save/quick.dat";

// The thumbnail of the scene: the picture "thumb/G" + the first three
// characters of a background's (or a character's) code + "_1" when the
// script source holds it as ".tif" and it loads, else ScreenSurface;
// stretched to 140 x 105. All zeros (no thumbnail) without either.
void MakeSaveThumbnail(uint8_t (&block)[kSaveThumbnailSize]);

// The bytes of a save file of the live state: the header, the scene entries,
// an empty message list and the variables of VariableSnapshot. False (and
// out untouched) when a variable's name is longer than kSaveStringLimit.
bool BuildSaveFile(const SaveFileHeader& header, std::string& out);

// Checks the bytes of a save file whole and reads them into out: every part
// present, the comment, scene names, messages and variable names ending
// inside their fields or limits, whole variable records, the thumbnail
// absent or a 140 x 105 32-bit bottom-up DIB, and the page 0 or a page
// break of the script with a node after it (no script: the page is not
// looked at). Null when it checks out; else what is wrong, and out may hold
// part of the file.
const char* ParseSaveFile(const void* data, size_t size, const ScriptStateGroup* script, SaveFileContents& out);

// Writes a save file of the live state, replacing any file at path whole.
// The comment is cut at 35 bytes on a character boundary. 1 written; 0, with
// the old file as it was, when it cannot be written or a variable's name is
// too long. The reason of a failure goes to error when given.
int WriteSaveFile(const char* path, const char* comment, std::string* error = nullptr);
// WriteSaveFile into file number n.
int SaveToSlot(int n, const char* comment, std::string* error = nullptr);

// Writes "save/quick.dat" and moves it to the front of the ring: save99 is
// removed, 98..91 move one number up (missing ones are passed over) and
// quick.dat becomes save91. Each move goes only to a free name and the first
// that fails ends the quick save, so none overwrites a save. 1 done, 0 failed.
int QuickSave();
// The 0-based slot index of the newest quick save, or -1.
int FindNewestQuickSave();

// 1 when file number n is there and LoadSaveFile would take it (checked
// against CurrentScriptHost); else 0, and the reason in error when given.
int CheckSaveFile(int n, std::string* error = nullptr);
// Loads file number n into the live state: the scene entries, the message
// history (the newest kHistoryLimit messages), the variables and their
// snapshot, and ResumePage (-1 for a save made before the first page
// break). The file is checked whole first (see ParseSaveFile, against
// CurrentScriptHost): a missing or damaged file, or no script host, changes
// nothing and returns 0 with "<path>: <reason>" in error when given.
int LoadSaveFile(int n, std::string* error = nullptr);

// The first kSaveSlotHeaderSize bytes of file number n. 0 when the file
// cannot be read, is shorter, or its comment does not end inside its field;
// the buffer is then zeroed.
int ReadSaveHeader(int n, uint8_t (&buffer)[kSaveSlotHeaderSize]);
// The thumbnail block of file number n. 0 when the file cannot be read or is
// shorter; the buffer is then zeroed, as it is for a block that is not the
// thumbnail's DIB (1: a file without a thumbnail).
int ReadSaveThumbnail(int n, uint8_t (&buffer)[kSaveThumbnailSize]);
// Replaces the comment of file number n, keeping every other byte; the file
// is replaced whole. 0 when it cannot be read, is too short for the slot
// header, or cannot be replaced; the reason then goes to error when given.
int RewriteSaveComment(int n, const char* comment, std::string* error = nullptr);
// Removes file number n; 0 (with the reason in error when given) when it
// cannot be removed.
int DeleteSaveSlot(int n, std::string* error = nullptr);
// 1 when file number n exists.
int SaveSlotExists(int n);
