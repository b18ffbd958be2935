/*
 * Lets the user pick a display driver: the procedure fills the combo box and closes with the
 * selected index or -1, and ShowDriverDialog checks that result against the list.
 */
#include "main/DriverDialog.h"

#include "host/Dialog.h"

namespace {

constexpr int DriverDialogId = 102;
constexpr int DriverCombo = 1000;

// Dialog 102: the drivers' descriptions in the combo box, the first selected.
class DriverDialogProc : public host::DialogProcedure {
public:
    DriverDialogProc(const DisplayDriverRecord* records, int count) : records_(records), count_(count) {}
    void OnInit(host::DialogView& view) override {
        for (int i = 0; i < count_; ++i) view.AddItem(DriverCombo, records_[i].description);
        view.Select(DriverCombo, 0);
    }
    void OnCommand(host::DialogView& view, int id, host::CommandCode) override {
        if (id == host::kIdOk) view.Close(view.Selection(DriverCombo));
        if (id == host::kIdCancel) view.Close(-1);
    }

private:
    // Borrowed from the caller, whose array must stay in place until RunDialog returns.
    const DisplayDriverRecord* records_;
    int count_;
};

}  // namespace

int ShowDriverDialog(const DisplayDriverRecord* records, int count) {
    DriverDialogProc proc(records, count);
    int chosen = host::RunDialog(DriverDialogId, proc, host::DialogOwner::None);
    // With count 3, results 0 to 2 pass; 3 or a negative one becomes -1.
    return chosen >= 0 && chosen < count ? chosen : -1;
}
