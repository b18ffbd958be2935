#pragma once
#include <cstdint>
#include <string>

#include "host/Display.h"

class DirectDrawManager;
class MainScreen;

// A window class: a name and its style bits. Only registered classes make windows.
struct WindowClass {
    static constexpr uint32_t HRedraw = 0x2, VRedraw = 0x1, OwnDc = 0x20;
    std::string name;
    uint32_t style = 0;
    uint32_t background = 0;  // 0x00FFFFFF white unless set

    void Fill(const char* className);
    void Setup(const char* className) { Fill(className); }
    bool Register();
    void Unregister();
};
bool IsWindowClassRegistered(const std::string& name);

// A window object bound to its native window. The window-object list finds
// the object for a window, and every message goes to its HandleMessage.
class Window {
public:
    Window();
    virtual ~Window();
    virtual intptr_t HandleMessage(uint32_t message, uint64_t wParam, int64_t lParam);
    virtual void Reserved() {}

    // Makes the window (className null: "DefaultWindowClass"); the object's
    // HandleMessage sees MsgCreate with its handle already set and the
    // caller's parameter. Returns the handle, 0 on failure.
    host::WindowId Create(const char* className, const char* title, const host::HostRect& clientRect,
                          const host::MenuDescription* menu, int64_t param);

    host::WindowId hwnd = 0;

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
};

void InitWindowSystem(void* instance);
void ShutdownWindowSystem();
void RegisterWindowObject(Window* window);
int UnregisterWindowObject(Window* window);
Window* FindWindowObject(host::WindowId handle);
void DestroyAllWindowObjects();
int WindowObjectCount();
// The window procedure of every class: the object's handler, or the default one.
intptr_t WindowClassProc(host::WindowId handle, uint32_t message, uint64_t wParam, int64_t lParam);
intptr_t DefaultWindowProc(host::WindowId handle, uint32_t message, uint64_t wParam, int64_t lParam);
inline intptr_t DispatchMessage(const host::Message& m) {
    return WindowClassProc(m.window, m.code, m.wParam, m.lParam);
}

// Written by the 16-bit main screen: 1 when it draws no cursor of its own.
extern int NoSoftwareCursor;

// The main window: activation, painting through the main screen, the cursor,
// and the menu bar in full screen.
class MainWindow : public Window {
public:
    MainWindow();
    ~MainWindow() override = default;
    intptr_t HandleMessage(uint32_t message, uint64_t wParam, int64_t lParam) override;
    // Window <-> full screen; 0 without a display device, else 1.
    int ToggleScreenMode();

    DirectDrawManager* display = nullptr;
    MainScreen* screen = nullptr;
    int32_t active = 1;
    bool cursor = false;  // the arrow cursor was loaded
    bool menu = false;    // the window has a menu bar that full screen hides
    bool lostPrimary = false;
};

// Set by the main screen's paint hook (the 16-bit renderer): draws the given
// client rectangle. Empty until a main screen exists.
using MainScreenPaint = void (*)(MainScreen* screen, const host::HostRect& r, host::WindowId window);
void SetMainScreenPaint(MainScreenPaint paint);
