/*
 * Runs the dialog in which the player picks a slot to load or save, rewrites a comment or deletes
 * a file. The list has one row for each file in number order, so a row index is the 0-based slot
 * and the file number is one more. Selecting a row updates the comment field, the preview and,
 * when loading, the buttons. Saving, rewriting and deleting are carried out while the dialog is
 * open, but a load is only checked here: the chosen slot is returned and the caller has to load
 * it.
 */
#include "script/SaveLoadDialog.h"

#include <cstring>
#include <memory>
#include <string>

#include "draw/surface/BitmapInfo.h"
#include "foundation/Cp932.h"
#include "foundation/DebugOutput.h"
#include "foundation/LittleEndian.h"
#include "host/MessageBoxHost.h"
#include "script/SaveFile.h"
#include "script/SystemData.h"

namespace {

constexpr int kSlotList = 1021;
constexpr int kCommentEdit = 1023;
constexpr int kRewriteButton = 1024;
constexpr int kDeleteButton = 1025;
constexpr int kThumbnail = 1058;
// What the comment edit takes, within the file's comment field.
constexpr int kCommentLimit = 30;

constexpr const char* kLoadCaption = "ロード";
constexpr const char* kSaveCaption = "セーブ";
constexpr const char* kErrorCaption = "エラー";
// The preview of a slot without a thumbnail.
constexpr uint32_t kGreyPreview = host::DialogPicture::Rgb(0x80, 0x80, 0x80);
constexpr uint32_t kPreviewFrame = host::DialogPicture::Rgb(0, 0, 0);

// Slot 0 is file 1 and slot 90 is file 91. The calls into SaveFile take file numbers, while the
// list selection, Close and LastSaveSlot use slots.
int FileNumber(int slot) {
    return slot + 1;
}

// The time a slot header holds.
host::CalendarTime ReadSlotTime(const uint8_t* header) {
    // These offsets repeat the order of kTimeFields in SaveFile.cpp and must change with it. The
    // day of week comes before the day, so the day is at 40 + 6 = 46.
    const uint8_t* t = header + kSaveTimeOffset;
    host::CalendarTime time;
    time.year = ReadLe16(t);
    time.month = ReadLe16(t + 2);
    time.dayOfWeek = ReadLe16(t + 4);
    time.day = ReadLe16(t + 6);
    time.hour = ReadLe16(t + 8);
    time.minute = ReadLe16(t + 10);
    time.second = ReadLe16(t + 12);
    time.milliseconds = ReadLe16(t + 14);
    return time;
}

// The comment as ReadSaveHeader checked it: it ends inside its field.
std::string SlotComment(const uint8_t* header) {
    const char* comment = reinterpret_cast<const char*>(header + kSaveCommentOffset);
    return {comment, strnlen(comment, kSaveCommentSize)};
}

// A failure of the player's own request, said with the slot and the reason.
void Failed(const char* what, int n, const std::string& reason) {
    const std::string text = cp932::Format("%d番のデータを%s。\n%s", n, what, reason.c_str());
    ShowMessageBox(text.c_str(), kErrorCaption, host::mb::Ok | host::mb::IconStop);
}

// Anything but an explicit Yes counts as a refusal. The format must take exactly one integer, the
// file number.
bool Ask(const char* format, int n, const char* caption) {
    const std::string text = cp932::Format(format, n);
    return ShowMessageBox(text.c_str(), caption, host::mb::YesNo | host::mb::IconQuestion) == host::answer::Yes;
}

void ShowGrey(host::DialogView& view, int width, int height) {
    host::DialogPicture picture(width, height);
    picture.Fill(kGreyPreview);
    picture.Frame(kPreviewFrame);
    view.ShowPreview(kThumbnail, picture);
}

}  // namespace

void FillSaveSlotList(host::DialogView& view, int listId, const SaveLoadDialogParams& params) {
    for (int n = 1; n <= params.slotCount; ++n) {
        // lastSaveSlot is 0-based and n is not: with lastSaveSlot 4, the row of file 05 gets the
        // mark.
        const char mark = n - 1 == params.lastSaveSlot ? '>' : ' ';
        uint8_t header[kSaveSlotHeaderSize];
        if (ReadSaveHeader(n, header)) {
            const host::CalendarTime t = ReadSlotTime(header);
            view.AddItem(listId, cp932::Format("%c%02d %04d/%02d/%02d %02d:%02d:%02d %-30s ", mark, n, t.year, t.month,
                                               t.day, t.hour, t.minute, t.second, SlotComment(header).c_str()));
        } else {
            // A missing or unreadable file still gets a row. Leaving it out would shift the rows
            // after it, and their indexes would no longer be their slots.
            view.AddItem(listId, cp932::Format("%c%02d ----/--/-- --:--:-- --------------------", mark, n));
        }
    }
}

void SaveLoadDialogProc::OnInit(host::DialogView& view) {
    view.SetCaption(params_.load ? kLoadCaption : kSaveCaption);
    FillSaveSlotList(view, kSlotList, params_);
    view.LimitText(kCommentEdit, kCommentLimit);
    // Saving takes the comment from the edit itself, so the separate rewrite button is useful only
    // when loading.
    if (!params_.load) {
        view.Remove(kRewriteButton);
        view.SetText(host::kIdOk, kSaveCaption);
    }
    int width = 0, height = 0;
    // Painted before the selection is applied because SelectionChanged returns early when no row
    // is selected, and the preview would then have no picture yet.
    if (view.PreviewSize(kThumbnail, width, height)) ShowGrey(view, width, height);
    view.Select(kSlotList, params_.lastSaveSlot);
    SelectionChanged(view);
    view.SetFocus(kSlotList);
    commentFocused_ = false;
}

void SaveLoadDialogProc::OnSelectionChange(host::DialogView& view, int id) {
    if (id == kSlotList) SelectionChanged(view);
}

void SaveLoadDialogProc::SelectionChanged(host::DialogView& view) {
    const int slot = view.Selection(kSlotList);
    if (slot < 0) return;
    const int n = FileNumber(slot);
    const bool exists = SaveSlotExists(n) != 0;
    // When saving, the buttons are left alone: an empty slot is a valid target for OK, and Delete
    // checks for the file itself.
    if (params_.load) {
        for (int id : {host::kIdOk, kRewriteButton, kDeleteButton}) view.Enable(id, exists);
    }
    uint8_t header[kSaveSlotHeaderSize];
    // The header buffer is uninitialised until ReadSaveHeader succeeds, so the order of these
    // conditions keeps SlotComment from reading it too early.
    view.SetText(kCommentEdit, exists && ReadSaveHeader(n, header) ? SlotComment(header) : std::string());
    // 0 is free to stand for no file because the numbering starts at 1.
    ShowThumbnail(view, exists ? n : 0);
}

// The slot's thumbnail over the whole preview, or grey when it has none or
// one that does not check out.
void SaveLoadDialogProc::ShowThumbnail(host::DialogView& view, int n) {
    int width = 0, height = 0;
    if (!view.PreviewSize(kThumbnail, width, height)) return;
    struct Block {
        uint8_t bytes[kSaveThumbnailSize];
    };
    // The struct keeps the array's size in its type, which the reference parameter of
    // ReadSaveThumbnail requires, while the 65576 bytes still live on the heap.
    auto block = std::make_unique<Block>();
    const uint8_t* bytes = block->bytes;
    DibLayout layout;
    // ReadSaveThumbnail also returns 1 for a file without a thumbnail, with the buffer zeroed, so
    // the first word is tested separately. The last condition keeps Stretch inside the block: the
    // colour table and the rows together must fit its 65576 bytes.
    if (n == 0 || !ReadSaveThumbnail(n, block->bytes) || ReadLe32(bytes) == 0 ||
        ParseDibHeader(bytes, kSaveThumbnailSize, DibColors::Packed, layout) ||
        layout.tableEnd + layout.imageBytes > kSaveThumbnailSize)
        return ShowGrey(view, width, height);
    host::DialogPicture picture(width, height);
    // The rows lie bottom first: walk them from the top row up.
    const uint8_t* top = bytes + layout.tableEnd + static_cast<size_t>(layout.height - 1) * layout.stride;
    // For 105 rows of 560 bytes, top lies 104 * 560 = 58240 bytes past tableEnd. The negative
    // stride then steps back one row at a time, ending with the row at tableEnd.
    picture.Stretch(top, layout.width, layout.height, -static_cast<ptrdiff_t>(layout.stride));
    picture.Frame(kPreviewFrame);
    view.ShowPreview(kThumbnail, picture);
}

// The selection is handled by a direct call to SelectionChanged, so the other controls are brought
// into line with the newly read files.
void SaveLoadDialogProc::Refill(host::DialogView& view, int select) {
    view.ClearList(kSlotList);
    FillSaveSlotList(view, kSlotList, params_);
    view.Select(kSlotList, select);
    SelectionChanged(view);
}

void SaveLoadDialogProc::Load(host::DialogView& view) {
    const int slot = view.Selection(kSlotList);
    if (slot < 0 || !SaveSlotExists(FileNumber(slot))) return;
    std::string error;
    // The whole file is checked while the dialog is still open, so a damaged save gives a message
    // and the player can choose another slot.
    if (!CheckSaveFile(FileNumber(slot), &error)) return Failed("ロードできません", FileNumber(slot), error);
    view.Close(slot);
}

void SaveLoadDialogProc::Save(host::DialogView& view) {
    const int slot = view.Selection(kSlotList);
    if (slot < 0) return;
    const int n = FileNumber(slot);
    if (SaveSlotExists(n) && !Ask("%d番のデータに上書きしてもよろしいですか？", n, "上書き")) return;
    std::string comment = view.GetText(kCommentEdit);
    // Cuts at 30 bytes without splitting a two-byte character: 29 single bytes followed by one
    // such character make 31 bytes, and the cut falls at 29. The result fits the 36-byte field
    // with its terminator, so WriteSaveFile need not shorten it again.
    comment.resize(cp932::BoundaryAtOrBefore(comment, kCommentLimit));
    std::string error;
    // A save that failed leaves the old file and the dialog as they were.
    if (!SaveToSlot(n, comment.c_str(), &error)) return Failed("セーブできませんでした", n, error);
    view.Close(slot);
}

void SaveLoadDialogProc::Rewrite(host::DialogView& view) {
    const int slot = view.Selection(kSlotList);
    if (slot < 0) return;
    const int n = FileNumber(slot);
    std::string comment = view.GetText(kCommentEdit);
    comment.resize(cp932::BoundaryAtOrBefore(comment, kCommentLimit));
    std::string error;
    // There is no existence check before this; for an empty slot the file cannot be read, and the
    // player sees that as the reason.
    if (!RewriteSaveComment(n, comment.c_str(), &error)) return Failed("修正できませんでした", n, error);
    // The list rows contain the comment, so they are rebuilt, and the same slot is selected again.
    Refill(view, slot);
}

void SaveLoadDialogProc::Delete(host::DialogView& view) {
    const int slot = view.Selection(kSlotList);
    if (slot < 0) return;
    const int n = FileNumber(slot);
    if (!SaveSlotExists(n) || !Ask("%d番のデータを削除してもよろしいですか？", n, "削除")) return;
    std::string error;
    if (!DeleteSaveSlot(n, &error)) return Failed("削除できませんでした", n, error);
    // The list comes back without a selection.
    Refill(view, -1);
}

void SaveLoadDialogProc::OnCommand(host::DialogView& view, int id, host::CommandCode code) {
    switch (id) {
        case kSlotList:
            // A double click is a shortcut for loading only; when saving, the player has to
            // confirm with OK.
            if (params_.load && code == host::CommandCode::DoubleClicked) Load(view);
            return;
        case host::kIdOk:
            // Must come before the focus test: when saving, OK means save even while the comment
            // is being edited.
            if (!params_.load) return Save(view);
            // Enter in the comment field rewrites the comment.
            if (commentFocused_) {
                Rewrite(view);
                view.SetFocus(kSlotList);
                return;
            }
            return Load(view);
        case host::kIdCancel:
            view.Close(-1);
            return;
        case kRewriteButton:
            if (params_.load) Rewrite(view);
            return;
        case kDeleteButton:
            return Delete(view);
        default:
            return;
    }
}

void SaveLoadDialogProc::OnFocus(host::DialogView&, int id, bool gained) {
    // Tracked only when loading, the one mode in which OK has two meanings. Losing the focus
    // clears the flag, so OK loads again.
    if (id == kCommentEdit && params_.load) commentFocused_ = gained;
}

int ShowSaveLoadDialog(int load) {
    SaveLoadDialogParams params;
    params.load = load ? 1 : 0;
    params.lastSaveSlot = SystemData.LastSaveSlot;
    SaveLoadDialogProc proc(params);
    const int slot = host::RunDialog(kSaveLoadDialog, proc);
    // Remembered only after a completed save: Save closes the dialog with a slot only once the
    // file is written, and -1 means it was cancelled. Choosing a slot to load does not move the
    // mark.
    if (!params.load && slot != -1) SystemData.LastSaveSlot = slot;
    return slot;
}
