/*
 * Runs the display device over the host display: it picks a monitor, settles on a mode and holds a
 * primary and a back surface. Init copies the monitor's mode list into the module record, steps
 * through fallbacks until a mode matches or a window has to do, then calls CreateSurfaces.
 * SetFullScreen later drops both surfaces and has them made again, with savedWindowRect carrying
 * the window's place across. CreateSurfaces needs directDraw, which Init sets and ReleaseAll
 * clears, so Init has to come first.
 */
#include "platform/DirectDrawManager.h"

#include <cstdarg>
#include <cstring>

#include "foundation/Cp932.h"
#include "foundation/DebugOutput.h"
#include "host/MessageBoxHost.h"

DirectDrawManager* DisplayDevice = nullptr;

namespace {

struct Module {
    DisplayDriverRecord drivers[kMaxDisplayDrivers];
    int driverCount = 0;
    std::vector<host::DisplayMode> modes;
    DriverDialogHandler dialog = nullptr;
};

Module& M() {
    static Module m;
    return m;
}

void Notice(host::WindowId owner, const char* text) {
    ShowMessageBox(text, "DirectDraw 初期化", host::mb::Ok);
}

}  // namespace

void SetDriverDialogHandler(DriverDialogHandler handler) {
    M().dialog = handler;
}

// The pointer leads into the module's own table, which the next ChooseDisplayDriver call
// overwrites.
const DisplayDriverRecord* DisplayDrivers(int& count) {
    count = M().driverCount;
    return M().drivers;
}

int ChooseDisplayDriver() {
    Module& m = M();
    std::vector<host::MonitorInfo> monitors = host::GetDisplay().Monitors();
    m.driverCount = 0;
    for (size_t i = 0; i < monitors.size() && m.driverCount < kMaxDisplayDrivers; ++i) {
        // Records and monitors are filled in step from 0, so a record's index is also its
        // monitor's index; Init relies on this.
        DisplayDriverRecord& r = m.drivers[m.driverCount];
        std::memset(&r, 0, sizeof r);
        cp932::CopyBounded(r.description, sizeof r.description, monitors[i].description);
        cp932::CopyBounded(r.name, sizeof r.name, monitors[i].name);
        r.guid[0] = static_cast<uint8_t>(i);
        // This points into the table record itself, so a copied record still refers to the table's
        // guid.
        r.guidPointer = monitors[i].primary ? nullptr : r.guid;
        r.monitor = static_cast<int>(i);
        ++m.driverCount;
    }
    if (m.driverCount == 0) return -1;
    int chosen = m.dialog ? m.dialog(m.drivers, m.driverCount) : 0;
    if (chosen < 0 || chosen >= m.driverCount) chosen = 0;
    return chosen;
}

// With 640x480 listed at 16 bits and 60 Hz alone, asking for 16 bits at 75 gives 1, for 24 bits
// gives 2, and for 800x600 gives 3. A refresh of 0 accepts any rate, so it never gives 1.
int MatchDisplayMode(const std::vector<host::DisplayMode>& modes, int width, int height, int bpp, int refresh) {
    bool sizeDepth = false, size = false;
    for (const auto& m : modes) {
        if (m.width != width || m.height != height) continue;
        size = true;
        if (m.bpp != bpp) continue;
        sizeDepth = true;
        if (refresh != 0 && m.refresh == refresh) return 0;
    }
    if (refresh != 0) return sizeDepth ? 1 : size ? 2 : 3;
    return sizeDepth ? 0 : size ? 2 : 3;
}

int MatchDisplayMode(int width, int height, int bpp, int refresh) {
    return MatchDisplayMode(M().modes, width, height, bpp, refresh);
}

// Hands result back unchanged, so a caller can show the box and return the error in one statement.
uint32_t DirectDrawErrorBox(host::WindowId owner, uint32_t result, const char* format, ...) {
    char text[128];
    va_list ap;
    va_start(ap, format);
    cp932::VFormatBounded(text, sizeof text, format, ap);
    va_end(ap);
    ShowMessageBox(text, "DirectDraw Initialize", host::mb::Ok);
    return result;
}

uint32_t ProbeDirectXVersion() {
    return 0x800;
}

// For three nodes, node 0 links to null, node 1 to node 0 and node 2 to node 1, so the last node
// is the head of the chain. The array must hold 2 * n words.
void InitFreeChain(void** nodes, int n) {
    void** previous = nullptr;
    for (int i = 0; i < n; ++i) {
        void** node = nodes + 2 * i;
        node[0] = previous;
        node[1] = nullptr;
        previous = node;
    }
}

DirectDrawManager::DirectDrawManager(int count) : nodePool(static_cast<size_t>(count > 0 ? count : 0) * 2) {
    nodeCount = count;
    if (count > 0) InitFreeChain(nodePool.data(), count);
}

DirectDrawManager::~DirectDrawManager() {
    ReleaseAll();
}

void DirectDrawManager::ReleaseAll() {
    primary.reset();
    back.reset();
    directDraw = false;
}

uint32_t DirectDrawManager::Init(host::WindowId window, int w, int h, int depth, bool fullScreen, bool chooseDriver,
                                 int rate) {
    host::Display& d = host::GetDisplay();
    hwnd = window;
    primary.reset();
    directDraw = false;
    savedFullScreen = d.IsFullScreen(window);
    savedWindowRect = d.WindowRect(window);

    int chosen = 0;
    if (chooseDriver) chosen = ChooseDisplayDriver();
    std::vector<host::MonitorInfo> monitors = d.Monitors();
    // Without a primary monitor the choice stays at 0. An empty monitor list fails the range check
    // below.
    if (!chooseDriver) {
        for (size_t i = 0; i < monitors.size(); ++i) {
            if (monitors[i].primary) {
                chosen = static_cast<int>(i);
                break;
            }
        }
    }
    if (chosen < 0 || chosen >= static_cast<int>(monitors.size())) {
        ReleaseAll();
        return DirectDrawErrorBox(window, DisplayErrNoDriver, "DirectX 7 がインストールされていません。");
    }
    monitor = chosen;
    directDraw = true;

    Module& m = M();
    m.modes = monitors[static_cast<size_t>(chosen)].modes;
    if (m.modes.size() > kMaxDisplayModes) m.modes.resize(kMaxDisplayModes);

    // The loop ends because each retry removes its own cause: a rate of 0 cannot give 1 again, and
    // the depth moves only from 16 to 24 to 32. Asking for 16 bits at 75 Hz where the size exists
    // at 32 bits and 60 Hz goes 24, 32, then rate 0, and matches.
    while (true) {
        int match = MatchDisplayMode(w, h, depth, rate);
        if (match == 0) break;
        if (match == 1) {
            if (fullScreen) Notice(window, "リフレッシュレートをデフォルトに変更します。");
            rate = 0;
            continue;
        }
        if (match == 2 && depth == 16) {
            depth = 24;
            continue;
        }
        if (match == 2 && depth == 24) {
            depth = 32;
            continue;
        }
        // Reached when the size is missing or no depth is left to try; the window then keeps the
        // depth and rate reached so far.
        if (fullScreen) Notice(window, "ウィンドウモードに変更します。");
        fullScreen = false;
        break;
    }
    width = w;
    height = h;
    bpp = depth;
    refresh = rate;
    uint32_t r = CreateSurfaces(fullScreen);
    if (r != 0) {
        ReleaseAll();
        d.SetFullScreen(window, savedFullScreen);
        d.MoveWindow(window, savedWindowRect);
    }
    return r;
}

uint32_t DirectDrawManager::CreateSurfaces(bool fullScreen) {
    host::Display& d = host::GetDisplay();
    if (!directDraw) return DirectDrawErrorBox(hwnd, DisplayErrNoDriver, "CreateSurface FAILED");
    int surfaceBpp = bpp > 0 ? bpp : 32;
    if (fullScreen) {
        windowed = 0;
        savedWindowRect = d.WindowRect(hwnd);
        d.SetFullScreen(hwnd, true);
        primary = std::make_unique<host::DeviceSurface>(width, height, surfaceBpp);
        back = std::make_unique<host::DeviceSurface>(width, height, surfaceBpp);
    } else {
        windowed = 1;
        savedWindowRect = d.WindowRect(hwnd);
        primary = std::make_unique<host::DeviceSurface>(width, height, surfaceBpp);
        back = std::make_unique<host::DeviceSurface>(width, height, surfaceBpp);
    }
    int cw = 0, ch = 0;
    d.ClientSize(hwnd, cw, ch);
    clientRect = {0, 0, cw, ch};
    host::HostRect wr = d.WindowRect(hwnd);
    clientScreenRect = {wr.left, wr.top, wr.left + cw, wr.top + ch};
    return 0;
}

// Two cases act: on while windowed enters full screen, off while full screen leaves it. The other
// two return without touching the surfaces. If entering fails, control falls through to the code
// that goes back to a window.
void DirectDrawManager::SetFullScreen(int on) {
    host::Display& d = host::GetDisplay();
    if (on && windowed) {
        savedWindowRect = d.WindowRect(hwnd);
        primary.reset();
        back.reset();
        if (CreateSurfaces(true) == 0) return;
    } else if (!(!on && !windowed)) {
        return;
    }
    primary.reset();
    back.reset();
    d.SetFullScreen(hwnd, false);
    // The window moves back before CreateSurfaces runs, because that call records the current
    // window rectangle as the saved one.
    d.MoveWindow(hwnd, savedWindowRect);
    CreateSurfaces(false);
}

uint32_t DirectDrawManager::ClearBackSurface(uint32_t colour) {
    if (!back) return DisplayErrNoDriver;
    uint8_t* p = back->Lock();
    if (!p) return DisplayErrNoDriver;
    int bytes = (back->Bpp() + 7) / 8;
    for (int y = 0; y < back->Height(); ++y) {
        uint8_t* row = p + static_cast<size_t>(y) * static_cast<size_t>(back->Pitch());
        for (int x = 0; x < back->Width(); ++x) {
            // Writes the low byte first: 0x112233 on a 24-bit surface becomes the bytes 33, 22,
            // 11.
            for (int b = 0; b < bytes; ++b) row[x * bytes + b] = static_cast<uint8_t>(colour >> (8 * b));
        }
    }
    back->Unlock();
    return 0;
}

void DirectDrawManager::RestoreDisplayMode() {
    if (!windowed && hwnd) host::GetDisplay().SetFullScreen(hwnd, false);
}
