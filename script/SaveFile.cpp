/*
 * Writes, checks and reads save files of the live play state and manages the numbered files that
 * hold them. Writing gathers the scene entries, the variable snapshot, the current page and a
 * thumbnail into one byte string before anything reaches the disk. Loading goes the other way
 * through a single parser into a separate contents object, and the live globals change only after
 * the whole file has passed. The slot header and the thumbnail can also be read on their own, so a
 * list of saves needs no full parse. Writer and parser depend on the same field order and offsets.
 */
#include "script/SaveFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "draw/surface/BitmapInfo.h"
#include "draw/surface/DibSurface.h"
#include "foundation/Archive.h"
#include "foundation/Cp932.h"
#include "foundation/DebugOutput.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/LittleEndian.h"
#include "host/SafeFile.h"
#include "main/state/DataSources.h"
#include "main/state/ShellHelpers.h"
#include "script/GameScreen.h"
#include "script/GuiScriptStateGroup.h"
#include "script/HistoryList.h"
#include "script/PicturesByName.h"
#include "textscript/ScriptState.h"
#include "textscript/ScriptVariable.h"

namespace {

// For a scene code "ABC0100" the picture asked for is "thumb/GABC_1". The extension stays apart
// because the archive lookup needs it, while LoadSurfaceByName takes a name without one.
constexpr const char* kThumbnailPrefix = "thumb/G";
constexpr const char* kUnreadable = "ファイルを読めません。";
constexpr const char* kNameTooLong = "変数名が長すぎます。";
constexpr const char* kThumbnailSuffix = "_1";
constexpr const char* kThumbnailExtension = ".tif";
constexpr uint16_t kThumbnailPlanes = 1;
constexpr uint16_t kThumbnailBitCount = 32;

// The scene entries in the order the file holds them.
SceneEntry* const kSceneEntries[kSceneEntryCount] = {&SceneDisplay, &SceneChl, &SceneBgm, &SceneSe1, &SceneSe2};

// The fields of the time saved, in file order.
using host::CalendarTime;
// BuildSaveFile and ParseSaveFile both walk this table, so its order is part of the file format,
// with dayOfWeek between month and day. A change here would misread existing saves, and
// ReadSlotTime in the dialog has the same order written out as offsets.
constexpr uint16_t CalendarTime::*kTimeFields[] = {
    &CalendarTime::year, &CalendarTime::month,  &CalendarTime::dayOfWeek, &CalendarTime::day,
    &CalendarTime::hour, &CalendarTime::minute, &CalendarTime::second,    &CalendarTime::milliseconds,
};

// A text field: the text up to its terminator, cut to leave room for one,
// then zeros to the field's end.
void AppendField(std::string& out, const char* field, size_t size) {
    // strnlen keeps the read inside the field even when it holds no terminator.
    cp932::AppendBounded(out, size, std::string_view(field, strnlen(field, size)));
}

// Needed before a fixed field from disk is used as a C string: without a zero among its bytes, a
// reader would run on into the field after it.
bool EndsInside(const uint8_t* field, size_t size) {
    return std::memchr(field, '\0', size) != nullptr;
}

// The thumbnail of a surface: the header field by field, then its rows
// bottom first.
void WriteThumbnail(uint8_t (&block)[kSaveThumbnailSize], const DibSurface& thumb) {
    // Header fields not written below stay 0, among them the compression (BI_RGB) and the colour
    // count, as ThumbnailChecksOut requires. Header and rows take 40 + 140 * 105 * 4 = 58840 of
    // the 65576 bytes; the other 6736 stay zero.
    std::memset(block, 0, sizeof block);
    WriteLe32(block + 0, kThumbnailInfoSize);
    WriteLe32(block + 4, static_cast<uint32_t>(kThumbnailWidth));
    // A positive height marks a DIB as bottom-up, which the row order below has to match.
    WriteLe32(block + 8, static_cast<uint32_t>(kThumbnailHeight));
    WriteLe16(block + 12, kThumbnailPlanes);
    WriteLe16(block + 14, kThumbnailBitCount);
    const size_t rowBytes = size_t{kThumbnailWidth} * 4;
    uint8_t* at = block + kThumbnailInfoSize;
    // Row 104 goes to offset 40 and row 0 to 40 + 104 * 560 = 58280. A 32-bit row is a multiple of
    // four bytes long by itself, so no padding is needed between rows.
    for (int32_t y = kThumbnailHeight - 1; y >= 0; --y, at += rowBytes) std::memcpy(at, thumb.View().Row(y), rowBytes);
}

// No thumbnail (a zero first word), or the one DIB the writer makes: its
// colours counted as a view counts them, so that a colour table a view would
// skip before the rows is refused too.
bool ThumbnailChecksOut(const uint8_t* block) {
    // Tested first because a block without a thumbnail is valid, yet its zero header size is not a
    // DIB header that could be parsed.
    if (ReadLe32(block) == 0) return true;
    DibLayout layout;
    // A true result means the header was refused, so layout is looked at only after this line.
    if (ParseDibHeader(block, kSaveThumbnailSize, DibColors::View, layout)) return false;
    return ReadLe32(block) == kThumbnailInfoSize && layout.width == kThumbnailWidth &&
           layout.height == kThumbnailHeight && !layout.topDown && layout.bitCount == kThumbnailBitCount &&
           layout.compression == BI_RGB && layout.colorCount == 0;
}

// A zero-terminated string of at most kSaveStringLimit bytes at `at`; the
// position after it in `at`. Null when it checks out.
const char* ReadListString(const uint8_t* data, size_t size, size_t& at, std::string_view& out) {
    // The search window is the longest legal string plus its terminator, 128 bytes, or the rest of
    // the file if that is less. When no zero is found, a full window means the string is too long
    // and a smaller one that the file ended early. The caller must keep at from exceeding size,
    // since the subtraction is unsigned.
    const size_t room = std::min(size - at, kSaveStringLimit + 1);
    const auto* end = static_cast<const uint8_t*>(std::memchr(data + at, '\0', room));
    if (!end) return room == kSaveStringLimit + 1 ? "文字列が長すぎます。" : "ファイルが途中で切れています。";
    out = std::string_view(reinterpret_cast<const char*>(data + at), static_cast<size_t>(end - (data + at)));
    at += out.size() + 1;
    return nullptr;
}

// A page break a run can start after: the page's node with a node after it.
bool IsResumablePage(const ScriptStateGroup& script, int32_t page) {
    if (page == 0) return true;  // saved before the first page break
    const ScriptState* node = script.FindPage(page);
    return node && node->Next();
}

// The first `size` bytes at `offset` of file number n; false when the file
// cannot be read or is shorter.
bool ReadSavePart(int n, size_t offset, uint8_t* buffer, size_t size) {
    const std::string path = SaveFilePath(n);
    if (path.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // A short read counts as a failure but may already have put bytes into the buffer, which is
    // why both callers zero it afterwards.
    const bool ok = std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(buffer, 1, size, f) == size;
    std::fclose(f);
    return ok;
}

// The file read and checked whole, for LoadSaveFile and CheckSaveFile.
bool ReadCheckedSave(int n, SaveFileContents& contents, std::string* error) {
    const std::string path = SaveFilePath(n);
    auto fail = [&](const char* reason) {
        // A number out of range has no path to show, so the message then begins with "save".
        if (error) *error = cp932::Format("%s: %s", path.empty() ? "save" : path.c_str(), reason);
        return false;
    };
    if (path.empty()) return fail("番号が範囲外です。");
    // ParseSaveFile skips the page check when it gets no script, so a load without a script host
    // has to be refused here.
    if (!CurrentScriptHost) return fail("シナリオがありません。");
    std::string bytes;
    if (!host::ReadFileWhole(path, bytes)) return fail(kUnreadable);
    if (const char* reason = ParseSaveFile(bytes.data(), bytes.size(), CurrentScriptHost, contents))
        return fail(reason);
    return true;
}

}  // namespace

std::string SaveFilePath(int n) {
    // The empty string is the out-of-range signal that callers test before they touch the disk.
    // File 7 gives "save/save07.dat".
    if (n < kFirstSaveFile || n > kLastSaveFile) return {};
    return cp932::Format("save/save%02d.dat", n);
}

void MakeSaveThumbnail(uint8_t (&block)[kSaveThumbnailSize]) {
    std::memset(block, 0, sizeof block);
    std::unique_ptr<DibSurface> picture;
    if (SceneDisplay.kind == SceneBackground || SceneDisplay.kind == SceneCharacter) {
        // substr from position 0 takes what there is of a name shorter than three characters
        // instead of throwing.
        const std::string name = std::string(kThumbnailPrefix) +
                                 std::string(SceneDisplay.Name().substr(0, kPicturePrefixLength)) + kThumbnailSuffix;
        // The entry is looked up first because LoadSurfaceByName, called with optional 0, throws
        // when it finds no picture.
        if (ScriptSource && ArchiveHasEntry(ScriptSource, (name + kThumbnailExtension).c_str())) {
            try {
                picture = LoadSurfaceByName(ScriptSource, name.c_str(), 0, 0, nullptr);
            } catch (const ExceptionHandle& e) {
                // The screen stands in for a picture that does not load.
                DebugPrintf("%s\n", e.Message);
            }
        }
    }
    DibSurface* source = picture ? picture.get() : ScreenSurface;
    // The block was zeroed at the start, so each early return leaves a valid block without a
    // thumbnail and the save can still go ahead.
    if (!source || !source->HasPixels()) return;
    DibSurface thumb(kThumbnailBitCount);
    if (!thumb.Create(kThumbnailWidth, kThumbnailHeight)) return;
    thumb.Draw(nullptr, source, nullptr, nullptr);
    WriteThumbnail(block, thumb);
}

// Appends strictly in file order, because the offsets follow from the sizes alone: 4 + 36 + 16 + 4
// + 65576 = 65636 bytes up to the scene entries, then 5 * 32 more up to the lists at 65796. The
// work is done in a local string that is moved to out at the very end, which is what keeps out
// unchanged on failure.
bool BuildSaveFile(const SaveFileHeader& header, std::string& out) {
    std::string bytes;
    // The two extra bytes are the terminators of two empty lists, the least a save can end with.
    bytes.reserve(kSaveListsOffset + 2);
    AppendLe32(bytes, 0);
    AppendField(bytes, header.comment, kSaveCommentSize);
    for (auto field : kTimeFields) AppendLe16(bytes, header.time.*field);
    AppendLe32(bytes, static_cast<uint32_t>(header.page));
    bytes.append(reinterpret_cast<const char*>(header.thumbnail), kSaveThumbnailSize);
    for (const SceneEntry* entry : kSceneEntries) {
        bytes.push_back(static_cast<char>(entry->kind));
        AppendField(bytes, entry->name, SceneEntry::kNameSize);
    }
    bytes.push_back('\0');  // the message list: empty
    for (ScriptVariable* v = VariableSnapshot.First(); v; v = ScriptVariableTable::Next(v)) {
        if (v->name.empty()) continue;  // it would end the list
        // ReadListString refuses anything over 127 bytes, so a longer name would produce a save
        // that cannot be loaded. The whole save is given up rather than the one variable dropped.
        if (v->name.size() > kSaveStringLimit) {
            DebugPrintf("セーブ: %s [%s]\n", kNameTooLong, v->name.c_str());
            return false;
        }
        bytes.append(v->name);
        bytes.push_back('\0');
        AppendLe32(bytes, static_cast<uint32_t>(v->value));
    }
    bytes.push_back('\0');
    out = std::move(bytes);
    return true;
}

const char* ParseSaveFile(const void* data, size_t size, const ScriptStateGroup* script, SaveFileContents& out) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // This one check covers all the fixed-offset reads down to the end of the scene entries. The
    // lists after them have no fixed length and are bounded step by step.
    if (!bytes || size < kSaveListsOffset) return "ファイルが途中で切れています。";
    if (!EndsInside(bytes + kSaveCommentOffset, kSaveCommentSize)) return "コメントが壊れています。";
    std::memcpy(out.comment, bytes + kSaveCommentOffset, kSaveCommentSize);
    for (size_t i = 0; i < std::size(kTimeFields); ++i)
        out.time.*kTimeFields[i] = ReadLe16(bytes + kSaveTimeOffset + 2 * i);
    out.page = static_cast<int32_t>(ReadLe32(bytes + kSavePageOffset));
    if (!ThumbnailChecksOut(bytes + kSaveThumbnailOffset)) return "サムネイルが壊れています。";

    for (size_t i = 0; i < kSceneEntryCount; ++i) {
        const uint8_t* at = bytes + kSaveFileHeaderSize + i * sizeof(SceneEntry);
        SceneEntry& entry = out.scene[i];
        // An entry is one kind byte followed by its name; entry 1, for example, starts at 65636 +
        // 32 = 65668.
        entry.kind = at[0];
        if (!EndsInside(at + 1, SceneEntry::kNameSize)) return "シーンの記録が壊れています。";
        std::memcpy(entry.name, at + 1, SceneEntry::kNameSize);
    }
    // Pictures are composed from their codes, which have one length.
    const SceneEntry& display = out.scene[0];
    const SceneEntry& character = out.scene[1];
    // ComposeBackground and ComposeCharacter throw for a code that is not seven characters, so a
    // wrong length is refused here, before the scene is ever drawn.
    if ((display.kind == SceneBackground || display.kind == SceneCharacter) &&
        display.Name().size() != kPictureCodeLength)
        return "シーンの記録が壊れています。";
    if (character.kind != SceneOff && character.Name().size() != kPictureCodeLength)
        return "シーンの記録が壊れています。";

    size_t at = kSaveListsOffset;
    out.messages.clear();
    for (;;) {
        // Reaching the end here means the empty string that closes the list is missing.
        if (at >= size) return "ファイルが途中で切れています。";
        std::string_view text;
        if (const char* reason = ReadListString(bytes, size, at, text)) return reason;
        if (text.empty()) break;
        out.messages.emplace_back(text);
    }
    out.variables.clear();
    for (;;) {
        if (at >= size) return "ファイルが途中で切れています。";
        std::string_view name;
        if (const char* reason = ReadListString(bytes, size, at, name)) return reason;
        if (name.empty()) break;
        // ReadListString found the terminator inside the data, so at is at most size and the
        // subtraction cannot wrap.
        if (size - at < 4) return "ファイルが途中で切れています。";
        out.variables.emplace_back(std::string(name), static_cast<int32_t>(ReadLe32(bytes + at)));
        at += 4;
    }
    if (script && !IsResumablePage(*script, out.page)) return "ページがスクリプトにありません。";
    return nullptr;
}

int WriteSaveFile(const char* path, const char* comment, std::string* error) {
    if (!path) return 0;
    // Kept on the heap because the thumbnail alone takes 65576 bytes.
    auto header = std::make_unique<SaveFileHeader>();
    std::memset(header.get(), 0, sizeof *header);
    cp932::CopyBounded(header->comment, kSaveCommentSize, comment ? comment : "");
    header->time = host::LocalCalendarTime();
    header->page = CurrentPage;
    MakeSaveThumbnail(header->thumbnail);
    std::string bytes;
    std::string reason;
    // The bytes are complete before the file is opened for writing, so a name that is too long
    // leaves the disk untouched.
    if (!BuildSaveFile(*header, bytes)) {
        reason = std::string(path) + ": " + kNameTooLong;
    } else if (host::WriteFileWhole(path, bytes.data(), bytes.size(), &reason)) {
        return 1;
    }
    DebugPrintf("セーブ: %s\n", reason.c_str());
    if (error) *error = reason;
    return 0;
}

int SaveToSlot(int n, const char* comment, std::string* error) {
    const std::string path = SaveFilePath(n);
    // An out-of-range number returns 0 and leaves error as it was; RewriteSaveComment and
    // DeleteSaveSlot do the same.
    return path.empty() ? 0 : WriteSaveFile(path.c_str(), comment, error);
}

int QuickSave() {
    // The new save is written first, under a name outside the ring, so a failed write costs no
    // older save. If a later step fails, the new save stays in quick.dat and the moves already
    // made are kept.
    if (!WriteSaveFile(kQuickSavePath, "")) return 0;
    std::string error;
    const std::string oldest = SaveFilePath(kLastQuickSave);
    if (FileExists(oldest.c_str()) && !host::RemoveFile(oldest, &error)) {
        DebugPrintf("クイックセーブ: %s\n", error.c_str());
        return 0;
    }
    // Runs downwards so that each target name is already free: 98 goes to 99, then 97 to 98, and
    // last 91 to 92. Going upwards, 91 would meet an existing 92 and the rename would fail. A gap
    // travels along: if 95 is missing before, 96 is missing after.
    for (int m = kLastQuickSave - 1; m >= kFirstQuickSave; --m) {
        const std::string from = SaveFilePath(m);
        if (!FileExists(from.c_str())) continue;
        if (!host::RenameNoReplace(from, SaveFilePath(m + 1), &error)) {
            DebugPrintf("クイックセーブ: %s\n", error.c_str());
            return 0;
        }
    }
    if (!host::RenameNoReplace(kQuickSavePath, SaveFilePath(kFirstQuickSave), &error)) {
        DebugPrintf("クイックセーブ: %s\n", error.c_str());
        return 0;
    }
    return 1;
}

int FindNewestQuickSave() {
    // The lowest number present is the newest save. File 91 gives slot 90; if 93 is the lowest one
    // left, the result is 92.
    for (int n = kFirstQuickSave; n <= kLastQuickSave; ++n)
        if (SaveSlotExists(n)) return n - 1;
    return -1;
}

int CheckSaveFile(int n, std::string* error) {
    // The parsed contents are dropped, so the live state stays as it is. A later LoadSaveFile
    // reads and checks the file again.
    SaveFileContents contents;
    return ReadCheckedSave(n, contents, error) ? 1 : 0;
}

int LoadSaveFile(int n, std::string* error) {
    SaveFileContents contents;
    // The live state is touched only below this line, so a refused file cannot leave it half
    // replaced.
    if (!ReadCheckedSave(n, contents, error)) return 0;
    for (size_t i = 0; i < kSceneEntryCount; ++i) *kSceneEntries[i] = contents.scene[i];
    if (HistoryList) {
        HistoryList->clear();
        // With one message more than kHistoryLimit, first is 1 and just the oldest is left out.
        const size_t first = contents.messages.size() > kHistoryLimit ? contents.messages.size() - kHistoryLimit : 0;
        for (size_t i = first; i < contents.messages.size(); ++i)
            HistoryList->push_back(HistoryEntry{std::move(contents.messages[i]), {}});
    }
    ScriptVariables.Clear();
    for (const auto& [name, value] : contents.variables) ScriptVariables.SetNumber(name, value);
    // Must follow the SetNumber calls: BuildSaveFile writes the snapshot, not the live variables,
    // so without this a save made before the next snapshot would hold the values from before the
    // load.
    SnapshotVariables();
    ResumePage = contents.page > 0 ? contents.page : -1;
    return 1;
}

int ReadSaveHeader(int n, uint8_t (&buffer)[kSaveSlotHeaderSize]) {
    if (ReadSavePart(n, 0, buffer, sizeof buffer) && EndsInside(buffer + kSaveCommentOffset, kSaveCommentSize))
        return 1;
    std::memset(buffer, 0, sizeof buffer);
    return 0;
}

int ReadSaveThumbnail(int n, uint8_t (&buffer)[kSaveThumbnailSize]) {
    const bool read = ReadSavePart(n, kSaveThumbnailOffset, buffer, sizeof buffer);
    if (!read || !ThumbnailChecksOut(buffer)) std::memset(buffer, 0, sizeof buffer);
    return read ? 1 : 0;
}

int RewriteSaveComment(int n, const char* comment, std::string* error) {
    const std::string path = SaveFilePath(n);
    std::string bytes;
    if (path.empty()) return 0;
    if (!host::ReadFileWhole(path, bytes) || bytes.size() < kSaveSlotHeaderSize) {
        if (error) *error = path + ": " + kUnreadable;
        return 0;
    }
    char field[kSaveCommentSize] = {};
    // The field starts as zeros, so a shorter comment leaves nothing of the old one behind it.
    cp932::CopyBounded(field, sizeof field, comment ? comment : "");
    // 36 bytes replace 36 bytes, so the page, the thumbnail and the lists keep their offsets. Only
    // the file's length was checked, so even a save that ParseSaveFile refuses can be given a new
    // comment.
    bytes.replace(kSaveCommentOffset, kSaveCommentSize, field, kSaveCommentSize);
    std::string reason;
    if (host::WriteFileWhole(path, bytes.data(), bytes.size(), &reason)) return 1;
    DebugPrintf("セーブ: %s\n", reason.c_str());
    if (error) *error = reason;
    return 0;
}

int DeleteSaveSlot(int n, std::string* error) {
    const std::string path = SaveFilePath(n);
    return !path.empty() && host::RemoveFile(path, error) ? 1 : 0;
}

int SaveSlotExists(int n) {
    const std::string path = SaveFilePath(n);
    return !path.empty() && FileExists(path.c_str()) ? 1 : 0;
}
