#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/FrameSurface.h"
#include "host/HostRect.h"
#include "host/MenuDescription.h"
#include "host/ScopedInstall.h"

namespace host {

// A native window, as the host layer names it; 0 is none.
using WindowId = uint32_t;

// The messages a window object receives, with the meanings of the system's
// own window messages. Codes are our own.
enum MessageCode : uint32_t {
    MsgNull = 0,
    MsgCreate,       // lParam: the creator's parameter
    MsgPaint,        // the client area must be drawn again
    MsgClose,        // the user asked to close the window
    MsgQuit,         // the end of the program was asked (PostQuit)
    MsgActivateApp,  // wParam 1: the application became active, 0: inactive
    MsgActivate,     // wParam: ActivateInactive / ActivateActive / ActivateClick
    MsgChar,         // wParam: a CP932 byte typed; lParam: repeat count and scan code
    MsgCommand,      // wParam: the command id (low 16 bits)
    MsgSetCursor,    // lParam low word: HitClient when over the client area
    MsgMouseMove,    // lParam: x in bits 0-15, y in bits 16-31 (client, signed)
    MsgDestroy,
};
constexpr uint64_t ActivateInactive = 0, ActivateActive = 1, ActivateClick = 2;
constexpr int64_t HitClient = 1;

inline int64_t PackPoint(int x, int y) {
    return static_cast<int64_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}
inline int PointX(int64_t l) {
    return static_cast<int16_t>(l & 0xFFFF);
}
inline int PointY(int64_t l) {
    return static_cast<int16_t>((l >> 16) & 0xFFFF);
}

struct Message {
    WindowId window = 0;
    uint32_t code = MsgNull;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// A display mode the backend can show a full-screen window at.
struct DisplayMode {
    int width = 0, height = 0, bpp = 0, refresh = 0;
};

// One monitor: the display driver records are made from these.
struct MonitorInfo {
    std::string description;  // CP932
    std::string name;         // CP932
    bool primary = false;
    HostRect area;
    std::vector<DisplayMode> modes;
};

// The relative mouse since the last read, and the buttons (high bit = down).
struct MouseState {
    int dx = 0, dy = 0, dz = 0;
    uint8_t buttons[4] = {0, 0, 0, 0};
};

struct WindowParams {
    std::string title;                      // CP932
    HostRect rect;                          // the client area in desktop coordinates
    const MenuDescription* menu = nullptr;  // null: no menu bar
};

// The window system: one main window with its menu bar, its message queue,
// keyboard and mouse, and the frames shown in it.
class Display {
public:
    virtual ~Display() = default;

    // The desktop (the primary monitor) and every monitor.
    virtual HostRect DesktopRect() = 0;
    virtual std::vector<MonitorInfo> Monitors() = 0;

    // Windows. Only the main window is native; others are refused (0).
    virtual WindowId CreateWindow(const WindowParams& wp) = 0;
    virtual void DestroyWindow(WindowId w) = 0;
    virtual bool IsWindow(WindowId w) = 0;
    virtual void ShowWindow(WindowId w) = 0;
    virtual void SetTitle(WindowId w, const std::string& title) = 0;
    // The client area's size in frame pixels (800 x 600 for the main window).
    virtual void ClientSize(WindowId w, int& width, int& height) = 0;
    // The window's rectangle on the desktop (its frame and menu included) and moving it.
    virtual HostRect WindowRect(WindowId w) = 0;
    virtual void MoveWindow(WindowId w, const HostRect& windowRect) = 0;
    // Full screen: the monitor's own mode, the frame scaled with its aspect kept.
    virtual void SetFullScreen(WindowId w, bool on) = 0;
    virtual bool IsFullScreen(WindowId w) = 0;
    // The pointer in client (frame) coordinates; it may lie outside the client area.
    virtual bool CursorPos(WindowId w, int& x, int& y) = 0;
    // Shows or hides the pointer over the client area.
    virtual void SetCursorVisible(WindowId w, bool visible) = 0;

    // The client area as the drawing engine shows frames in it (800 x 600,
    // scaled by the backend in full screen); null without the window.
    virtual FrameSurface* Frame(WindowId w) = 0;
    // Called once per frame after the repaint step; paces repainted frames to
    // the display's refresh.
    virtual void EndFrame(bool repainted) = 0;

    // The menu bar, by command id.
    virtual bool HasMenu(WindowId w) = 0;
    virtual void EnableMenuItem(WindowId w, int id, bool enabled) = 0;
    virtual bool IsMenuItemEnabled(WindowId w, int id) = 0;
    virtual void CheckMenuRadioItem(WindowId w, int first, int last, int id) = 0;
    virtual int CheckedMenuItem(WindowId w, int first, int last) = 0;                     // 0 when none
    virtual void SetMenuItemCaption(WindowId w, int id, const std::string& caption) = 0;  // CP932
    virtual std::string MenuItemCaption(WindowId w, int id) = 0;                          // CP932
    virtual void RemoveTopMenu(WindowId w, int position) = 0;
    virtual void SetMenuBarVisible(WindowId w, bool visible) = 0;
    virtual bool IsMenuBarVisible(WindowId w) = 0;

    // The message queue. PeekMessage pumps the native events that are pending
    // without blocking and takes the next message; WaitMessage blocks until
    // one is there.
    virtual bool PeekMessage(Message& out) = 0;
    virtual void WaitMessage() = 0;
    virtual void PostMessage(const Message& m) = 0;

    // Keyboard state by DirectInput scan code (high bit = down), and the mouse.
    virtual bool ReadKeyboard(uint8_t keys[256]) = 0;
    virtual bool ReadMouse(MouseState& out) = 0;
};

// The process-wide display. A program installs its backend before anything
// asks for the display; asking with none installed is a fault of the program
// and ends it with a message (there is no silent headless fallback).
Display& GetDisplay();
// Installs a display (null: none); returns the one installed before.
Display* SetDisplay(Display* display);
using ScopedDisplay = ScopedInstall<Display*, SetDisplay>;

inline void PostQuit(WindowId w = 0) {
    GetDisplay().PostMessage({w, MsgQuit, 0, 0});
}

}  // namespace host
