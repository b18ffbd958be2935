/*
 * Keeps the process-wide window state that display, boxes and dialogs share: the main window, a
 * stack of open modal windows, and one callback for focus changes. A ModalWindow guard pushes its
 * window and takes it off again, and OwnerWindow reads the top of that stack. The globals have no
 * locking, and SetFocusWatcher replaces the previous watcher.
 */
#include "host/gtk/GtkWindows.h"

#include <algorithm>
#include <vector>

namespace host::gtk {
namespace {

GtkWindow* mainWindow = nullptr;
std::vector<GtkWindow*> modalWindows;
void (*focusWatcher)(void*) = nullptr;
void* focusWatcherData = nullptr;

gboolean OnFocusChange(GtkWidget*, GdkEventFocus*, gpointer) {
    if (focusWatcher) focusWatcher(focusWatcherData);
    // FALSE lets GTK go on with its own focus handling.
    return FALSE;
}

}  // namespace

void SetFocusWatcher(void (*watcher)(void*), void* data) {
    focusWatcher = watcher;
    focusWatcherData = data;
}

void WatchFocus(GtkWidget* window) {
    g_signal_connect(window, "focus-in-event", G_CALLBACK(OnFocusChange), nullptr);
    g_signal_connect(window, "focus-out-event", G_CALLBACK(OnFocusChange), nullptr);
}

void SetMainWindow(GtkWindow* window) {
    mainWindow = window;
}

GtkWindow* MainWindow() {
    return mainWindow;
}

GtkWindow* OwnerWindow() {
    return modalWindows.empty() ? mainWindow : modalWindows.back();
}

ModalWindow::ModalWindow(GtkWindow* window) : window_(window) {
    modalWindows.push_back(window);
}

ModalWindow::~ModalWindow() {
    // Searched from the top, because guards may end out of order; next(it).base() is the forward
    // iterator to the element found.
    auto it = std::find(modalWindows.rbegin(), modalWindows.rend(), window_);
    if (it != modalWindows.rend()) modalWindows.erase(std::next(it).base());
}

std::string MnemonicCaption(const std::string& caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        char c = caption[i];
        if (c == '_') {
            out += "__";
        } else if (c == '&' && i + 1 < caption.size() && caption[i + 1] == '&') {
            out += '&';
            ++i;
        } else if (c == '&') {
            out += '_';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace host::gtk
