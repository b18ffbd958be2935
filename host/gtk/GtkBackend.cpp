// The GTK 3 backend. GTK's signal handlers only record state and queue
// messages; the program takes the messages after the pump returns, in plain
// C++, so no exception ever crosses a GTK callback.
#include "host/gtk/GtkBackend.h"

#include <gtk/gtk.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "host/Display.h"
#include "host/MessageBoxHost.h"
#include "host/PressLatch.h"
#include "host/TextConvert.h"
#include "host/gtk/EvdevScanCode.h"
#include "host/gtk/GtkDialogHost.h"
#include "host/gtk/GtkWindows.h"

namespace host::gtk {
namespace {

constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;
constexpr int64_t kNanoseconds = 1000000000;
constexpr int64_t kNanosecondsPerMs = 1000000;
// How many turns of the refresh frames may fall behind and still catch up.
constexpr int64_t kCatchUpFrames = 8;

class GtkDisplay;

// What a menu or accelerator callback gets as its user data. itemData_ keeps each one alive as
// long as the display, since GTK holds the bare pointer.
struct ItemData {
    GtkDisplay* display;
    int id;
};

// One fixed-size window with an optional menu bar and a drawing area, driven by a message queue.
// GTK callbacks turn events into queued messages, latched key and button states and a pointer
// place; PeekMessage, ReadKeyboard, ReadMouse and CursorPos hand these out later. Drawing goes the
// other way: the program writes pixels into backing_ through Surface, the changed rectangles
// gather in pending_, and Draw copies the image to the screen when GTK asks. EndFrame keeps the
// pace and runs the main loop while it waits. There is no locking, so it all has to run on the GTK
// thread.
class GtkDisplay : public Display {
public:
    GtkDisplay() {
        backing_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kFrameWidth, kFrameHeight);
        pending_ = cairo_region_create();
    }
    ~GtkDisplay() override {
        // The watcher holds a bare pointer to this display, so it is unhooked first.
        SetFocusWatcher(nullptr, nullptr);
        if (window_) {
            SetMainWindow(nullptr);
            gtk_widget_destroy(window_);
        }
        cairo_region_destroy(pending_);
        cairo_surface_destroy(backing_);
    }

    HostRect DesktopRect() override {
        GdkRectangle r = PrimaryGeometry();
        return {r.x, r.y, r.x + r.width, r.y + r.height};
    }

    std::vector<MonitorInfo> Monitors() override {
        std::vector<MonitorInfo> list;
        GdkDisplay* d = gdk_display_get_default();
        int n = d ? gdk_display_get_n_monitors(d) : 0;
        GdkMonitor* primary = d ? gdk_display_get_primary_monitor(d) : nullptr;
        if (!primary && n > 0) primary = gdk_display_get_monitor(d, 0);
        for (int i = 0; i < n; ++i) {
            GdkMonitor* m = gdk_display_get_monitor(d, i);
            MonitorInfo info;
            const char* model = gdk_monitor_get_model(m);
            const char* maker = gdk_monitor_get_manufacturer(m);
            std::string desc = std::string(maker ? maker : "") + (maker && model ? " " : "") + (model ? model : "");
            info.description = Cp932FromUtf8(desc.empty() ? "Display " + std::to_string(i + 1) : desc);
            info.name = "display" + std::to_string(i + 1);
            info.primary = m == primary;
            GdkRectangle g;
            gdk_monitor_get_geometry(m, &g);
            info.area = {g.x, g.y, g.x + g.width, g.y + g.height};
            int rate = gdk_monitor_get_refresh_rate(m);
            // GDK gives thousandths of a hertz, so 59940 becomes 60440 / 1000 = 60. An unknown
            // rate comes as 0 and counts as 60.
            rate = rate > 0 ? (rate + 500) / 1000 : 60;
            // Full screen shows the frame scaled on the monitor's own mode, so
            // every common mode that fits the monitor can be offered.
            static const int sizes[][2] = {{640, 480},   {800, 600},  {1024, 768}, {1280, 720},
                                           {1280, 1024}, {1600, 900}, {1920, 1080}};
            for (const auto& s : sizes) {
                // A 1366 by 768 monitor is offered 640x480, 800x600, 1024x768 and 1280x720, each
                // in 16 and 32 bits; the larger ones fail on width or height.
                if (s[0] > g.width || s[1] > g.height) continue;
                info.modes.push_back({s[0], s[1], 16, rate});
                info.modes.push_back({s[0], s[1], 32, rate});
            }
            list.push_back(info);
        }
        return list;
    }

    WindowId CreateWindow(const WindowParams& wp) override;

    // The listener hears first, while the window still exists. window_ is cleared before
    // gtk_widget_destroy, so code that runs from its signals or from the pump finds IsWindow
    // false. The pump at the end lets GTK carry the destruction through to the screen.
    void DestroyWindow(WindowId w) override {
        if (!IsWindow(w)) return;
        if (frame_.Listener()) frame_.Listener()->OnFrameDestroyed();
        GtkWidget* win = window_;
        window_ = nullptr;
        SetMainWindow(nullptr);
        menuBar_ = nullptr;
        area_ = nullptr;
        items_.clear();
        gtk_widget_destroy(win);
        Pump();
    }

    bool IsWindow(WindowId w) override { return w == kMainId && window_ != nullptr; }

    // gtk_widget_show_all also shows a menu bar that was hidden earlier, so it is hidden again.
    // The pump lets the window come up before the paint message is queued; the pointer's place
    // must be asked for anew because the area may have moved under it.
    void ShowWindow(WindowId w) override {
        if (!IsWindow(w)) return;
        gtk_widget_show_all(window_);
        if (!menuVisible_ && menuBar_) gtk_widget_hide(menuBar_);
        gtk_window_present(GTK_WINDOW(window_));
        Pump();
        pointerStale_ = true;
        queue_.push_back({kMainId, MsgPaint, 0, 0});
    }

    void SetTitle(WindowId w, const std::string& title) override {
        if (IsWindow(w)) gtk_window_set_title(GTK_WINDOW(window_), Utf8FromCp932(title).c_str());
    }

    void ClientSize(WindowId w, int& width, int& height) override {
        width = IsWindow(w) ? kFrameWidth : 0;
        height = IsWindow(w) ? kFrameHeight : 0;
    }

    // The whole GTK window, menu bar included, so it is taller than the client size while the bar
    // is shown.
    HostRect WindowRect(WindowId w) override {
        if (!IsWindow(w)) return {};
        int x, y, cw, ch;
        gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
        gtk_window_get_size(GTK_WINDOW(window_), &cw, &ch);
        return {x, y, x + cw, y + ch};
    }

    // Only the top-left corner of r is used, the size being fixed. In full screen the request is
    // dropped.
    void MoveWindow(WindowId w, const HostRect& r) override {
        if (IsWindow(w) && !fullScreen_) gtk_window_move(GTK_WINDOW(window_), r.left, r.top);
    }

    // The window has to be resizable before it goes full screen, since window managers may refuse
    // that to one of fixed size. On the way back it is locked again, and the resize to 1 by 1
    // makes GTK shrink it to the smallest size its contents ask for, which the drawing area holds
    // at 800 by 600 plus any menu bar.
    void SetFullScreen(WindowId w, bool on) override {
        if (!IsWindow(w) || on == fullScreen_) return;
        fullScreen_ = on;
        if (on) {
            gtk_window_set_resizable(GTK_WINDOW(window_), TRUE);
            gtk_window_fullscreen(GTK_WINDOW(window_));
        } else {
            gtk_window_unfullscreen(GTK_WINDOW(window_));
            gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
            gtk_window_resize(GTK_WINDOW(window_), 1, 1);
        }
        Pump();
        pointerStale_ = true;
        gtk_widget_queue_draw(area_);
    }

    bool IsFullScreen(WindowId w) override { return IsWindow(w) && fullScreen_; }

    // The pointer's own events keep its place, so a frame asks the server
    // nothing; only when the client area moved under a pointer that may not
    // have moved since (or before the first event) is the place asked for.
    bool CursorPos(WindowId w, int& x, int& y) override {
        if (!IsWindow(w) || !gtk_widget_get_realized(area_)) return false;
        if (pointerStale_ && !QueryPointer()) return false;
        x = pointerX_;
        y = pointerY_;
        return true;
    }

    bool QueryPointer() {
        GdkWindow* gw = gtk_widget_get_window(area_);
        GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gw));
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (!pointer) return false;
        double px, py;
        gdk_window_get_device_position_double(gw, pointer, &px, &py, nullptr);
        int ax, ay;
        AreaOffset(ax, ay);
        PointerAt(px - ax, py - ay);
        return true;
    }

    // Where an event of the drawing area puts the pointer (the area's own coordinates).
    void PointerAt(double px, double py) {
        ToFrame(px, py, pointerX_, pointerY_);
        pointerStale_ = false;
    }

    // A request made before the area is realized is not remembered: cursorVisible_ stays as it
    // was, so the same call takes effect when repeated later. An unchanged state returns early and
    // spares a needless request to the server.
    void SetCursorVisible(WindowId w, bool visible) override {
        if (!IsWindow(w) || !gtk_widget_get_realized(area_) || visible == cursorVisible_) return;
        cursorVisible_ = visible;
        GdkWindow* gw = gtk_widget_get_window(area_);
        if (visible) {
            gdk_window_set_cursor(gw, nullptr);
        } else {
            GdkCursor* blank = gdk_cursor_new_for_display(gdk_window_get_display(gw), GDK_BLANK_CURSOR);
            gdk_window_set_cursor(gw, blank);
            g_object_unref(blank);
        }
    }

    FrameSurface* Frame(WindowId w) override { return IsWindow(w) ? &frame_ : nullptr; }

    // The frame surface over the backing image.
    bool BeginFramePaint() {
        if (!window_) return false;
        cairo_region_destroy(pending_);
        pending_ = cairo_region_create();
        return true;
    }

    // Clips the rectangle to the frame and copies row by row, four bytes to a pixel. Clipping
    // moves the source along with it: x = -10 and w = 30 give left 0 and right 20, and each row is
    // read from 40 bytes in. With null pixels, or nothing left inside the frame, it does nothing.
    void CopyFramePixels(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* pixels, ptrdiff_t stride) {
        int left = std::max(x, 0), top = std::max(y, 0);
        int right = std::min(x + w, kFrameWidth), bottom = std::min(y + h, kFrameHeight);
        if (!pixels || right <= left || bottom <= top) return;
        // Cairo must finish its own drawing before the bytes are written directly; NoteFramePixels
        // tells it of the change afterwards.
        cairo_surface_flush(backing_);
        unsigned char* data = cairo_image_surface_get_data(backing_);
        int dstStride = cairo_image_surface_get_stride(backing_);
        for (int row = top; row < bottom; ++row) {
            const uint8_t* src =
                pixels + static_cast<ptrdiff_t>(row - y) * stride + 4 * static_cast<ptrdiff_t>(left - x);
            std::memcpy(
                data + static_cast<size_t>(row) * static_cast<size_t>(dstStride) + static_cast<size_t>(left) * 4, src,
                static_cast<size_t>(right - left) * 4);
        }
        NoteFramePixels(left, top, right, bottom);
    }

    // The backing image itself, drawn into in place.
    FramePixels FrameImage() {
        // The caller writes straight into this memory and must report each changed rectangle
        // through FramePixelsDrawn, or neither cairo nor the next redraw learns of it.
        cairo_surface_flush(backing_);
        unsigned char* data = cairo_image_surface_get_data(backing_);
        if (!data) return {};
        return FramePixels{data, cairo_image_surface_get_stride(backing_), kFrameWidth, kFrameHeight};
    }

    void FramePixelsDrawn(int32_t x, int32_t y, int32_t w, int32_t h) {
        int left = std::max(x, 0), top = std::max(y, 0);
        int right = std::min(x + w, kFrameWidth), bottom = std::min(y + h, kFrameHeight);
        if (right <= left || bottom <= top) return;
        NoteFramePixels(left, top, right, bottom);
    }

    // A rectangle of the backing image changed: cairo hears it, the next redraw covers it.
    void NoteFramePixels(int left, int top, int right, int bottom) {
        cairo_surface_mark_dirty_rectangle(backing_, left, top, right - left, bottom - top);
        if (!area_) return;
        // Scaled in full screen: the filter reaches one pixel past each edge.
        double s, ox, oy;
        Layout(s, ox, oy);
        const int margin = s != 1.0 ? 1 : 0;
        // Worked in a 1920 by 1080 area: s is 1.8 and ox 240, so frame columns 10 to 21 reach from
        // 258 to 277.8. Rounding outward and the margin make that 257 to 279, which leaves no
        // stale edge.
        const int x0 = static_cast<int>(std::floor(ox + left * s)) - margin;
        const int y0 = static_cast<int>(std::floor(oy + top * s)) - margin;
        const int x1 = static_cast<int>(std::ceil(ox + right * s)) + margin;
        const int y1 = static_cast<int>(std::ceil(oy + bottom * s)) + margin;
        const cairo_rectangle_int_t r{x0, y0, x1 - x0, y1 - y0};
        cairo_region_union_rectangle(pending_, &r);
    }

    // Only what the repaint changed is drawn on the screen: the rectangles
    // themselves, not the box around them.
    void EndFramePaint() {
        if (!window_ || cairo_region_is_empty(pending_)) return;
        gtk_widget_queue_draw_region(area_, pending_);
    }

    // The reverse of ToFrame, carried on to screen coordinates: the window's origin, plus the
    // area's offset, plus the scaled frame position. In a 1920 by 1080 area the frame point 400,
    // 300 lands at 240 + 720 = 960 and 540. False means that there is no realized area or no
    // pointer to move.
    bool WarpPointer(int32_t x, int32_t y) {
        if (!window_ || !gtk_widget_get_realized(area_)) return false;
        double s, ox, oy;
        Layout(s, ox, oy);
        int ax, ay;
        AreaOffset(ax, ay);
        int rootX, rootY;
        gdk_window_get_origin(gtk_widget_get_window(area_), &rootX, &rootY);
        GdkDisplay* d = gtk_widget_get_display(area_);
        GdkSeat* seat = gdk_display_get_default_seat(d);
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (!pointer) return false;
        gdk_device_warp(pointer, gtk_widget_get_screen(area_), rootX + ax + static_cast<int>(ox + x * s),
                        rootY + ay + static_cast<int>(oy + y * s));
        return true;
    }

    // Every frame takes its turn of the display's refresh, drawn or skipped,
    // as the frames of a flipping display do. Frames that fell behind (a slow
    // repaint and the frames it skips) run at once until they are on time
    // again; after a longer stall (a dialog, a load) the turns start afresh
    // instead of hurrying. The wait is the main loop's own: what comes
    // meanwhile is dispatched as it comes, and the wait's last pass is the
    // next frame's pump.
    void EndFrame(bool) override {
        // At 60 Hz a turn lasts 16666666 ns and eight of them about 133 ms. When 50 ms late,
        // nextFrame_ stays in the past and grows by one turn per call, so the next few calls
        // return without waiting; beyond 133 ms it is set to now. The first call, with nextFrame_
        // 0, starts the same way.
        const int64_t period = kNanoseconds / (refresh_ > 0 ? refresh_ : 60);
        if (nextFrame_ == 0 || MonotonicNs() - nextFrame_ > kCatchUpFrames * period) nextFrame_ = MonotonicNs();
        while (PumpUntil(nextFrame_)) {
        }
        // Counted from the planned time and not from now, so that late wake-ups do not add up.
        nextFrame_ += period;
        pumped_ = true;
    }

    // One pass of the main loop that waits for its sources until `until` (on
    // the monotonic clock, in ns) at the latest; true while that time is
    // still to come. A pass whose time has come only takes what is pending.
    bool PumpUntil(int64_t until) {
        GMainContext* context = g_main_context_default();
        // The steps below are those of g_main_context_iteration, spelled out so that the wait can
        // end at a time given in nanoseconds. They require this thread to own the context; when
        // another holds it, one plain pump is done and false ends EndFrame's wait.
        if (!g_main_context_acquire(context)) {
            Pump();
            return false;
        }
        int priority = 0;
        g_main_context_prepare(context, &priority);
        int sourceTimeout = -1;
        int count;
        // The query returns how many descriptors it needs, which may be more than there is room
        // for; it is then asked again with a larger array. count, not the array's size, is what
        // the poll uses.
        while ((count = g_main_context_query(context, priority, &sourceTimeout, pollFds_.data(),
                                             static_cast<int>(pollFds_.size()))) > static_cast<int>(pollFds_.size()))
            pollFds_.resize(static_cast<size_t>(count));
        const int64_t left = std::max<int64_t>(until - MonotonicNs(), 0);
        int64_t wait = left;
        // A GLib timer may be due before the frame: with 10 ms left and a timer in 4, the poll
        // lasts 4 ms, the timer is dispatched, and the true result sends EndFrame round again. A
        // negative timeout means that no timer is waiting.
        if (sourceTimeout >= 0) wait = std::min<int64_t>(wait, sourceTimeout * kNanosecondsPerMs);
        const timespec timeout{static_cast<time_t>(wait / kNanoseconds), static_cast<long>(wait % kNanoseconds)};
        static_assert(sizeof(GPollFD) == sizeof(pollfd), "GLib's poll records are the system's");
        // ppoll takes nanoseconds, where GLib's own poll takes whole milliseconds, too coarse for
        // a turn of 16.67 ms.
        ppoll(reinterpret_cast<pollfd*>(pollFds_.data()), static_cast<nfds_t>(count), &timeout, nullptr);
        if (g_main_context_check(context, priority, pollFds_.data(), count)) g_main_context_dispatch(context);
        g_main_context_release(context);
        return left > 0 && MonotonicNs() < until;
    }

    bool HasMenu(WindowId w) override { return IsWindow(w) && menuBar_ != nullptr; }

    void EnableMenuItem(WindowId w, int id, bool enabled) override {
        auto it = items_.find(id);
        if (it != items_.end()) gtk_widget_set_sensitive(it->second.widget, enabled);
    }

    bool IsMenuItemEnabled(WindowId w, int id) override {
        auto it = items_.find(id);
        return it != items_.end() && gtk_widget_get_sensitive(it->second.widget);
    }

    // Setting a check item fires its "activate" signal, so updating_ is raised to keep
    // ItemActivated from queueing commands the user did not give. Items in the range that are not
    // radio items are left alone, and an id outside the range leaves every radio item in it
    // unchecked.
    void CheckMenuRadioItem(WindowId w, int first, int last, int id) override {
        updating_ = true;
        for (auto& [k, item] : items_) {
            if (k < first || k > last || !item.radio) continue;
            item.checked = k == id;
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item.widget), item.checked);
        }
        updating_ = false;
    }

    int CheckedMenuItem(WindowId w, int first, int last) override {
        for (auto& [k, item] : items_) {
            if (k >= first && k <= last && item.checked) return k;
        }
        return 0;
    }

    void SetMenuItemCaption(WindowId w, int id, const std::string& caption) override {
        auto it = items_.find(id);
        if (it == items_.end()) return;
        it->second.caption = caption;
        gtk_menu_item_set_label(GTK_MENU_ITEM(it->second.widget), MnemonicCaption(Utf8FromCp932(caption)).c_str());
    }

    std::string MenuItemCaption(WindowId w, int id) override {
        auto it = items_.find(id);
        return it == items_.end() ? std::string() : it->second.caption;
    }

    // The entries go before the widgets they point to, because destroying the top item takes its
    // whole submenu along. Later menus move up: after removing position 1, the old position 2
    // answers to 1.
    void RemoveTopMenu(WindowId w, int position) override {
        if (!menuBar_ || position < 0 || position >= static_cast<int>(tops_.size())) return;
        GtkWidget* top = tops_[static_cast<size_t>(position)];
        tops_.erase(tops_.begin() + position);
        for (auto it = items_.begin(); it != items_.end();) {
            if (it->second.top == top)
                it = items_.erase(it);
            else
                ++it;
        }
        gtk_widget_destroy(top);
    }

    void SetMenuBarVisible(WindowId w, bool visible) override {
        if (!menuBar_) return;
        menuVisible_ = visible;
        if (visible)
            gtk_widget_show(menuBar_);
        else
            gtk_widget_hide(menuBar_);
    }

    bool IsMenuBarVisible(WindowId w) override { return menuBar_ && menuVisible_; }

    // Native events are taken when the queue has run dry, so that a frame
    // with messages waiting does not poll the server once per message.
    bool PeekMessage(Message& out) override {
        // The first look of a frame follows the pump that ended the last one's wait.
        if (queue_.empty() && !std::exchange(pumped_, false)) Pump();
        if (queue_.empty()) return false;
        out = queue_.front();
        queue_.pop_front();
        return true;
    }

    // Blocks in the main loop until a handler has queued something; an event that queues nothing,
    // such as a button press, does not end the wait.
    void WaitMessage() override {
        while (queue_.empty()) gtk_main_iteration_do(TRUE);
    }

    void PostMessage(const Message& m) override { queue_.push_back(m); }

    bool ReadKeyboard(uint8_t keys[256]) override {
        keys_.Read(keys);
        return true;
    }

    // Motion and wheel are sums since the last read and start again from 0 afterwards, so a second
    // reader would find them empty. The buttons come from the latch and overwrite whatever the
    // copy of mouse_ holds.
    bool ReadMouse(MouseState& out) override {
        out = mouse_;
        buttons_.Read(out.buttons);
        mouse_.dx = mouse_.dy = mouse_.dz = 0;
        return true;
    }

    // Signal handlers (C callbacks): they record and queue, nothing more.
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
        static_cast<GtkDisplay*>(self)->queue_.push_back({kMainId, MsgClose, 0, 0});
        // TRUE keeps GTK from destroying the window; closing is up to the program when it takes
        // MsgClose.
        return TRUE;
    }
    static gboolean OnKey(GtkWidget*, GdkEventKey* e, gpointer self) {
        static_cast<GtkDisplay*>(self)->Key(e);
        // FALSE lets GTK go on with the key, which is how accelerators and menu mnemonics still
        // work.
        return FALSE;
    }
    static gboolean OnDraw(GtkWidget* w, cairo_t* cr, gpointer self) {
        static_cast<GtkDisplay*>(self)->Draw(w, cr);
        return TRUE;
    }
    static gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer self) {
        static_cast<GtkDisplay*>(self)->PointerAt(e->x, e->y);
        static_cast<GtkDisplay*>(self)->Motion(e->x, e->y);
        return TRUE;
    }
    static gboolean OnCrossing(GtkWidget*, GdkEventCrossing* e, gpointer self) {
        static_cast<GtkDisplay*>(self)->PointerAt(e->x, e->y);
        return FALSE;
    }
    static gboolean OnButton(GtkWidget*, GdkEventButton* e, gpointer self) {
        static_cast<GtkDisplay*>(self)->PointerAt(e->x, e->y);
        static_cast<GtkDisplay*>(self)->Button(e);
        return FALSE;
    }
    // The client area moved on the screen or in the window.
    static gboolean OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer self) {
        static_cast<GtkDisplay*>(self)->pointerStale_ = true;
        return FALSE;
    }
    static void OnAllocate(GtkWidget*, GdkRectangle*, gpointer self) {
        static_cast<GtkDisplay*>(self)->pointerStale_ = true;
    }
    static gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer self) {
        auto* d = static_cast<GtkDisplay*>(self);
        if (e->direction == GDK_SCROLL_UP) d->mouse_.dz += 120;
        if (e->direction == GDK_SCROLL_DOWN) d->mouse_.dz -= 120;
        return TRUE;
    }
    static void OnAnyFocus(void* self) { static_cast<GtkDisplay*>(self)->ScheduleActivityCheck(); }
    static gboolean OnFocus(GtkWidget*, GdkEventFocus*, gpointer self) {
        static_cast<GtkDisplay*>(self)->ScheduleActivityCheck();
        return FALSE;
    }
    static void OnItem(GtkMenuItem*, gpointer data) {
        auto* item = static_cast<ItemData*>(data);
        item->display->ItemActivated(item->id);
    }
    static gboolean OnAccel(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer data) {
        auto* item = static_cast<ItemData*>(data);
        // Queued directly and not through ItemActivated: no menu item was toggled, so there is no
        // check mark to put back.
        item->display->queue_.push_back({kMainId, MsgCommand, static_cast<uint64_t>(item->id), 0});
        return TRUE;
    }
    static gboolean CheckActivity(gpointer self) {
        static_cast<GtkDisplay*>(self)->UpdateActivity();
        return G_SOURCE_REMOVE;
    }

    // The main window stays active while a dialog of ours has the focus.
    void ScheduleActivityCheck() {
        // When focus passes between two windows of the program, focus-out comes before focus-in,
        // and a check made at once would see no active window. An idle callback runs after the
        // events already waiting, and the flag folds several changes into one check.
        if (!activityPending_) {
            activityPending_ = true;
            g_idle_add(CheckActivity, this);
        }
    }

    // Active means that some window of the program has the focus; the messages are queued only
    // when that changes, MsgActivateApp before MsgActivate. Input is cleared by a stricter test,
    // whether the main window itself has the focus, because a key or button let go elsewhere sends
    // no release here and would stay down.
    void UpdateActivity() {
        activityPending_ = false;
        bool any = false;
        GList* list = gtk_window_list_toplevels();
        for (GList* l = list; l; l = l->next) {
            if (gtk_window_is_active(GTK_WINDOW(l->data)) || gtk_window_has_toplevel_focus(GTK_WINDOW(l->data)))
                any = true;
        }
        g_list_free(list);
        bool mainFocused = window_ && gtk_window_has_toplevel_focus(GTK_WINDOW(window_));
        if (!mainFocused) ClearInput();
        if (any != active_) {
            active_ = any;
            queue_.push_back({kMainId, MsgActivateApp, any ? 1u : 0u, 0});
            queue_.push_back({kMainId, MsgActivate, any ? ActivateActive : ActivateInactive, 0});
        }
    }

    int refresh_ = 60;

private:
    static constexpr WindowId kMainId = 1;

    // The record of one command item. checked is what the program decided, which ItemActivated
    // uses to undo GTK's own toggling; top is the menu bar entry the item hangs under, however
    // deep, which RemoveTopMenu matches on.
    struct MenuEntry {
        GtkWidget* widget;
        GtkWidget* top;
        bool radio;
        bool checked;
        std::string caption;  // CP932
        ItemData* data;
    };

    // Dispatches what is pending without blocking; one poll when nothing is.
    void Pump() {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }

    // This clock does not jump when the system time is set, which EndFrame's turns depend on.
    static int64_t MonotonicNs() {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<int64_t>(t.tv_sec) * kNanoseconds + t.tv_nsec;
    }

    GdkRectangle PrimaryGeometry() {
        GdkRectangle r{0, 0, 1024, 768};
        GdkDisplay* d = gdk_display_get_default();
        if (!d) return r;
        GdkMonitor* m = gdk_display_get_primary_monitor(d);
        if (!m && gdk_display_get_n_monitors(d) > 0) m = gdk_display_get_monitor(d, 0);
        if (m) gdk_monitor_get_geometry(m, &r);
        return r;
    }

    // The scale and offset of the frame inside the drawing area.
    void Layout(double& scale, double& ox, double& oy) {
        GtkAllocation a;
        gtk_widget_get_allocation(area_, &a);
        if (!fullScreen_ || a.width <= 0 || a.height <= 0) {
            scale = 1.0;
            ox = oy = 0;
            return;
        }
        // The smaller ratio fits the whole frame in and the offsets centre it: 1920 by 1080 gives
        // min(2.4, 1.8) = 1.8, a picture 1440 wide and bars of 240 on the left and right.
        scale = std::min(a.width / double(kFrameWidth), a.height / double(kFrameHeight));
        ox = (a.width - kFrameWidth * scale) / 2;
        oy = (a.height - kFrameHeight * scale) / 2;
    }

    // Where the drawing area starts in the GDK window that gtk_widget_get_window
    // gives for it. A drawing area has a window of its own, so its coordinates
    // start at 0, 0 there, below the menu bar; only a windowless one lies at
    // its allocation in its parent's window.
    void AreaOffset(int& x, int& y) {
        x = y = 0;
        if (gtk_widget_get_has_window(area_)) return;
        GtkAllocation a;
        gtk_widget_get_allocation(area_, &a);
        x = a.x;
        y = a.y;
    }

    void ToFrame(double px, double py, int& x, int& y) {
        double s, ox, oy;
        Layout(s, ox, oy);
        // The cast cuts toward zero, so a point just left of the frame would come out as column 0.
        // The -1 keeps it outside: with ox 240 and s 1.8, px 239 gives -0.56 - 1 = -1.56, cut to
        // -1. Results are not clamped to the frame.
        x = static_cast<int>((px - ox) / s + (px >= ox ? 0 : -1));
        y = static_cast<int>((py - oy) / s + (py >= oy ? 0 : -1));
    }

    void Draw(GtkWidget* w, cairo_t* cr) {
        double s, ox, oy;
        Layout(s, ox, oy);
        if (fullScreen_) {
            // The bars beside the scaled frame get no other colour, so the whole area is blackened
            // first.
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_paint(cr);
        }
        cairo_translate(cr, ox, oy);
        cairo_scale(cr, s, s);
        // Set after the translate and scale, since cairo fixes the source to the coordinates in
        // force at this moment.
        cairo_set_source_surface(cr, backing_, 0, 0);
        if (s != 1.0) cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_rectangle(cr, 0, 0, kFrameWidth, kFrameHeight);
        cairo_fill(cr);
    }

    // One event has two separate results: the scan code goes to the latch for ReadKeyboard, and a
    // press that types something also queues MsgChar. X key codes lie 8 above evdev's: 38 becomes
    // evdev 30 and scan code 0x1E. Keys without a scan code can still type.
    void Key(GdkEventKey* e) {
        bool down = e->type == GDK_KEY_PRESS;
        unsigned evdev = e->hardware_keycode >= 8 ? e->hardware_keycode - 8u : 0u;
        uint8_t scan = ScanCodeFromEvdev(evdev);
        if (scan && down) keys_.Press(scan);
        if (scan && !down) keys_.Release(scan);
        if (!down) return;
        // Typed characters reach the window as CP932 bytes, one message each.
        if (e->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return;
        gunichar u = gdk_keyval_to_unicode(e->keyval);
        if (u == 0) return;
        char utf8[8];
        int n = g_unichar_to_utf8(u, utf8);
        std::string bytes =
            u < 0x80 ? std::string(1, static_cast<char>(u)) : Cp932FromUtf8(std::string(utf8, static_cast<size_t>(n)));
        // A lone '?' that the user did not type is the converter's mark for a character CP932
        // lacks; it is dropped.
        if (bytes == "?" && u != '?') return;
        // The scan code sits above the low 16 bits, which hold 1: scan code 0x1E gives 0x1E0001.
        // Both bytes of a two-byte character carry the same value, lead byte first.
        int64_t param = 1 | (static_cast<int64_t>(scan) << 16);
        for (unsigned char c : bytes) queue_.push_back({kMainId, MsgChar, c, param});
    }

    // Motion is measured in frame pixels, so it does not grow with the full-screen scale. The
    // first event has nothing to compare with and just sets the starting point, or it would report
    // a jump from 0, 0.
    void Motion(double px, double py) {
        int x, y;
        ToFrame(px, py, x, y);
        if (haveLast_) {
            mouse_.dx += x - lastX_;
            mouse_.dy += y - lastY_;
        }
        haveLast_ = true;
        lastX_ = x;
        lastY_ = y;
        // Like the system's mouse-move message: only the latest one waits in the queue.
        if (!queue_.empty() && queue_.back().code == MsgMouseMove) queue_.pop_back();
        // With the old move popped, its MsgSetCursor is at the back again and is reused: a run of
        // moves leaves one MsgSetCursor and one MsgMouseMove.
        if (queue_.empty() || queue_.back().code != MsgSetCursor)
            queue_.push_back({kMainId, MsgSetCursor, 0, HitClient});
        queue_.push_back({kMainId, MsgMouseMove, 0, PackPoint(x, y)});
    }

    void Button(GdkEventButton* e) {
        // A double click also brings GDK_2BUTTON_PRESS besides its plain presses; those extra
        // events are ignored. GDK numbers the middle button 2 and the right one 3, while the latch
        // has right at 1 and middle at 2.
        if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) return;
        int index = e->button == 1 ? 0 : e->button == 3 ? 1 : e->button == 2 ? 2 : -1;
        if (index < 0) return;
        if (e->type == GDK_BUTTON_PRESS)
            buttons_.Press(static_cast<size_t>(index));
        else
            buttons_.Release(static_cast<size_t>(index));
    }

    void ItemActivated(int id) {
        // Raised while the code itself changes a check mark, which must not become a command.
        if (updating_) return;
        auto it = items_.find(id);
        if (it != items_.end() && it->second.radio) {
            // GTK toggled the item; the program decides what is checked.
            updating_ = true;
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(it->second.widget), it->second.checked);
            updating_ = false;
        }
        queue_.push_back({kMainId, MsgCommand, static_cast<uint64_t>(id), 0});
    }

    void ClearInput() {
        keys_.Clear();
        buttons_.Clear();
    }

    GtkWidget* BuildMenu(const std::vector<MenuItem>& list, GtkWidget* top);

    GtkWidget* window_ = nullptr;
    GtkWidget* menuBar_ = nullptr;
    GtkWidget* area_ = nullptr;
    std::vector<GtkWidget*> tops_;
    std::map<int, MenuEntry> items_;
    // Held by pointer so that the addresses given to GTK stay put when the vector grows.
    std::vector<std::unique_ptr<ItemData>> itemData_;
    cairo_surface_t* backing_;
    std::deque<Message> queue_;
    // A tap between two polls still shows as one press (see PressLatch).
    PressLatch<256> keys_;
    PressLatch<sizeof(MouseState::buttons)> buttons_;
    MouseState mouse_;  // the motion since the last read; the buttons live in buttons_
    bool haveLast_ = false;
    int lastX_ = 0, lastY_ = 0;
    bool fullScreen_ = false;
    bool menuVisible_ = true;
    bool cursorVisible_ = true;
    bool updating_ = false;
    bool active_ = true;
    bool activityPending_ = false;
    int64_t nextFrame_ = 0;  // the monotonic time of the next frame's turn (ns); 0 before the first
    bool pumped_ = false;    // the last frame's wait ended with a pump that nothing has followed
    std::vector<GPollFD> pollFds_ = std::vector<GPollFD>(8);
    cairo_region_t* pending_;
    // The pointer in frame coordinates, from its events; stale until the first
    // and after the client area moved.
    int pointerX_ = 0, pointerY_ = 0;
    bool pointerStale_ = true;

    class Surface : public FrameSurface {
    public:
        explicit Surface(GtkDisplay* d) : d_(d) {}
        int32_t ClientWidth() const override { return kFrameWidth; }
        int32_t ClientHeight() const override { return kFrameHeight; }
        bool SetListener(FrameSurfaceListener* l) override {
            // One listener at a time: a different one is refused until the first is cleared with
            // null; setting the same one again is accepted.
            if (l && listener_ && listener_ != l) return false;
            listener_ = l;
            return true;
        }
        FrameSurfaceListener* Listener() const override { return listener_; }
        bool BeginPaint() override { return d_->BeginFramePaint(); }
        void CopyPixels(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* pixels, ptrdiff_t stride) override {
            d_->CopyFramePixels(x, y, w, h, pixels, stride);
        }
        FramePixels Pixels() override { return d_->FrameImage(); }
        void PixelsDrawn(int32_t x, int32_t y, int32_t w, int32_t h) override { d_->FramePixelsDrawn(x, y, w, h); }
        void EndPaint() override { d_->EndFramePaint(); }
        bool SetCursorPos(int32_t x, int32_t y) override { return d_->WarpPointer(x, y); }

    private:
        GtkDisplay* d_;
        FrameSurfaceListener* listener_ = nullptr;
    };
    Surface frame_{this};
};

// Builds one menu and, for popups, calls itself for the children. top is handed down unchanged, so
// RemoveTopMenu can find every command under a menu bar entry at whatever depth. Captions here are
// UTF-8; the CP932 form is made for the record.
GtkWidget* GtkDisplay::BuildMenu(const std::vector<MenuItem>& list, GtkWidget* top) {
    GtkWidget* menu = gtk_menu_new();
    for (const auto& i : list) {
        GtkWidget* w;
        if (i.kind == MenuItem::Separator) {
            w = gtk_separator_menu_item_new();
        } else if (i.kind == MenuItem::Popup) {
            w = gtk_menu_item_new_with_mnemonic(MnemonicCaption(i.caption).c_str());
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(w), BuildMenu(i.children, top));
        } else {
            std::string label = MnemonicCaption(i.caption);
            if (i.radio) {
                w = gtk_check_menu_item_new_with_mnemonic(label.c_str());
                gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(w), TRUE);
            } else {
                w = gtk_menu_item_new_with_mnemonic(label.c_str());
            }
            itemData_.push_back(std::make_unique<ItemData>(ItemData{this, i.id}));
            g_signal_connect(w, "activate", G_CALLBACK(OnItem), itemData_.back().get());
            items_[i.id] = {w, top, i.radio, false, Cp932FromUtf8(i.caption), itemData_.back().get()};
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), w);
    }
    return menu;
}

// Builds the widgets and connects the signals without showing the window; ShowWindow does that.
// One window at a time: while one exists the result is 0.
WindowId GtkDisplay::CreateWindow(const WindowParams& wp) {
    if (window_) return 0;
    pointerStale_ = true;
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    SetMainWindow(GTK_WINDOW(window_));
    SetFocusWatcher(OnAnyFocus, this);
    gtk_window_set_title(GTK_WINDOW(window_), Utf8FromCp932(wp.title).c_str());
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(window_), box);
    if (wp.menu) {
        menuBar_ = gtk_menu_bar_new();
        for (const auto& p : wp.menu->bar) {
            GtkWidget* top = gtk_menu_item_new_with_mnemonic(MnemonicCaption(p.caption).c_str());
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), BuildMenu(p.children, top));
            gtk_menu_shell_append(GTK_MENU_SHELL(menuBar_), top);
            tops_.push_back(top);
        }
        gtk_box_pack_start(GTK_BOX(box), menuBar_, FALSE, FALSE, 0);
        GtkAccelGroup* accel = gtk_accel_group_new();
        for (const auto& a : wp.menu->accelerators) {
            guint key = gdk_keyval_from_name(a.keyName.c_str());
            if (key == GDK_KEY_VoidSymbol || key == 0) continue;
            // GTK matches accelerators by the lower-case key, so "S" with shift is stored as s
            // plus the shift flag; names of more than one character, such as F10, stay as they
            // are.
            if (a.keyName.size() == 1) key = gdk_keyval_to_lower(key);
            GdkModifierType mods = static_cast<GdkModifierType>(
                (a.ctrl ? GDK_CONTROL_MASK : 0) | (a.alt ? GDK_MOD1_MASK : 0) | (a.shift ? GDK_SHIFT_MASK : 0));
            itemData_.push_back(std::make_unique<ItemData>(ItemData{this, a.id}));
            GClosure* c = g_cclosure_new(G_CALLBACK(OnAccel), itemData_.back().get(), nullptr);
            gtk_accel_group_connect(accel, key, mods, GTK_ACCEL_VISIBLE, c);
            // Return and keypad Enter are different keys to GTK; both send the same command.
            if (key == GDK_KEY_Return)
                gtk_accel_group_connect(accel, GDK_KEY_KP_Enter, mods, GTK_ACCEL_VISIBLE,
                                        g_cclosure_new(G_CALLBACK(OnAccel), itemData_.back().get(), nullptr));
        }
        gtk_window_add_accel_group(GTK_WINDOW(window_), accel);
        g_object_unref(accel);
    }
    area_ = gtk_drawing_area_new();
    gtk_widget_set_size_request(area_, kFrameWidth, kFrameHeight);
    gtk_widget_set_can_focus(area_, TRUE);
    gtk_widget_add_events(area_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                     GDK_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
    gtk_box_pack_start(GTK_BOX(box), area_, TRUE, TRUE, 0);
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(window_, "key-release-event", G_CALLBACK(OnKey), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(OnFocus), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(OnFocus), this);
    g_signal_connect(area_, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(area_, "motion-notify-event", G_CALLBACK(OnMotion), this);
    g_signal_connect(area_, "button-press-event", G_CALLBACK(OnButton), this);
    g_signal_connect(area_, "button-release-event", G_CALLBACK(OnButton), this);
    g_signal_connect(area_, "scroll-event", G_CALLBACK(OnScroll), this);
    g_signal_connect(area_, "enter-notify-event", G_CALLBACK(OnCrossing), this);
    g_signal_connect(area_, "leave-notify-event", G_CALLBACK(OnCrossing), this);
    g_signal_connect(area_, "size-allocate", G_CALLBACK(OnAllocate), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(OnConfigure), this);

    // The client area's top-left corner goes where asked: the menu bar sits above it.
    int menuHeight = 0;
    if (menuBar_) {
        // A widget that is not shown reports a height of 0, so the bar is shown first. With a bar
        // of 28 and a wanted top of 100 the window goes to 72.
        gtk_widget_show_all(menuBar_);
        gtk_widget_get_preferred_height(menuBar_, nullptr, &menuHeight);
    }
    gtk_window_move(GTK_WINDOW(window_), wp.rect.left, wp.rect.top - menuHeight);
    menuVisible_ = menuBar_ != nullptr;

    GdkDisplay* d = gdk_display_get_default();
    GdkMonitor* m = d ? gdk_display_get_primary_monitor(d) : nullptr;
    if (!m && d && gdk_display_get_n_monitors(d) > 0) m = gdk_display_get_monitor(d, 0);
    int rate = m ? gdk_monitor_get_refresh_rate(m) : 0;
    refresh_ = rate > 0 ? (rate + 500) / 1000 : 60;
    return kMainId;
}

// Message boxes as GTK dialogs, modal over the main window.
class GtkMessageBox : public MessageBoxHost {
public:
    // Runs the box in a nested main loop and returns one of the answers offered. Text and caption
    // are CP932, and null counts as empty. GTK handlers keep queueing messages for the main window
    // meanwhile.
    int Show(const char* text, const char* caption, uint32_t flags) override {
        GtkMessageType type = GTK_MESSAGE_OTHER;
        switch (flags & mb::IconMask) {
            case mb::IconStop:
                type = GTK_MESSAGE_ERROR;
                break;
            case mb::IconQuestion:
                type = GTK_MESSAGE_QUESTION;
                break;
            case mb::IconWarning:
                type = GTK_MESSAGE_WARNING;
                break;
            case mb::IconInformation:
                type = GTK_MESSAGE_INFO;
                break;
            default:
                break;
        }
        // Over the open dialog, if any, and above it as the dialog is above the main window.
        GtkWindow* parent = OwnerWindow();
        // The text goes through "%s", so a percent sign in it is not read as a format.
        GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s",
                                                   Utf8FromCp932(text ? text : "").c_str());
        if (parent && parent != MainWindow()) gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
        WatchFocus(dialog);
        gtk_window_set_title(GTK_WINDOW(dialog), Utf8FromCp932(caption ? caption : "").c_str());
        // The text can be selected and copied, as a message box's can: a
        // player passing an error on needs its words.
        GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
        GList* labels = gtk_container_get_children(GTK_CONTAINER(area));
        for (GList* l = labels; l; l = l->next)
            if (GTK_IS_LABEL(l->data)) gtk_label_set_selectable(GTK_LABEL(l->data), TRUE);
        g_list_free(labels);
        std::vector<int> answers;
        // Remembers each offered answer, which is later how a real choice is told from GTK's own
        // codes for a closed window.
        auto add = [&](const char8_t* label, int answer) {
            gtk_dialog_add_button(GTK_DIALOG(dialog), reinterpret_cast<const char*>(label), answer);
            answers.push_back(answer);
        };
        switch (flags & mb::ButtonMask) {
            case mb::OkCancel:
                add(u8"OK", answer::Ok);
                add(u8"キャンセル", answer::Cancel);
                break;
            case mb::YesNo:
                add(u8"はい(_Y)", answer::Yes);
                add(u8"いいえ(_N)", answer::No);
                break;
            case mb::YesNoCancel:
                add(u8"はい(_Y)", answer::Yes);
                add(u8"いいえ(_N)", answer::No);
                add(u8"キャンセル", answer::Cancel);
                break;
            default:
                add(u8"OK", answer::Ok);
                break;
        }
        int def = DefaultAnswer(flags);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), def);
        GtkWidget* defButton = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), def);
        // Selectable labels can take the focus, so it is given to the default button explicitly
        // and Enter answers the box.
        if (defButton) gtk_widget_grab_focus(defButton);
        int r;
        {
            // The block ends the ModalWindow before the dialog it names is destroyed.
            ModalWindow modal(GTK_WINDOW(dialog));
            r = gtk_dialog_run(GTK_DIALOG(dialog));
        }
        gtk_widget_destroy(dialog);
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        if (std::find(answers.begin(), answers.end(), r) != answers.end()) return r;
        // Closed without a button: Cancel where there is one, else No, else OK.
        if (std::find(answers.begin(), answers.end(), answer::Cancel) != answers.end()) return answer::Cancel;
        if (std::find(answers.begin(), answers.end(), answer::No) != answers.end()) return answer::No;
        return answer::Ok;
    }
};

// The installed backend. The guards are the last members, so they put back
// what was installed before while the objects they name still exist.
struct Backend {
    GtkDisplay display;
    GtkMessageBox boxes;
    GtkDialogHost dialogs;
    ScopedDisplay displayGuard{&display};
    ScopedMessageBoxHost boxesGuard{&boxes};
    ScopedDialogHost dialogsGuard{&dialogs};
};

// Not a static object: a program that ends through exit() must not tear GTK
// down from a static destructor.
Backend* backend = nullptr;

}  // namespace

// Must succeed before anything else here is used, since GTK has to be initialised before the
// display makes its objects. gtk_init_check takes the options it knows out of argc and argv;
// without a display it returns false instead of ending the process, and error is set.
bool Install(int* argc, char*** argv, std::string& error) {
    if (!gtk_init_check(argc, argv)) {
        error = "cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)";
        return false;
    }
    // F10 belongs to the program, not to the menu bar.
    g_object_set(gtk_settings_get_default(), "gtk-menu-bar-accel", nullptr, nullptr);
    backend = new Backend;
    return true;
}

// Puts back the earlier hosts and destroys the window; with no backend installed it does nothing.
void Uninstall() {
    delete backend;
    backend = nullptr;
}

}  // namespace host::gtk
