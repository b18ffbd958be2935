/*
 * Ties native window handles to Window objects and sends each message to the right one.
 * WindowClassProc looks the handle up in the shared list and calls the object's virtual
 * HandleMessage, or DefaultWindowProc when no object has that handle. The list, the registered
 * class names and the paint hook live in one Module. InitWindowSystem has to run before a window
 * of the default class is created, because Create refuses unregistered names. MainWindow adds
 * activation, recovery of lost surfaces, painting and the full-screen menu bar.
 */
#include "platform/Window.h"

#include <algorithm>
#include <set>
#include <vector>

#include "platform/DirectDrawManager.h"
#include "platform/Input.h"
#include "platform/SurfaceTable.h"

int NoSoftwareCursor = 1;

namespace {

struct Module {
    std::vector<Window*> list;  // newest first
    std::set<std::string> classes;
    WindowClass* defaultClass = nullptr;
    void* instance = nullptr;
    MainScreenPaint paint = nullptr;
};

// A function-local static is built on the first call, so even a Window constructed during static
// initialisation finds a ready list.
Module& M() {
    static Module m;
    return m;
}

}  // namespace

void WindowClass::Fill(const char* className) {
    name = className ? className : "";
    style = HRedraw | VRedraw;
    background = 0x00FFFFFF;
}

// False for an empty name or one already in the set; a repeat leaves the set unchanged.
bool WindowClass::Register() {
    return !name.empty() && M().classes.insert(name).second;
}
void WindowClass::Unregister() {
    M().classes.erase(name);
}
bool IsWindowClassRegistered(const std::string& name) {
    return M().classes.count(name) != 0;
}

void InitWindowSystem(void* instance) {
    Module& m = M();
    m.instance = instance;
    // This forgets listed windows without deleting them.
    m.list.clear();
    m.defaultClass = new WindowClass;
    m.defaultClass->Setup("DefaultWindowClass");
    m.defaultClass->Register();
}

void ShutdownWindowSystem() {
    Module& m = M();
    // Windows go first, while the default class is still registered.
    DestroyAllWindowObjects();
    if (m.defaultClass) {
        m.defaultClass->Unregister();
        delete m.defaultClass;
        m.defaultClass = nullptr;
    }
}

void RegisterWindowObject(Window* window) {
    auto& l = M().list;
    // Listing an object twice keeps one entry at its old place.
    if (std::find(l.begin(), l.end(), window) == l.end()) l.insert(l.begin(), window);
}

int UnregisterWindowObject(Window* window) {
    auto& l = M().list;
    auto it = std::find(l.begin(), l.end(), window);
    if (it == l.end()) return 0;
    l.erase(it);
    return 1;
}

Window* FindWindowObject(host::WindowId handle) {
    // Objects without a native window hold handle 0, so a search for 0 would otherwise return one
    // of them.
    if (handle == 0) return nullptr;
    for (Window* w : M().list) {
        if (w->hwnd == handle) return w;
    }
    return nullptr;
}

void DestroyAllWindowObjects() {
    // Each deletion changes the list, so the front is read afresh instead of keeping an iterator.
    // The listed objects must have been made with new.
    while (!M().list.empty()) {
        Window* w = M().list.front();
        delete w;  // its destructor unlists it
    }
}

int WindowObjectCount() {
    return static_cast<int>(M().list.size());
}

intptr_t DefaultWindowProc(host::WindowId handle, uint32_t message, uint64_t wParam, int64_t lParam) {
    if (message == host::MsgClose) host::GetDisplay().DestroyWindow(handle);
    return 0;
}

intptr_t WindowClassProc(host::WindowId handle, uint32_t message, uint64_t wParam, int64_t lParam) {
    Window* w = FindWindowObject(handle);
    if (w) return w->HandleMessage(message, wParam, lParam);
    return DefaultWindowProc(handle, message, wParam, lParam);
}

Window::Window() {
    // The handle is still 0 here, so FindWindowObject can't return this object until Create sets
    // it.
    RegisterWindowObject(this);
}

Window::~Window() {
    // The native window may already be gone. A message dispatched during DestroyWindow would reach
    // Window::HandleMessage, as the derived part has been destroyed by now.
    if (hwnd && host::GetDisplay().IsWindow(hwnd)) host::GetDisplay().DestroyWindow(hwnd);
    UnregisterWindowObject(this);
}

intptr_t Window::HandleMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
    if (message == host::MsgClose) {
        // Returning here keeps DefaultWindowProc from destroying the window on close.
        host::PostQuit(hwnd);
        return 0;
    }
    return DefaultWindowProc(hwnd, message, wParam, lParam);
}

host::WindowId Window::Create(const char* className, const char* title, const host::HostRect& clientRect,
                              const host::MenuDescription* menu, int64_t param) {
    std::string cls = className ? className : "DefaultWindowClass";
    if (!IsWindowClassRegistered(cls)) return 0;
    host::WindowParams wp;
    wp.title = title ? title : "";
    wp.rect = clientRect;
    wp.menu = menu;
    host::WindowId id = host::GetDisplay().CreateWindow(wp);
    hwnd = id;
    // Called directly, because the list could not match the handle before hwnd was set. The
    // handler's result is ignored.
    if (id) HandleMessage(host::MsgCreate, 0, param);
    return hwnd;
}

MainWindow::MainWindow() = default;

void SetMainScreenPaint(MainScreenPaint paint) {
    M().paint = paint;
}

int MainWindow::ToggleScreenMode() {
    if (!display) return 0;
    host::Display& d = host::GetDisplay();
    if (display->windowed) {
        if (menu) d.SetMenuBarVisible(hwnd, false);
        display->SetFullScreen(1);
        // Still windowed means the switch failed, so the hidden menu bar comes back. The method
        // returns 1 even then.
        if (display->windowed && menu) d.SetMenuBarVisible(hwnd, true);
    } else {
        if (menu) d.SetMenuBarVisible(hwnd, true);
        display->SetFullScreen(0);
    }
    return 1;
}

intptr_t MainWindow::HandleMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
    host::Display& d = host::GetDisplay();
    switch (message) {
        case host::MsgActivate:
            if ((wParam & 0xFFFF) == host::ActivateActive || (wParam & 0xFFFF) == host::ActivateClick) {
                AcquireInput();
                return 0;
            }
            break;
        case host::MsgPaint:
            // Tried before the checks below, so a lost primary is restored even when there is
            // nothing to paint with.
            if (display) display->RestorePrimaryIfLost();
            if (!display || !screen || !M().paint) break;
            M().paint(screen, {0, 0, 800, 600}, display->hwnd);
            return 0;
        case host::MsgActivateApp:
            if (wParam) {
                active = 1;
                if (display) display->Activate();
                // A loss noted at deactivation is repaired here, the primary surface before the
                // pictures in the surface table.
                if (lostPrimary) {
                    lostPrimary = false;
                    AcquireInput();
                    if (display) display->RestorePrimaryIfLost();
                    RestoreLostSurfaces();
                }
            } else {
                if (display) {
                    display->Deactivate();
                    // Only set here, so the mark stays until the next activation clears it.
                    if (display->PrimaryLost()) lostPrimary = true;
                }
                active = 0;
            }
            AcquireInput();
            return 0;
        case host::MsgSetCursor:
            if (NoSoftwareCursor == 0 && (lParam & 0xFFFF) == host::HitClient) {
                // Over the client area the main screen draws the pointer itself.
                d.SetCursorVisible(hwnd, !active && cursor);
                return 0;
            }
            break;
        case host::MsgMouseMove:
            // In full screen a move at y 0 or 1 reveals the hidden bar, and a move that arrives
            // while it is shown hides it.
            if (display && !display->windowed && menu) {
                int y = host::PointY(lParam);
                bool shown = d.IsMenuBarVisible(hwnd);
                if ((y == 0 || y == 1) && !shown) {
                    d.SetMenuBarVisible(hwnd, true);
                    return 0;
                }
                if (shown) {
                    d.SetMenuBarVisible(hwnd, false);
                    return 0;
                }
            }
            break;
        default:
            break;
    }
    return Window::HandleMessage(message, wParam, lParam);
}
