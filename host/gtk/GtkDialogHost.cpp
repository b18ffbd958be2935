/*
 * Runs the host's modal dialogs on GTK 3 by building one window per run from a dialog description,
 * with each control placed at its pixel rectangle in a fixed container. The view carries calls
 * from the session and its procedure to the widgets, while GTK signals travel the other way as
 * notifications queued on the session. Run drains that queue between GTK main loop iterations, so
 * a signal handler does not call the procedure itself. Control texts and list items are held in
 * CP932, and the widgets take UTF-8. A flag shared by the setters and handlers keeps programmatic
 * changes from being reported as the user's, and an open-view list serves state inspection.
 */
#include "host/gtk/GtkDialogHost.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/DialogSession.h"
#include "host/DialogUnits.h"
#include "host/TextConvert.h"
#include "host/gtk/GtkWindows.h"

namespace host::gtk {
namespace {

// The dialog font, and the fixed-pitch face of the list boxes, whose lines
// are laid out in columns ("ＭＳ ゴシック" at a cell height of 16 pixels); the
// controls lose the theme's padding so that they fit their rectangles.
constexpr const char8_t* kDialogCss =
    u8".orvella-dialog, .orvella-dialog * { font-family: \"ＭＳ Ｐゴシック\", \"IPAPGothic\", sans-serif;"
    u8" font-size: 12px; }\n"
    u8".orvella-dialog button { padding: 0 4px; min-height: 0; min-width: 0; }\n"
    u8".orvella-dialog entry { padding: 0 3px; min-height: 0; }\n"
    u8".orvella-dialog spinbutton, .orvella-dialog spinbutton entry { min-height: 0; }\n"
    u8".orvella-dialog spinbutton button { padding: 0 1px; min-height: 0; min-width: 0; }\n"
    u8".orvella-dialog combobox button { padding: 0 4px; min-height: 0; }\n"
    u8".orvella-dialog scale { padding: 0; min-height: 0; min-width: 0; }\n"
    u8".orvella-dialog scale slider { min-width: 12px; min-height: 12px; }\n"
    u8".orvella-dialog check, .orvella-dialog radio { min-width: 12px; min-height: 12px; }\n"
    u8".orvella-dialog frame > border { padding: 0; }\n"
    u8".orvella-dialog treeview.orvella-list { font-family: \"ＭＳ ゴシック\", \"IPAGothic\", monospace;"
    u8" font-size: 16px; }\n";

// Key under which a widget carries the pointer to its Control. IdOfWidget looks it up to turn a
// focused widget back into a control id.
constexpr const char* kControlKey = "orvella-control";
// Colour with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; drawing ignores the top
// byte.
constexpr uint32_t kPreviewBorder = 0xFF000000u;

class GtkDialogView;
// Views that have been shown and not yet destroyed, in the order shown. A dialog run from within
// another goes to the back, which is the one InspectOpenDialog reads.
std::vector<GtkDialogView*> openViews;

// Run-time state of one described control. Signal handlers and widget data hold its address, so
// the vector of these must not grow, shrink or be reordered once the view has built its widgets.
// An up-down bound to an edit has a null widget here and is reached through the edit's.
struct Control {
    GtkDialogView* view = nullptr;
    const DialogControl* d = nullptr;
    int index = 0;
    GtkWidget* widget = nullptr;  // what sits in the dialog
    GtkWidget* focus = nullptr;   // what takes the focus (the tree of a list, the spin button of an up-down)
    GtkListStore* store = nullptr;
    GtkWidget* none = nullptr;  // the hidden member of a radio group, checked when no other is
    std::string text;           // CP932, as set (labels, buttons, group boxes)
    std::vector<std::string> items;
    int limit = kDefaultEntryLimit;
    int min = 0, max = 100, page = 20;
    cairo_surface_t* preview = nullptr;
    bool removed = false;
};

std::string ToUtf8(const std::string& cp932) {
    return Utf8FromCp932(cp932);
}

// The text becomes UTF-8 before the mnemonic is worked out, because the second byte of a CP932
// character can equal an ASCII character such as the underscore, which GTK takes as its mnemonic
// mark.
void SetMnemonicLabel(GtkLabel* label, const std::string& cp932) {
    gtk_label_set_text_with_mnemonic(label, MnemonicCaption(ToUtf8(cp932)).c_str());
}

// The GTK side of one dialog. It owns the window and the per-control records, but borrows the
// description, the owner window and the session. Its setters look a control up by id and quietly
// do nothing when the id is unknown, removed or of an unsuitable kind.
class GtkDialogView : public DialogView {
public:
    // Builds the whole widget tree but leaves the window hidden, so the procedure can fill in the
    // controls first. No session is attached yet, so signals raised during the build reach nobody.
    GtkDialogView(const DialogDescription& d, DialogBaseUnits units, GtkWindow* owner)
        : description_(d), units_(units), owner_(owner), controls_(d.controls.size()) {
        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_style_context_add_class(gtk_widget_get_style_context(window_), "orvella-dialog");
        gtk_window_set_title(GTK_WINDOW(window_), d.caption.c_str());
        // A window that cannot be resized takes its size from its content, here the size request
        // put on the fixed container below.
        gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
        gtk_window_set_modal(GTK_WINDOW(window_), TRUE);
        gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DIALOG);
        gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), TRUE);
        gtk_window_set_keep_above(GTK_WINDOW(window_), TRUE);
        gtk_window_set_deletable(GTK_WINDOW(window_), d.systemMenu);
        if (owner_) gtk_window_set_transient_for(GTK_WINDOW(window_), owner_);
        fixed_ = gtk_fixed_new();
        DialogSizeToPixels(d, units_, width_, height_);
        gtk_widget_set_size_request(fixed_, width_, height_);
        gtk_container_add(GTK_CONTAINER(window_), fixed_);
        g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
        g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);
        g_signal_connect(window_, "set-focus", G_CALLBACK(OnSetFocus), this);
        WatchFocus(window_);
        Updating guard(this);
        // Index order matters: the first radio button of a group makes the hidden member that the
        // later ones join, and a bound up-down connects to the spin button already made for its
        // edit.
        for (size_t i = 0; i < controls_.size(); ++i) Build(i);
        // Shows the container and its children but not the window, which stays hidden until Show.
        gtk_widget_show_all(fixed_);
    }

    // The session pointer goes first because destroying the window can still raise signals such as
    // a focus change, and the handlers drop those when there is no session. The references held in
    // the control records are released after the widgets that use them are gone.
    ~GtkDialogView() override {
        session_ = nullptr;
        // Takes the view out wherever it stands in the list, and does nothing for a dialog that
        // closed before it was shown.
        openViews.erase(std::remove(openViews.begin(), openViews.end(), this), openViews.end());
        gtk_widget_destroy(window_);
        for (auto& c : controls_) {
            if (c.none) g_object_unref(c.none);
            if (c.store) g_object_unref(c.store);
            if (c.preview) cairo_surface_destroy(c.preview);
        }
    }
    GtkDialogView(const GtkDialogView&) = delete;
    GtkDialogView& operator=(const GtkDialogView&) = delete;

    // Must be called before the session starts; until then key, focus and command signals are
    // discarded.
    void Attach(DialogSession* session) { session_ = session; }
    GtkWindow* Window() const { return GTK_WINDOW(window_); }

    // Centred over the owner (or the primary monitor), then shown.
    void Show() {
        GdkRectangle area{0, 0, 0, 0};
        if (owner_) {
            gtk_window_get_position(owner_, &area.x, &area.y);
            gtk_window_get_size(owner_, &area.width, &area.height);
        } else {
            GdkDisplay* display = gdk_display_get_default();
            GdkMonitor* m = display ? gdk_display_get_primary_monitor(display) : nullptr;
            // GDK may report no primary monitor, in which case the first one serves.
            if (!m && display && gdk_display_get_n_monitors(display) > 0) m = gdk_display_get_monitor(display, 0);
            if (m) gdk_monitor_get_geometry(m, &area);
        }
        // For an owner of 640 by 480 at (100, 50) and a dialog of 300 by 200, x is 100 + 340 / 2 =
        // 270 and y is 50 + 280 / 2 = 190. The size comes from the description, since the window
        // has not been laid out yet.
        gtk_window_move(GTK_WINDOW(window_), area.x + (area.width - width_) / 2, area.y + (area.height - height_) / 2);
        openViews.push_back(this);
        gtk_window_present(GTK_WINDOW(window_));
    }

    // Fills a snapshot from the live widgets rather than from the stored records, so it shows what
    // GTK really holds. Texts come out in UTF-8, unlike GetText, and captions carry GTK's mnemonic
    // marks.
    void Inspect(GtkDialogState& out) {
        out = GtkDialogState();
        out.title = gtk_window_get_title(GTK_WINDOW(window_));
        gtk_window_get_position(GTK_WINDOW(window_), &out.x, &out.y);
        gtk_window_get_size(GTK_WINDOW(window_), &out.width, &out.height);
        out.modal = gtk_window_get_modal(GTK_WINDOW(window_));
        out.transientForOwner = owner_ && gtk_window_get_transient_for(GTK_WINDOW(window_)) == owner_;
        if (owner_) {
            gtk_window_get_position(owner_, &out.ownerX, &out.ownerY);
            gtk_window_get_size(owner_, &out.ownerWidth, &out.ownerHeight);
        }
        GtkWidget* focused = gtk_window_get_focus(GTK_WINDOW(window_));
        for (auto& c : controls_) {
            // A bound up-down has no widget of its own, so it gets no entry; its edit's entry
            // covers both.
            if (c.removed || !c.widget) continue;
            GtkControlState s;
            s.id = c.d->id;
            s.kind = c.d->kind;
            s.text = WidgetText(c);
            GtkAllocation a;
            gtk_widget_get_allocation(c.widget, &a);
            s.x = a.x;
            s.y = a.y;
            s.width = a.width;
            s.height = a.height;
            s.visible = gtk_widget_get_visible(c.widget);
            s.sensitive = gtk_widget_get_sensitive(c.widget);
            // The focus can sit on an inner widget of a compound control, such as the button
            // inside a combo box, so descendants count as well.
            s.focused = focused && c.focus && (focused == c.focus || gtk_widget_is_ancestor(focused, c.focus));
            out.controls.push_back(std::move(s));
        }
    }

    void SetCaption(const std::string& text) override {
        gtk_window_set_title(GTK_WINDOW(window_), ToUtf8(text).c_str());
    }

    // The text is stored only for the kinds handled here; for the others the call returns before
    // the assignment and GetText keeps its earlier answer. A text set on an edit is not cut to the
    // limit, because OnInsertText stands aside while the guard is up.
    void SetText(int id, const std::string& text) override {
        Control* c = Live(id);
        if (!c) return;
        Updating guard(this);
        switch (c->d->kind) {
            case ControlKind::Label:
                SetMnemonicLabel(GTK_LABEL(c->widget), text);
                break;
            case ControlKind::Group:
                // The frame's label widget is the GtkLabel that Build put there, which is what
                // makes the cast valid.
                SetMnemonicLabel(GTK_LABEL(gtk_frame_get_label_widget(GTK_FRAME(c->widget))), text);
                break;
            case ControlKind::Button:
            case ControlKind::Check:
            case ControlKind::Radio:
                gtk_button_set_label(GTK_BUTTON(c->widget), MnemonicCaption(ToUtf8(text)).c_str());
                break;
            case ControlKind::Edit:
                gtk_entry_set_text(GTK_ENTRY(c->widget), ToUtf8(text).c_str());
                break;
            default:
                return;
        }
        c->text = text;
    }

    // An edit is read from the widget, since the user may have typed in it, and a combo box gives
    // its selected item. The other kinds return the CP932 text as it was set, without GTK's
    // mnemonic marks.
    std::string GetText(int id) override {
        Control* c = Live(id);
        if (!c) return std::string();
        if (c->d->kind == ControlKind::Edit) return Cp932FromUtf8(gtk_entry_get_text(GTK_ENTRY(c->widget)));
        if (c->d->kind == ControlKind::Combo) return ItemText(id, Selection(id));
        return c->text;
    }

    // For an up-down bound to an edit this acts on the shared spin button, so the edit is enabled
    // or disabled with it.
    void Enable(int id, bool enabled) override {
        if (Control* c = Live(id)) gtk_widget_set_sensitive(Widget(*c), enabled);
    }
    bool IsEnabled(int id) override {
        Control* c = Live(id);
        return c && gtk_widget_get_sensitive(Widget(*c));
    }
    // The record stays in place with its flag set, so that indices and the addresses held
    // elsewhere remain valid. Removing a bound up-down leaves the edit's spin button as it is;
    // removing the edit also leaves its up-down without a widget.
    void Remove(int id) override {
        Control* c = Live(id);
        if (!c) return;
        c->removed = true;
        if (c->widget) gtk_widget_destroy(c->widget);
        c->widget = c->focus = nullptr;
    }

    // Checking a radio button makes GTK uncheck the rest of its group. GTK emits "clicked" for
    // changes made in code too, hence the guard.
    void Check(int id, bool checked) override {
        Control* c = Live(id);
        if (!c || (c->d->kind != ControlKind::Check && c->d->kind != ControlKind::Radio)) return;
        Updating guard(this);
        if (checked || c->d->kind == ControlKind::Check) {
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c->widget), checked);
        } else if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c->widget))) {
            // A GTK radio group always has one member checked: the hidden one stands for none.
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(GroupNone(*c)), TRUE);
        }
    }
    bool IsChecked(int id) override {
        Control* c = Live(id);
        return c && (c->d->kind == ControlKind::Check || c->d->kind == ControlKind::Radio) &&
               gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c->widget));
    }

    void ClearList(int id) override {
        Control* c = ListControl(id);
        if (!c) return;
        Updating guard(this);
        c->items.clear();
        if (c->store)
            gtk_list_store_clear(c->store);
        else
            gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(c->widget));
    }
    // Inserts the text at the same index in the stored items and in the widget, and returns that
    // index. The two must stay in step, because Selection gives a widget row that ItemText looks
    // up in the stored items. A control that is not a list or combo box gives -1.
    int AddItem(int id, const std::string& text) override {
        Control* c = ListControl(id);
        if (!c) return -1;
        Updating guard(this);
        size_t at = c->d->sorted ? SortedInsertIndex(c->items, text) : c->items.size();
        c->items.insert(c->items.begin() + static_cast<ptrdiff_t>(at), text);
        std::string utf8 = ToUtf8(text);
        if (c->store) {
            GtkTreeIter iter;
            gtk_list_store_insert_with_values(c->store, &iter, static_cast<int>(at), 0, utf8.c_str(), -1);
        } else {
            gtk_combo_box_text_insert_text(GTK_COMBO_BOX_TEXT(c->widget), static_cast<int>(at), utf8.c_str());
        }
        return static_cast<int>(at);
    }
    int ItemCount(int id) override {
        Control* c = Live(id);
        return c ? static_cast<int>(c->items.size()) : 0;
    }
    // Answers from the stored items, so the CP932 text comes back exactly as it was added; an
    // index out of range gives an empty string.
    std::string ItemText(int id, int index) override {
        Control* c = Live(id);
        if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return std::string();
        return c->items[static_cast<size_t>(index)];
    }
    // Any index outside the items, such as 5 in a list of 5, becomes -1 and clears the selection.
    void Select(int id, int index) override {
        Control* c = ListControl(id);
        if (!c) return;
        Updating guard(this);
        if (index < 0 || index >= static_cast<int>(c->items.size())) index = -1;
        if (!c->store) {
            gtk_combo_box_set_active(GTK_COMBO_BOX(c->widget), index);
            return;
        }
        GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(c->focus));
        gtk_tree_selection_unselect_all(sel);
        if (index < 0) return;
        GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
        gtk_tree_selection_select_path(sel, path);
        // The cursor moves along with the selection so that the tree's own keyboard movement
        // continues from this row.
        gtk_tree_view_set_cursor(GTK_TREE_VIEW(c->focus), path, nullptr, FALSE);
        gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(c->focus), path, nullptr, FALSE, 0, 0);
        gtk_tree_path_free(path);
    }
    // Returns the zero-based row, or -1 when nothing is selected or the control has no list.
    int Selection(int id) override {
        Control* c = Live(id);
        if (!c || (c->d->kind != ControlKind::List && c->d->kind != ControlKind::Combo)) return -1;
        if (!c->store) return gtk_combo_box_get_active(GTK_COMBO_BOX(c->widget));
        GtkTreeModel* model = nullptr;
        GtkTreeIter iter;
        if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(c->focus)), &model, &iter))
            return -1;
        GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
        // The model is flat, so the path has a single index, which is the row. It belongs to the
        // path and has to be copied before the path is freed.
        int index = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
        return index;
    }

    // The bounds may come reversed. They are stored as given, while GTK gets them in ascending
    // order: after a call with 100 and 0 the widget runs from 0 to 100 and GetRange still answers
    // 100 and 0.
    void SetRange(int id, int min, int max) override {
        Control* c = RangeControl(id);
        if (!c) return;
        Updating guard(this);
        c->min = min;
        c->max = max;
        GtkWidget* w = Widget(*c);
        if (GTK_IS_SPIN_BUTTON(w))
            gtk_spin_button_set_range(GTK_SPIN_BUTTON(w), std::min(min, max), std::max(min, max));
        else
            gtk_range_set_range(GTK_RANGE(w), std::min(min, max), std::max(min, max));
    }
    void GetRange(int id, int& min, int& max) override {
        Control* c = Live(id);
        min = c ? c->min : 0;
        max = c ? c->max : 0;
    }
    // The size is remembered for both range kinds, but only a trackbar passes it on to GTK, as its
    // page step.
    void SetPageSize(int id, int page) override {
        Control* c = RangeControl(id);
        if (!c) return;
        c->page = page;
        if (c->d->kind == ControlKind::Trackbar) gtk_range_set_increments(GTK_RANGE(c->widget), 1, page);
    }
    int PageSize(int id) override {
        Control* c = Live(id);
        return c ? c->page : 0;
    }
    void SetPosition(int id, int position) override {
        Control* c = RangeControl(id);
        if (!c) return;
        Updating guard(this);
        // Clamped to the range in force now, so a range has to be set before a position that
        // depends on it: with 0 to 100, a position of 130 becomes 100.
        position = std::clamp(position, std::min(c->min, c->max), std::max(c->min, c->max));
        GtkWidget* w = Widget(*c);
        if (GTK_IS_SPIN_BUTTON(w))
            gtk_spin_button_set_value(GTK_SPIN_BUTTON(w), position);
        else
            gtk_range_set_value(GTK_RANGE(w), position);
    }
    // A trackbar's value is rounded to the nearest whole number. A spin button's text is tried
    // first, because GTK may not have taken a typed number over into its value yet; the number
    // read that way is not clamped here.
    int Position(int id) override {
        Control* c = RangeControl(id);
        if (!c) return 0;
        GtkWidget* w = Widget(*c);
        if (!GTK_IS_SPIN_BUTTON(w)) return static_cast<int>(std::lround(gtk_range_get_value(GTK_RANGE(w))));
        // As typed into the edit, when it reads as a number.
        int number;
        if (ReadDialogNumber(gtk_entry_get_text(GTK_ENTRY(w)), number)) return number;
        return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(w));
    }

    // Zero or a negative count brings back the default limit. Text already in the edit is left
    // alone, as the limit is applied on insertion.
    void LimitText(int id, int bytes) override {
        Control* c = Live(id);
        if (c && c->d->kind == ControlKind::Edit) c->limit = bytes > 0 ? bytes : kDefaultEntryLimit;
    }

    void SetFocus(int id) override {
        Control* c = Live(id);
        if (c && c->focus) gtk_widget_grab_focus(c->focus);
    }
    int Focus() override { return focusId_; }

    // Gives the size of the frame's rectangle in the description, so it works before the window
    // has been laid out.
    bool PreviewSize(int id, int& width, int& height) override {
        Control* c = Live(id);
        if (!c || c->d->kind != ControlKind::Frame) return false;
        HostRect r = DialogRectToPixels(c->d->rect, units_);
        width = r.right - r.left;
        height = r.bottom - r.top;
        return true;
    }
    // Copies the pixels into a surface of the view's own, replacing the previous one, so the
    // picture is not needed after the call. An empty picture leaves the current preview standing.
    void ShowPreview(int id, const DialogPicture& picture) override {
        Control* c = Live(id);
        if (!c || c->d->kind != ControlKind::Frame || picture.Empty()) return;
        if (c->preview) cairo_surface_destroy(c->preview);
        // This format uses four bytes per pixel, which is why a row copy below is the width times
        // four. Rows are placed by the surface's own stride, which cairo chooses.
        c->preview = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.Width(), picture.Height());
        // Cairo requires a flush before its pixels are written directly, and the dirty mark
        // afterwards so that it does not draw from stale data.
        cairo_surface_flush(c->preview);
        unsigned char* data = cairo_image_surface_get_data(c->preview);
        int stride = cairo_image_surface_get_stride(c->preview);
        for (int y = 0; y < picture.Height(); ++y)
            std::memcpy(data + static_cast<ptrdiff_t>(y) * stride, picture.Row(y),
                        static_cast<size_t>(picture.Width()) * 4);
        cairo_surface_mark_dirty(c->preview);
        gtk_widget_queue_draw(c->widget);
    }

    void Close(int result) override {
        if (session_) session_->Close(result);
    }

private:
    // Programmatic changes raise the same signals as the user's; these are
    // not the user's and are not reported.
    struct Updating {
        // Keeps the earlier value and restores it on the way out, so an inner guard that ends does
        // not lift an outer one.
        explicit Updating(GtkDialogView* v) : v_(v), was_(v->updating_) { v->updating_ = true; }
        ~Updating() { v_->updating_ = was_; }
        GtkDialogView* v_;
        bool was_;
    };

    // Creates the widget for one control, tags it with its record and puts it in the container.
    // The description's text is UTF-8, so it goes to GTK directly and is converted only for the
    // stored copy.
    void Build(size_t i) {
        Control& c = controls_[i];
        c.view = this;
        c.d = &description_.controls[i];
        c.index = static_cast<int>(i);
        c.text = Cp932FromUtf8(c.d->text);
        HostRect r = DialogRectToPixels(c.d->rect, units_);
        int w = r.right - r.left, h = r.bottom - r.top;
        std::string label = MnemonicCaption(c.d->text);
        switch (c.d->kind) {
            case ControlKind::Label:
                c.widget = gtk_label_new_with_mnemonic(label.c_str());
                gtk_label_set_xalign(GTK_LABEL(c.widget), 0);
                gtk_label_set_yalign(GTK_LABEL(c.widget), 0);
                gtk_label_set_line_wrap(GTK_LABEL(c.widget), TRUE);
                gtk_label_set_line_wrap_mode(GTK_LABEL(c.widget), PANGO_WRAP_WORD_CHAR);
                break;
            case ControlKind::Group:
                c.widget = gtk_frame_new(nullptr);
                gtk_frame_set_label_widget(GTK_FRAME(c.widget), gtk_label_new_with_mnemonic(label.c_str()));
                break;
            case ControlKind::Button:
                c.widget = c.focus = gtk_button_new_with_mnemonic(label.c_str());
                g_signal_connect(c.widget, "clicked", G_CALLBACK(OnClicked), &c);
                // The default button needs this before it can grab the default, which happens at
                // the end of this method once it is inside the window.
                if (c.d->isDefault) gtk_widget_set_can_default(c.widget, TRUE);
                break;
            case ControlKind::Check:
                c.widget = c.focus = gtk_check_button_new_with_mnemonic(label.c_str());
                // Connected to run after, so the check state is already the new one when the
                // handler looks at it.
                g_signal_connect_after(c.widget, "clicked", G_CALLBACK(OnClicked), &c);
                break;
            case ControlKind::Radio: {
                int first, last;
                // The group's first index is where the hidden member is kept. Making it with the
                // lead and joining the others through it puts them all in one GTK group.
                description_.RadioGroup(c.index, first, last);
                Control& lead = controls_[static_cast<size_t>(first)];
                if (first == c.index) {
                    lead.none = gtk_radio_button_new(nullptr);
                    // The hidden button is put in no container, so the view takes over its
                    // floating reference and releases it in the destructor. A new lone radio
                    // button starts checked, so the visible ones start unchecked.
                    g_object_ref_sink(lead.none);
                }
                c.widget = c.focus =
                    gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(lead.none), label.c_str());
                g_signal_connect_after(c.widget, "clicked", G_CALLBACK(OnClicked), &c);
                break;
            }
            case ControlKind::Edit:
                if (description_.UpDownOf(c.index) >= 0) {
                    // The edit and the arrows bound to it are one spin button.
                    c.widget = gtk_spin_button_new_with_range(0, 100, 1);
                    // Lets the spin button hold text that is not a number, such as the
                    // description's initial text; typing is filtered by OnInsertText where digits
                    // are required.
                    gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(c.widget), FALSE);
                    gtk_spin_button_set_update_policy(GTK_SPIN_BUTTON(c.widget), GTK_UPDATE_IF_VALID);
                    gtk_entry_set_text(GTK_ENTRY(c.widget), "");
                    const DialogControl& arrows = description_.controls[static_cast<size_t>(c.index + 1)];
                    HostRect ar = DialogRectToPixels(arrows.rect, units_);
                    // Widens the edit to take in the arrows: with the edit from 10 to 50 and the
                    // arrows ending at 62, the width is 62 - 10 = 52. Arrows lying inside the edit
                    // leave its width as it was.
                    w = std::max(r.right, ar.right) - r.left;
                } else {
                    c.widget = gtk_entry_new();
                }
                c.focus = c.widget;
                // A small natural width in characters lets the size request below decide, instead
                // of the entry's wider default.
                gtk_entry_set_width_chars(GTK_ENTRY(c.widget), 1);
                gtk_entry_set_text(GTK_ENTRY(c.widget), c.d->text.c_str());
                // Connected after the initial text is in place, so that text is not filtered.
                g_signal_connect(c.widget, "insert-text", G_CALLBACK(OnInsertText), &c);
                break;
            case ControlKind::List: {
                c.store = gtk_list_store_new(1, G_TYPE_STRING);
                c.focus = gtk_tree_view_new_with_model(GTK_TREE_MODEL(c.store));
                // This class selects the fixed-pitch face in the style sheet, which the list's
                // columns rely on.
                gtk_style_context_add_class(gtk_widget_get_style_context(c.focus), "orvella-list");
                gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(c.focus), FALSE);
                gtk_tree_view_set_enable_search(GTK_TREE_VIEW(c.focus), FALSE);
                GtkCellRenderer* cell = gtk_cell_renderer_text_new();
                gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(c.focus), -1, "", cell, "text", 0, nullptr);
                GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(c.focus));
                gtk_tree_selection_set_mode(sel, GTK_SELECTION_SINGLE);
                g_signal_connect(sel, "changed", G_CALLBACK(OnSelectionChanged), &c);
                g_signal_connect(c.focus, "button-press-event", G_CALLBACK(OnListButton), &c);
                c.widget = gtk_scrolled_window_new(nullptr, nullptr);
                gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(c.widget), GTK_SHADOW_IN);
                gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(c.widget), GTK_POLICY_AUTOMATIC,
                                               c.d->keepScroll ? GTK_POLICY_ALWAYS : GTK_POLICY_AUTOMATIC);
                // An overlay bar fades out and lies over the rows; turning that off keeps the bar
                // visible in its own space.
                if (c.d->keepScroll) gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(c.widget), FALSE);
                gtk_container_add(GTK_CONTAINER(c.widget), c.focus);
                // The tree is tagged as well as the scrolled window around it, so the lookup
                // succeeds at the widget that takes the focus.
                g_object_set_data(G_OBJECT(c.focus), kControlKey, &c);
                break;
            }
            case ControlKind::Combo:
                c.widget = c.focus = gtk_combo_box_text_new();
                g_signal_connect(c.widget, "changed", G_CALLBACK(OnComboChanged), &c);
                // The rectangle's height holds the open list; the closed box keeps its own.
                h = -1;
                break;
            case ControlKind::Trackbar:
                c.widget = c.focus = gtk_scale_new_with_range(
                    c.d->vertical ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
                gtk_scale_set_draw_value(GTK_SCALE(c.widget), FALSE);
                // Keeps the values of a drag at whole numbers.
                gtk_range_set_round_digits(GTK_RANGE(c.widget), 0);
                gtk_range_set_increments(GTK_RANGE(c.widget), 1, c.page);
                g_signal_connect(c.widget, "change-value", G_CALLBACK(OnChangeValue), &c);
                break;
            case ControlKind::UpDown:
                // The edit must have been built by now, since its widget is the one the signal is
                // connected to. The record passed is the up-down's, so changes are reported under
                // the up-down's id.
                if (description_.BuddyOf(c.index) >= 0) {
                    // Its widget is the spin button of its edit.
                    g_signal_connect(Widget(c), "value-changed", G_CALLBACK(OnSpinChanged), &c);
                    // Leaving early skips the tagging and placing below: the spin button is
                    // already in the container and keeps the edit's tag, so focus on it is
                    // reported as the edit's.
                    return;
                }
                c.widget = gtk_spin_button_new_with_range(0, 100, 1);
                g_signal_connect(c.widget, "value-changed", G_CALLBACK(OnSpinChanged), &c);
                break;
            case ControlKind::Frame:
                c.widget = gtk_drawing_area_new();
                g_signal_connect(c.widget, "draw", G_CALLBACK(OnDrawPreview), &c);
                break;
        }
        g_object_set_data(G_OBJECT(c.widget), kControlKey, &c);
        gtk_widget_set_size_request(c.widget, w, h);
        gtk_fixed_put(GTK_FIXED(fixed_), c.widget, r.left, r.top);
        // Grabbing the default works only for a widget inside a toplevel window, so it comes after
        // the placing.
        if (c.d->kind == ControlKind::Button && c.d->isDefault) gtk_widget_grab_default(c.widget);
    }

    // Finds the first control with this id that has not been removed. The no-id value is refused
    // outright, so controls without an id cannot be reached by it.
    Control* Live(int id) {
        if (id == kNoControlId) return nullptr;
        for (auto& c : controls_) {
            if (c.d->id == id && !c.removed) return &c;
        }
        return nullptr;
    }
    Control* ListControl(int id) {
        Control* c = Live(id);
        return c && (c->d->kind == ControlKind::List || c->d->kind == ControlKind::Combo) ? c : nullptr;
    }
    // Also checks for a widget, so a bound up-down whose edit was removed gives null and callers
    // need no check of their own.
    Control* RangeControl(int id) {
        Control* c = Live(id);
        return c && (c->d->kind == ControlKind::Trackbar || c->d->kind == ControlKind::UpDown) && Widget(*c) ? c
                                                                                                             : nullptr;
    }
    // The widget that stands for a control: an up-down control bound to an
    // edit stands for itself in the edit's spin button.
    GtkWidget* Widget(Control& c) {
        if (c.d->kind != ControlKind::UpDown || c.widget) return c.widget;
        int buddy = description_.BuddyOf(c.index);
        return buddy >= 0 ? controls_[static_cast<size_t>(buddy)].widget : nullptr;
    }
    // The hidden member lives in the record of the group's first button and outlasts that button's
    // removal, as Remove clears just the visible widget.
    GtkWidget* GroupNone(Control& c) {
        int first, last;
        description_.RadioGroup(c.index, first, last);
        return controls_[static_cast<size_t>(first)].none;
    }

    std::string WidgetText(Control& c) {
        switch (c.d->kind) {
            case ControlKind::Label:
                return gtk_label_get_label(GTK_LABEL(c.widget));
            case ControlKind::Group:
                return gtk_label_get_label(GTK_LABEL(gtk_frame_get_label_widget(GTK_FRAME(c.widget))));
            case ControlKind::Button:
            case ControlKind::Check:
            case ControlKind::Radio:
                return gtk_button_get_label(GTK_BUTTON(c.widget));
            case ControlKind::Edit:
                return gtk_entry_get_text(GTK_ENTRY(c.widget));
            case ControlKind::Combo: {
                gchar* t = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(c.widget));
                std::string s = t ? t : "";
                g_free(t);
                return s;
            }
            case ControlKind::Trackbar:
                return std::to_string(static_cast<int>(std::lround(gtk_range_get_value(GTK_RANGE(c.widget)))));
            default:
                return std::string();
        }
    }

    // Walks up from the given widget to the nearest tagged one, because GTK may focus a part
    // inside a control. Reaching the container, or starting from null, gives the no-id value.
    int IdOfWidget(GtkWidget* w) {
        for (; w && w != fixed_; w = gtk_widget_get_parent(w)) {
            auto* c = static_cast<Control*>(g_object_get_data(G_OBJECT(w), kControlKey));
            if (c) return c->d->id;
        }
        return kNoControlId;
    }

    // The gate for notifications about control changes: they are dropped while the view itself is
    // changing a widget. Keys and focus changes go to the session directly and are not held back
    // by the flag.
    void Post(const DialogNotification& n) {
        if (session_ && !updating_) session_->Post(n);
    }
    void PostCommand(int id, CommandCode code) {
        DialogNotification n;
        n.kind = DialogNotification::Command;
        n.id = id;
        n.command = code;
        Post(n);
    }

    // Signal handlers: they queue, and change nothing but the widget itself.
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
        static_cast<GtkDialogView*>(self)->PostCommand(kIdCancel, CommandCode::Clicked);
        return TRUE;
    }
    // Runs ahead of GTK's own key handling; TRUE consumes the key and FALSE lets the focused
    // widget have it. Combinations with Control or Alt go to GTK, which keeps shortcuts and
    // mnemonics working. Otherwise the session decides for the focused control whether it wants
    // the key.
    static gboolean OnKey(GtkWidget*, GdkEventKey* e, gpointer self) {
        auto* v = static_cast<GtkDialogView*>(self);
        if (!v->session_ || (e->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) return FALSE;
        DialogKey key;
        switch (e->keyval) {
            case GDK_KEY_Tab:
            case GDK_KEY_KP_Tab:
            case GDK_KEY_ISO_Left_Tab:
                // The description's order, not the places on the screen, as the system's dialogs go.
                key = e->keyval == GDK_KEY_ISO_Left_Tab || (e->state & GDK_SHIFT_MASK) ? DialogKey::BackTab
                                                                                       : DialogKey::Tab;
                break;
            case GDK_KEY_Return:
            case GDK_KEY_KP_Enter:
                key = DialogKey::Return;
                break;
            case GDK_KEY_Escape:
                key = DialogKey::Escape;
                break;
            case GDK_KEY_Up:
            case GDK_KEY_KP_Up:
                key = DialogKey::Up;
                break;
            case GDK_KEY_Down:
            case GDK_KEY_KP_Down:
                key = DialogKey::Down;
                break;
            case GDK_KEY_Left:
            case GDK_KEY_KP_Left:
                key = DialogKey::Left;
                break;
            case GDK_KEY_Right:
            case GDK_KEY_KP_Right:
                key = DialogKey::Right;
                break;
            case GDK_KEY_Home:
            case GDK_KEY_KP_Home:
                key = DialogKey::Home;
                break;
            case GDK_KEY_End:
            case GDK_KEY_KP_End:
                key = DialogKey::End;
                break;
            case GDK_KEY_Page_Up:
            case GDK_KEY_KP_Page_Up:
                key = DialogKey::PageUp;
                break;
            case GDK_KEY_Page_Down:
            case GDK_KEY_KP_Page_Down:
                key = DialogKey::PageDown;
                break;
            default:
                return FALSE;
        }
        if (!v->session_->TakesKey(v->focusId_, key)) return FALSE;
        v->session_->PostKey(v->focusId_, key);
        return TRUE;
    }
    // The signal arrives with the widget about to be focused, so the old id is still in the field
    // when the pair is reported. The field is updated afterwards, as swapping the two steps would
    // report the new id twice.
    static void OnSetFocus(GtkWindow*, GtkWidget* widget, gpointer self) {
        auto* v = static_cast<GtkDialogView*>(self);
        if (!v->session_) return;
        int id = v->IdOfWidget(widget);
        v->session_->PostFocusChange(v->focusId_, id);
        v->focusId_ = id;
    }
    static void OnClicked(GtkButton* b, gpointer data) {
        auto* c = static_cast<Control*>(data);
        // Leaving a radio button clicks it too; only the one that got checked was clicked.
        if (c->d->kind == ControlKind::Radio && !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b))) return;
        c->view->PostCommand(c->d->id, CommandCode::Clicked);
    }
    // Reports a double click of the main button only. Returning FALSE lets the tree handle the
    // press as usual, including selecting the row.
    static gboolean OnListButton(GtkWidget*, GdkEventButton* e, gpointer data) {
        auto* c = static_cast<Control*>(data);
        if (e->type == GDK_2BUTTON_PRESS && e->button == 1) c->view->PostCommand(c->d->id, CommandCode::DoubleClicked);
        return FALSE;
    }
    // The notification carries no index; whoever handles it asks Selection for the row.
    static void OnSelectionChanged(GtkTreeSelection*, gpointer data) {
        auto* c = static_cast<Control*>(data);
        DialogNotification n;
        n.kind = DialogNotification::Selection;
        n.id = c->d->id;
        c->view->Post(n);
    }
    // The shared handler does not use its first argument, so null will do.
    static void OnComboChanged(GtkComboBox*, gpointer data) { OnSelectionChanged(nullptr, data); }
    // GTK emits this before the trackbar takes the value, so the position travels in the
    // notification. The value can lie beyond the ends: 103.4 on a range of 0 to 100 rounds to 103
    // and is clamped to 100. Returning FALSE lets GTK go on and move the slider.
    static gboolean OnChangeValue(GtkRange*, GtkScrollType, gdouble value, gpointer data) {
        auto* c = static_cast<Control*>(data);
        DialogNotification n;
        n.kind = DialogNotification::Scroll;
        n.id = c->d->id;
        n.scroll = ScrollCode::ThumbTrack;
        n.position =
            std::clamp(static_cast<int>(std::lround(value)), std::min(c->min, c->max), std::max(c->min, c->max));
        c->view->Post(n);
        return FALSE;
    }
    static void OnSpinChanged(GtkSpinButton* spin, gpointer data) {
        auto* c = static_cast<Control*>(data);
        DialogNotification n;
        n.kind = DialogNotification::Scroll;
        n.id = c->d->id;
        n.position = gtk_spin_button_get_value_as_int(spin);
        c->view->Post(n);
    }
    // Typing is held to the edit's limit in CP932 bytes, cut at a character,
    // and to digits where the edit takes only digits; characters that CP932
    // cannot hold are dropped.
    static void OnInsertText(GtkEditable* e, const gchar* text, gint length, gint* position, gpointer data) {
        auto* c = static_cast<Control*>(data);
        if (c->view->updating_) return;
        std::string typed(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
        std::string cp932;
        // Converted one character at a time, so one that CP932 lacks drops out without losing the
        // rest.
        for (const gchar* p = typed.c_str(); *p; p = g_utf8_next_char(p)) {
            std::string one;
            if (Cp932FromUtf8(std::string_view(p, static_cast<size_t>(g_utf8_next_char(p) - p)), one)) cp932 += one;
        }
        // The new text is not in the entry yet, so this counts what was there before. Counting in
        // CP932 matters because a kanji takes 2 bytes there and 3 in UTF-8: with a limit of 10 and
        // 8 bytes present, one more kanji fits.
        size_t there = Cp932FromUtf8(gtk_entry_get_text(GTK_ENTRY(e))).size();
        std::string accepted = Utf8FromCp932(AcceptTypedText(there, cp932, c->limit, c->d->digits));
        // Nothing was cut, so GTK's default handler inserts the text itself.
        if (accepted == typed) return;
        g_signal_stop_emission_by_name(e, "insert-text");
        if (accepted.empty()) return;
        // Inserting the shortened text emits the same signal again, so this handler is blocked
        // meanwhile to avoid filtering it twice. The position is passed through, which lets the
        // caret end up behind the inserted text.
        g_signal_handlers_block_by_func(e, reinterpret_cast<gpointer>(OnInsertText), data);
        gtk_editable_insert_text(e, accepted.c_str(), static_cast<gint>(accepted.size()), position);
        g_signal_handlers_unblock_by_func(e, reinterpret_cast<gpointer>(OnInsertText), data);
    }
    static gboolean OnDrawPreview(GtkWidget* w, cairo_t* cr, gpointer data) {
        auto* c = static_cast<Control*>(data);
        if (c->preview) {
            cairo_set_source_surface(cr, c->preview, 0, 0);
            cairo_paint(cr);
        } else {
            // An empty static frame: its black border.
            int width = gtk_widget_get_allocated_width(w), height = gtk_widget_get_allocated_height(w);
            cairo_set_source_rgb(cr, ((kPreviewBorder >> 16) & 0xFF) / 255.0, ((kPreviewBorder >> 8) & 0xFF) / 255.0,
                                 (kPreviewBorder & 0xFF) / 255.0);
            cairo_set_line_width(cr, 1);
            // The half-pixel offset centres the one-pixel line on whole pixels: at a width of 100
            // it runs from 0.5 to 99.5 and fills columns 0 and 99 sharply.
            cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
            cairo_stroke(cr);
        }
        return TRUE;
    }

    // Held by reference, and the control records point into it, so it must outlive the view.
    const DialogDescription& description_;
    DialogBaseUnits units_;
    GtkWindow* owner_;
    std::vector<Control> controls_;
    GtkWidget* window_ = nullptr;
    GtkWidget* fixed_ = nullptr;
    int width_ = 0, height_ = 0;
    DialogSession* session_ = nullptr;
    // The control that last got the focus, kept by OnSetFocus and used for keys and Focus. It
    // starts to follow GTK once a session is attached.
    int focusId_ = kNoControlId;
    bool updating_ = false;
};

}  // namespace

// Installs the style sheet for the whole screen; its rules are all limited to the dialog class, so
// other windows keep the theme's look. Without a screen nothing is installed.
GtkDialogHost::GtkDialogHost() {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, reinterpret_cast<const char*>(kDialogCss), -1, nullptr);
    if (GdkScreen* screen = gdk_screen_get_default())
        gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The screen holds its own reference to the provider, so this one can be dropped.
    g_object_unref(css);
}

// Blocks until the dialog closes and returns the session's result. The order of the locals
// matters: they are destroyed in reverse, so the modal entry goes while the window still exists,
// and the session goes before the view it refers to.
int GtkDialogHost::Run(const DialogDescription& description, DialogProcedure& procedure, DialogOwner owner) {
    GtkDialogView view(description, DialogFontBaseUnits(), owner == DialogOwner::None ? nullptr : OwnerWindow());
    DialogSession session(description, procedure, view);
    view.Attach(&session);
    ModalWindow modal(view.Window());
    // The procedure opens the dialog before it shows, as the system's dialogs do.
    session.Start();
    // The procedure may close the dialog while it opens, and then the window does not appear.
    if (!session.Closed()) view.Show();
    // The dialog's own loop: the frame loop waits until it closes, and the
    // main window keeps showing its last frame meanwhile.
    while (!session.Closed()) {
        // Drained before waiting, because the start may already have queued something. Closing is
        // checked again afterwards, since the next call blocks until an event comes and would hold
        // up a dialog that is already finished.
        session.Drain();
        if (!session.Closed()) gtk_main_iteration_do(TRUE);
    }
    return session.Result();
}

// Reads the most recently shown dialog that is still open. With none it returns false and leaves
// the output untouched.
bool InspectOpenDialog(GtkDialogState& out) {
    if (openViews.empty()) return false;
    openViews.back()->Inspect(out);
    return true;
}

}  // namespace host::gtk
