#pragma once
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "host/Display.h"
#include "host/headless/HeadlessClock.h"
#include "host/headless/HeadlessFrameSurface.h"

namespace host {

// A display without a screen, for tests and batch runs: scripted messages,
// keys and mouse, recorded menu states and captured frames. EndFrame advances
// the virtual clock (when one is given) by a fixed step and never sleeps.
class HeadlessDisplay : public Display {
public:
    HeadlessDisplay();

    HostRect DesktopRect() override { return desktop; }
    std::vector<MonitorInfo> Monitors() override { return monitors; }

    WindowId CreateWindow(const WindowParams& wp) override;
    void DestroyWindow(WindowId w) override;
    bool IsWindow(WindowId w) override { return w != 0 && w == window_; }
    void ShowWindow(WindowId w) override { shown = IsWindow(w); }
    void SetTitle(WindowId w, const std::string& t) override { title = t; }
    void ClientSize(WindowId w, int& width, int& height) override;
    HostRect WindowRect(WindowId w) override { return windowRect; }
    void MoveWindow(WindowId w, const HostRect& r) override { windowRect = r; }
    void SetFullScreen(WindowId w, bool on) override { fullScreen = on; }
    bool IsFullScreen(WindowId w) override { return fullScreen; }
    bool CursorPos(WindowId w, int& x, int& y) override;
    void SetCursorVisible(WindowId w, bool visible) override { cursorVisible = visible; }

    FrameSurface* Frame(WindowId w) override { return IsWindow(w) ? &frameSurface : nullptr; }
    void EndFrame(bool repainted) override;

    bool HasMenu(WindowId w) override { return hasMenu_; }
    void EnableMenuItem(WindowId w, int id, bool enabled) override;
    bool IsMenuItemEnabled(WindowId w, int id) override;
    void CheckMenuRadioItem(WindowId w, int first, int last, int id) override;
    int CheckedMenuItem(WindowId w, int first, int last) override;
    void SetMenuItemCaption(WindowId w, int id, const std::string& caption) override;
    std::string MenuItemCaption(WindowId w, int id) override;
    void RemoveTopMenu(WindowId w, int position) override;
    void SetMenuBarVisible(WindowId w, bool visible) override { menuBarVisible = visible && hasMenu_; }
    bool IsMenuBarVisible(WindowId w) override { return menuBarVisible; }

    bool PeekMessage(Message& out) override;
    void WaitMessage() override;
    void PostMessage(const Message& m) override { queue.push_back(m); }

    bool ReadKeyboard(uint8_t keys[256]) override;
    bool ReadMouse(MouseState& out) override;

    // Scripting helpers.
    WindowId Window() const { return window_; }
    void Post(uint32_t code, uint64_t wParam = 0, int64_t lParam = 0) {
        queue.push_back({window_, code, wParam, lParam});
    }
    void SetKey(uint8_t scanCode, bool down) { keys[scanCode] = down ? 0x80 : 0; }
    void ReleaseAll();

    // The scripted state, open to tests.
    HostRect desktop{0, 0, 1280, 1024};
    std::vector<MonitorInfo> monitors;
    std::string title;
    bool shown = false;
    bool fullScreen = false;
    bool cursorVisible = true;
    bool menuBarVisible = false;
    HostRect windowRect;
    int cursorX = 0, cursorY = 0;
    bool cursorKnown = true;
    uint8_t keys[256] = {};
    MouseState mouse;  // dx, dy, dz are used up by each read
    bool keyboardFails = false;
    bool mouseFails = false;
    std::deque<Message> queue;
    std::function<void()> onWait;  // called when WaitMessage finds the queue empty

    HeadlessFrameSurface frameSurface{800, 600};  // the window's picture
    int frames = 0;
    int repaintedFrames = 0;
    HeadlessClock* clock = nullptr;  // advanced by frameStepMs at each EndFrame
    uint32_t frameStepMs = 16;

    struct ItemState {
        bool enabled = true;
        bool checked = false;
        bool radio = false;
        int topLevel = 0;
        std::string caption;  // CP932
    };
    std::map<int, ItemState> items;
    std::vector<std::string> topLevel;  // captions of the bar's popups, CP932
    std::vector<int> menuLog;           // ids whose state changed, in order

private:
    WindowId window_ = 0;
    WindowId nextId_ = 1;
    bool hasMenu_ = false;
};

}  // namespace host
