#pragma once
#include <cstdint>

#include "host/Dialog.h"

// The save/load dialog (110): the 99 save slots with their dates and
// comments, the chosen slot's thumbnail and comment, and buttons to save or
// load, rewrite a comment and delete. Slots are the 0-based indexes of the
// list's lines; their files are numbered one higher.

constexpr int kSaveLoadDialog = 110;

struct SaveLoadDialogParams {
    int32_t load = 1;  // 1 load, 0 save
    int32_t slotCount = 99;
    int32_t lastSaveSlot = -1;  // marked with '>' and selected at the start
};

// The list's lines, one per slot: its number, then the date, time and comment
// of its file, or dashes when it has none; the last slot saved is marked.
void FillSaveSlotList(host::DialogView& view, int listId, const SaveLoadDialogParams& params);

// Closes with the chosen slot index, or -1. A save, a comment rewrite or a
// delete that fails is said in a box naming the slot and the reason, and the
// dialog stays open; a slot is loaded only when its file checks out.
class SaveLoadDialogProc : public host::DialogProcedure {
public:
    explicit SaveLoadDialogProc(const SaveLoadDialogParams& params) : params_(params) {}
    void OnInit(host::DialogView& view) override;
    void OnCommand(host::DialogView& view, int id, host::CommandCode code) override;
    void OnSelectionChange(host::DialogView& view, int id) override;
    void OnFocus(host::DialogView& view, int id, bool gained) override;

private:
    void SelectionChanged(host::DialogView& view);
    void ShowThumbnail(host::DialogView& view, int n);
    void Refill(host::DialogView& view, int select);
    void Load(host::DialogView& view);
    void Save(host::DialogView& view);
    void Rewrite(host::DialogView& view);
    void Delete(host::DialogView& view);

    SaveLoadDialogParams params_;
    bool commentFocused_ = false;
};

// Runs the dialog to save (load 0) or load (load 1); the chosen slot index,
// or -1. A save makes its slot the last one saved.
int ShowSaveLoadDialog(int load);
