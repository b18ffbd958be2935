#pragma once
// The backend's own windows, shared by the display, the message boxes and the
// dialogs (inside host/gtk only).
#include <gtk/gtk.h>

#include <string>

namespace host::gtk {

// The main window, set by the display while it exists.
void SetMainWindow(GtkWindow* window);
GtkWindow* MainWindow();

// What a new box or dialog belongs to: the innermost modal window of ours
// that is open, else the main window (null before it exists).
GtkWindow* OwnerWindow();

// Makes a window the innermost modal one for the guard's lifetime.
class ModalWindow {
public:
    explicit ModalWindow(GtkWindow* window);
    ~ModalWindow();
    ModalWindow(const ModalWindow&) = delete;
    ModalWindow& operator=(const ModalWindow&) = delete;

private:
    GtkWindow* window_;
};

// The application is active while any of its windows has the focus: the
// display watches the focus of the dialogs and boxes too. WatchFocus hands
// a window's focus changes to the watcher (which only schedules a check).
void SetFocusWatcher(void (*watcher)(void* data), void* data);
void WatchFocus(GtkWidget* window);

// A caption as GTK marks mnemonics: '&' becomes '_', a literal '_' is
// doubled, "&&" is a literal '&'.
std::string MnemonicCaption(const std::string& caption);

}  // namespace host::gtk
