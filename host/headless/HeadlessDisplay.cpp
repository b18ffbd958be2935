/*
 * Simulates one window with its menu, input and message queue in plain fields that a test can set
 * and read. CreateWindow flattens the menu tree into a map from command id to state, and the menu
 * calls work on that map alone. Messages leave the queue in the order they were posted, and time
 * moves on in EndFrame if a clock is attached. The window id is 0 while no window exists, and ids
 * are not reused.
 */
#include "host/headless/HeadlessDisplay.h"

#include <stdexcept>

#include "host/TextConvert.h"

namespace host {

namespace {

// Walks popups recursively, but every command keeps the index of its bar entry in top, however
// deep it sits. RemoveTopMenu relies on that. If an id occurs twice, the later command replaces
// the earlier.
void AddItems(HeadlessDisplay& d, const std::vector<MenuItem>& list, int top) {
    for (const auto& i : list) {
        if (i.kind == MenuItem::Command) {
            HeadlessDisplay::ItemState s;
            s.radio = i.radio;
            s.topLevel = top;
            s.caption = Cp932FromUtf8(i.caption);
            d.items[i.id] = s;
        } else if (i.kind == MenuItem::Popup) {
            AddItems(d, i.children, top);
        }
    }
}

}  // namespace

HeadlessDisplay::HeadlessDisplay() {
    MonitorInfo m;
    m.description = "Headless Display";
    m.name = "headless";
    m.primary = true;
    m.area = desktop;
    for (auto [w, h] : {std::pair{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}}) {
        m.modes.push_back({w, h, 16, 60});
        m.modes.push_back({w, h, 32, 60});
    }
    monitors.push_back(m);
}

WindowId HeadlessDisplay::CreateWindow(const WindowParams& wp) {
    // One window at a time: a second request gets 0 until DestroyWindow has run.
    if (window_ != 0) return 0;
    window_ = nextId_++;
    title = wp.title;
    hasMenu_ = wp.menu != nullptr;
    menuBarVisible = hasMenu_;
    items.clear();
    topLevel.clear();
    if (wp.menu) {
        int top = 0;
        for (const auto& p : wp.menu->bar) {
            topLevel.push_back(Cp932FromUtf8(p.caption));
            AddItems(*this, p.children, top++);
        }
    }
    // A frame and a menu bar around the client area, like a desktop window.
    windowRect = {wp.rect.left - 2, wp.rect.top - (hasMenu_ ? 45 : 25), wp.rect.right + 2, wp.rect.bottom + 2};
    return window_;
}

void HeadlessDisplay::DestroyWindow(WindowId w) {
    if (!IsWindow(w)) return;
    frameSurface.Destroy();  // the view hears it before the window goes
    window_ = 0;
    shown = false;
}

void HeadlessDisplay::ClientSize(WindowId w, int& width, int& height) {
    width = IsWindow(w) ? 800 : 0;
    height = IsWindow(w) ? 600 : 0;
}

bool HeadlessDisplay::CursorPos(WindowId w, int& x, int& y) {
    if (!cursorKnown) return false;
    x = cursorX;
    y = cursorY;
    return true;
}

void HeadlessDisplay::EndFrame(bool repainted) {
    ++frames;
    if (repainted) ++repaintedFrames;
    if (clock) clock->Advance(frameStepMs);
}

void HeadlessDisplay::EnableMenuItem(WindowId w, int id, bool enabled) {
    auto it = items.find(id);
    // Ids not in the menu are ignored and stay out of menuLog.
    if (it == items.end()) return;
    it->second.enabled = enabled;
    menuLog.push_back(id);
}

bool HeadlessDisplay::IsMenuItemEnabled(WindowId w, int id) {
    auto it = items.find(id);
    return it != items.end() && it->second.enabled;
}

void HeadlessDisplay::CheckMenuRadioItem(WindowId w, int first, int last, int id) {
    for (auto& [k, s] : items) {
        // Checks id and clears the rest of the range in one pass; items outside first..last keep
        // their marks.
        if (k >= first && k <= last) s.checked = (k == id);
    }
    menuLog.push_back(id);
}

int HeadlessDisplay::CheckedMenuItem(WindowId w, int first, int last) {
    for (auto& [k, s] : items) {
        if (k >= first && k <= last && s.checked) return k;
    }
    return 0;
}

void HeadlessDisplay::SetMenuItemCaption(WindowId w, int id, const std::string& caption) {
    auto it = items.find(id);
    if (it != items.end()) it->second.caption = caption;
}

std::string HeadlessDisplay::MenuItemCaption(WindowId w, int id) {
    auto it = items.find(id);
    return it == items.end() ? std::string() : it->second.caption;
}

void HeadlessDisplay::RemoveTopMenu(WindowId w, int position) {
    if (position < 0 || position >= static_cast<int>(topLevel.size())) return;
    topLevel.erase(topLevel.begin() + position);
    for (auto it = items.begin(); it != items.end();) {
        // Commands of the removed popup go, and those behind it move up to match topLevel.
        // Removing position 1 erases the items with index 1 and turns index 2 into 1.
        if (it->second.topLevel == position) {
            it = items.erase(it);
        } else {
            if (it->second.topLevel > position) --it->second.topLevel;
            ++it;
        }
    }
}

bool HeadlessDisplay::PeekMessage(Message& out) {
    if (queue.empty()) return false;
    out = queue.front();
    queue.pop_front();
    return true;
}

void HeadlessDisplay::WaitMessage() {
    // onWait gets one chance to post something. If the queue is still empty, the throw ends a wait
    // that would otherwise hang the test.
    if (queue.empty() && onWait) onWait();
    if (queue.empty()) throw std::logic_error("headless display: waiting for a message that nothing will send");
}

bool HeadlessDisplay::ReadKeyboard(uint8_t out[256]) {
    if (keyboardFails) return false;
    for (int i = 0; i < 256; ++i) out[i] = keys[i];
    return true;
}

bool HeadlessDisplay::ReadMouse(MouseState& out) {
    if (mouseFails) return false;
    out = mouse;
    // Motion is relative, so it is handed out once; the buttons stay as scripted until changed.
    mouse.dx = mouse.dy = mouse.dz = 0;
    return true;
}

void HeadlessDisplay::ReleaseAll() {
    // Releases keys and buttons only; motion not yet read stays pending.
    for (auto& k : keys) k = 0;
    for (auto& b : mouse.buttons) b = 0;
}

}  // namespace host
