#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "host/DeviceSurface.h"
#include "host/Display.h"

// One display driver (a monitor of the host display), as the driver choice lists it.
struct DisplayDriverRecord {
    char description[128];
    char name[128];
    const uint8_t* guidPointer;  // null for the primary display driver, else guid
    uint8_t guid[16];
    int monitor;  // index into the display's monitors
};

// Asks the user to choose a driver; returns the index chosen or -1. The
// shell installs the dialog; without one the first driver is taken.
using DriverDialogHandler = int (*)(const DisplayDriverRecord* records, int count);
void SetDriverDialogHandler(DriverDialogHandler handler);

constexpr int kMaxDisplayDrivers = 32;
constexpr int kMaxDisplayModes = 1024;
constexpr uint32_t DisplayErrNoDriver = 0x88760000 | 521;  // the display object could not be made

// Fills the driver table from the display's monitors (at most 32), asks the
// dialog, and returns the chosen record (a cancelled dialog takes record 0).
int ChooseDisplayDriver();
const DisplayDriverRecord* DisplayDrivers(int& count);

// Matches a mode against a table: 0 exact; 1 only the refresh rate is
// missing; 2 the size exists at another depth; 3 the size does not exist.
int MatchDisplayMode(const std::vector<host::DisplayMode>& modes, int width, int height, int bpp, int refresh);
// The same over the mode table of the last Init.
int MatchDisplayMode(int width, int height, int bpp, int refresh);

// A box captioned "DirectDraw Initialize"; returns result.
uint32_t DirectDrawErrorBox(host::WindowId owner, uint32_t result, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The installed display level: constant on this platform.
uint32_t ProbeDirectXVersion();

// The display device over the host display: full screen or window, the mode
// fallbacks, and the primary and back surfaces (which only meet loss and restore).
class DirectDrawManager {
public:
    explicit DirectDrawManager(int nodeCount);
    ~DirectDrawManager();
    DirectDrawManager(const DirectDrawManager&) = delete;
    DirectDrawManager& operator=(const DirectDrawManager&) = delete;

    uint32_t Init(host::WindowId window, int width, int height, int bpp, bool fullScreen, bool chooseDriver,
                  int refresh);
    uint32_t CreateSurfaces(bool fullScreen);
    void SetFullScreen(int on);
    void ReleaseAll();
    void Activate() { inactive = 0; }
    void Deactivate() { inactive = 1; }
    uint32_t ClearBackSurface(uint32_t colour);
    // Leaves full screen at the end of the run.
    void RestoreDisplayMode();

    bool PrimaryLost() const { return primary && primary->IsLost(); }
    void RestorePrimaryIfLost() {
        if (PrimaryLost()) primary->Restore();
    }

    bool directDraw = false;  // the display object exists
    std::unique_ptr<host::DeviceSurface> primary;
    std::unique_ptr<host::DeviceSurface> back;
    int32_t inactive = 0;
    host::WindowId hwnd = 0;
    int32_t windowed = 0;
    host::HostRect clientRect, clientScreenRect, savedWindowRect;
    int32_t width = 0, height = 0, bpp = 0, refresh = 0;
    bool savedFullScreen = false;
    int32_t presentEnabled = 1;
    std::vector<void*> nodePool;  // two-word nodes chained at construction
    int32_t nodeCount = 0;
    int monitor = 0;
};

// Links n two-word nodes {link, value}: each link points to the node before it.
void InitFreeChain(void** nodes, int n);

// The display device of the run: null before start-up and after shutdown.
extern DirectDrawManager* DisplayDevice;
