#include "host/gtk/GtkWindows.h"

#include <algorithm>
#include <vector>

namespace host::gtk {
namespace {

GtkWindow* mainWindow = nullptr;
std::vector<GtkWindow*> modalWindows;

}  // namespace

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
