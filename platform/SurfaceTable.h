#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/DeviceSurface.h"

class DirectDrawManager;

// A packed DIB (header, colour table, bottom-up rows padded to 4 bytes) or a
// BMP file image, checked before use: every size and offset lies inside the bytes.
// Not called DibView: that is the drawing library's view class, and two types
// of one name in one program share their inline constructors' symbols, so the
// linker would build one of them with the other's constructor.
struct SurfaceDib {
    int width = 0;
    int height = 0;  // rows, always positive
    bool topDown = false;
    int bpp = 0;                       // 1, 4, 8, 16, 24 or 32
    int stride = 0;                    // bytes per row
    const uint8_t* colours = nullptr;  // B, G, R, reserved quads
    int colourCount = 0;
    const uint8_t* bits = nullptr;
};
// bits null: the rows follow the header and colour table. False when damaged.
bool ParseDib(const uint8_t* data, size_t size, const uint8_t* bits, SurfaceDib& out);
bool ParseBmpFile(const uint8_t* data, size_t size, SurfaceDib& out);

struct PaletteEntry {
    uint8_t red, green, blue, flags;
};

// One record of the picture-surface table: a surface and where its picture
// comes from, so that it can be made or filled again after a loss.
struct SurfaceRecord {
    int32_t kind = 0;  // 0 free; 1 a picture file; 2 an entry of a data source; 3 a DIB in memory
    host::DeviceSurface* surface = nullptr;
    void* source = nullptr;         // kind 2: the data source (an Archive); kind 3: the DIB bytes
    size_t sourceSize = 0;          // kind 3: their size
    std::string name;               // kinds 1, 2
    const uint8_t* bits = nullptr;  // kind 3: the DIB's rows, or null when they follow its header
    DirectDrawManager* directDraw = nullptr;
    PaletteEntry* palette = nullptr;  // 256 entries, or null
    uint16_t first = 0, count = 0;
    uint32_t caps = 0;
};

constexpr int kSurfaceRecords = 64;
extern SurfaceRecord SurfaceTable[kSurfaceRecords];

void ClearSurfaceTable();
void RestoreLostSurfaces();
host::DeviceSurface* surface_restore(SurfaceRecord& record);

// Caps bits that matter here.
constexpr uint32_t SurfaceCapsTexture = 0x1000;
constexpr uint32_t SurfaceCapsOffscreenPlain = 0x40;

// The surfaces made from pictures belong to the caller (delete them).
host::DeviceSurface* CreateSurfaceFromDib(DirectDrawManager* dd, const SurfaceDib& dib, uint32_t caps);
host::DeviceSurface* CreateSurfaceFromBmp(DirectDrawManager* dd, const uint8_t* bmp, size_t size, uint32_t caps);
int ReloadSurfaceFromDib(host::DeviceSurface* surface, const SurfaceDib& dib);
int ReloadSurfaceFromBmp(host::DeviceSurface* surface, const uint8_t* bmp, size_t size);

// Row loaders for the matching depth pairs; 0 on success.
int RowLoad8To8(host::DeviceSurface* surface, const SurfaceDib& dib);
int RowLoad24To24(host::DeviceSurface* surface, const SurfaceDib& dib);
int RowLoad24To32(host::DeviceSurface* surface, const SurfaceDib& dib);

// The copy for every other pair: the picture as 32-bit pixels (a bitmap),
// written at the surface's own depth. A width or height of 0 means the bitmap's.
struct Bitmap32 {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top-down
};
bool BitmapFromDib(const SurfaceDib& dib, Bitmap32& out);
int CopyBitmapToSurface(host::DeviceSurface* surface, const Bitmap32* bitmap, int x, int y, int width, int height);

void FillPaletteFromDib(const SurfaceDib& dib, PaletteEntry* palette, int first, int count);
inline void FillPaletteFromBmp(const SurfaceDib& bmp, PaletteEntry* palette, int first, int count) {
    FillPaletteFromDib(bmp, palette, first, count);
}

constexpr int SurfaceErrFail = -1;
constexpr int SurfaceErrLost = -2;
