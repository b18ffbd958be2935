/*
 * Loads pictures into device surfaces and reloads them after a loss. Each SurfaceRecord remembers
 * where its picture came from, and surface_restore fetches the bytes again, parses them into a
 * SurfaceDib, and refills or creates the surface. A SurfaceDib is a view that points into the
 * source bytes, so these must outlive it. Fill picks a direct row copy for common depth pairs and
 * otherwise goes through a Bitmap32, whose pixels are 0x00RRGGBB with the top line first.
 */
#include "platform/SurfaceTable.h"

#include <cstring>

#include "draw/decode/PngDecoder.h"
#include "draw/surface/BitmapInfo.h"
#include "foundation/Archive.h"
#include "foundation/Cp932.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/LittleEndian.h"
#include "host/SafeFile.h"

SurfaceRecord SurfaceTable[kSurfaceRecords];

namespace {

// The largest side of a surface made from a picture.
constexpr int32_t kMaxSurfaceSide = 32768;

// The name's ending alone decides whether a picture is decoded as PNG, in upper or lower case.
bool IsPngName(const std::string& name) {
    return name.size() >= 4 && cp932::EqualsNoCase(std::string_view(name).substr(name.size() - 4), ".PNG");
}

// The start of the DIB row that surface line y shows.
const uint8_t* SourceRow(const SurfaceDib& dib, int y) {
    int row = dib.topDown ? y : dib.height - 1 - y;
    return dib.bits + static_cast<size_t>(row) * static_cast<size_t>(dib.stride);
}

// Copies the area common to picture and surface, starting at the top left. Equal pixel sizes are
// copied by the row; the other branch expects 3 source bytes and 4 target bytes.
int LoadRows(host::DeviceSurface* s, const SurfaceDib& dib, int srcBytes, int dstBytes) {
    if (!s) return SurfaceErrFail;
    s->Restore();
    uint8_t* p = s->Lock();
    if (!p) return SurfaceErrLost;
    int lines = dib.height < s->Height() ? dib.height : s->Height();
    int cols = dib.width < s->Width() ? dib.width : s->Width();
    for (int y = 0; y < lines; ++y) {
        const uint8_t* src = SourceRow(dib, y);
        uint8_t* dst = p + static_cast<size_t>(y) * static_cast<size_t>(s->Pitch());
        if (srcBytes == dstBytes) {
            size_t n = static_cast<size_t>(cols) * static_cast<size_t>(srcBytes);
            // Caps the copy at the surface's pitch so that a row cannot run into the next one.
            if (n > static_cast<size_t>(s->Pitch())) n = static_cast<size_t>(s->Pitch());
            std::memcpy(dst, src, n);
        } else {
            for (int x = 0; x < cols; ++x) {
                const uint8_t* px = src + 3 * x;
                uint32_t v = px[0] | (px[1] << 8) | (px[2] << 16);
                std::memcpy(dst + 4 * x, &v, 4);
            }
        }
    }
    s->Unlock();
    return 0;
}

int Fill(host::DeviceSurface* s, const SurfaceDib& dib) {
    if (dib.bpp == 8 && s->Bpp() == 8) return RowLoad8To8(s, dib);
    if (dib.bpp == 24 && s->Bpp() == 32) return RowLoad24To32(s, dib);
    if (dib.bpp == 24 && s->Bpp() == 24) return RowLoad24To24(s, dib);
    // Remaining pairs, such as an 8-bit picture on a 32-bit surface, are converted to full colour
    // first and then to the surface's depth.
    Bitmap32 bitmap;
    if (!BitmapFromDib(dib, bitmap)) return SurfaceErrFail;
    return CopyBitmapToSurface(s, &bitmap, 0, 0, 0, 0);
}

}  // namespace

// Fills out with pointers into data, without copying. Pixels come from bits when the caller passes
// them, and otherwise directly after the header and colour table. The size check covers just the
// second case, so a caller passing bits must vouch for their length.
bool ParseDib(const uint8_t* data, size_t size, const uint8_t* bits, SurfaceDib& out) {
    out = SurfaceDib();
    DibLayout dib;
    if (ParseDibHeader(data, size, DibColors::View, dib, kMaxSurfaceSide)) return false;
    const bool masks = dib.compression == BI_BITFIELDS;
    if (dib.compression != BI_RGB && !(masks && (dib.bitCount == 16 || dib.bitCount == 32))) return false;
    const uint32_t headerSize = ReadLe32(data);
    out.width = dib.width;
    out.height = dib.height;
    out.topDown = dib.topDown;
    out.bpp = dib.bitCount;
    out.stride = static_cast<int>(dib.stride);
    // The masks come first; only pictures of 8 bits or fewer use the colours.
    out.colours = data + headerSize + (masks ? 12 : 0);
    out.colourCount = dib.bitCount <= 8 ? static_cast<int>(dib.colorCount) : 0;
    if (bits) {
        out.bits = bits;
    } else {
        if (dib.tableEnd + dib.imageBytes > size) return false;
        out.bits = data + dib.tableEnd;
    }
    return true;
}

// The DIB header starts after the 14-byte file header, and the pixels start at the offset stored
// at byte 10. ParseDib first places the pixels after the colour table; the stored offset then
// replaces that. With offset 54, stride 32 and height 10, the file needs at least 374 bytes.
bool ParseBmpFile(const uint8_t* data, size_t size, SurfaceDib& out) {
    if (!data || size < 14 + 40 || data[0] != 'B' || data[1] != 'M') return false;
    uint32_t offset = ReadLe32(data + 10);
    if (!ParseDib(data + 14, size - 14, nullptr, out)) return false;
    if (offset < 14 + 40 || offset > size) return false;
    size_t need = static_cast<size_t>(out.stride) * static_cast<size_t>(out.height);
    if (offset + need > size) return false;
    out.bits = data + offset;
    return true;
}

void ClearSurfaceTable() {
    for (auto& r : SurfaceTable) r = SurfaceRecord();
}

void RestoreLostSurfaces() {
    for (auto& r : SurfaceTable) {
        if (r.kind != 0 && r.surface && r.surface->IsLost()) surface_restore(r);
    }
}

// Kind 1 reads a file, kind 2 an archive entry and kind 3 a DIB in memory; kind 0 has no source
// and returns its surface as it is. Failures to read, decode, parse or create end in an exception,
// so a caller gets no error code to check.
host::DeviceSurface* surface_restore(SurfaceRecord& r) {
    if (r.kind == 0) return r.surface;
    // Declared at this level because dib points into these bytes until the surface and the palette
    // are filled.
    std::vector<uint8_t> bytes;
    bool png = false;
    if (r.kind == 1 || r.kind == 2) {
        png = IsPngName(r.name);
        std::vector<uint8_t> raw;
        if (r.kind == 1) {
            std::string text;
            if (!host::ReadFileWhole(r.name, text))
                throw ExceptionHandle()
                    .SetSource("surface", __LINE__)
                    .Format(0, nullptr, "surface_restore: cannot read (%s)", r.name.c_str());
            raw.assign(text.begin(), text.end());
        } else {
            // A missing or damaged entry raises its own error, naming it.
            uint32_t size = 0;
            ArchiveBuffer entry = LoadArchiveEntry(static_cast<Archive*>(r.source), r.name.c_str(), &size);
            raw.assign(entry.get(), entry.get() + size);
        }
        if (png) {
            PackedDib decoded = DecodePng(raw.data(), raw.size());
            if (!decoded)
                throw ExceptionHandle()
                    .SetSource("surface", __LINE__)
                    .Format(0, nullptr, "surface_restore: cannot decode (%s)", r.name.c_str());
            bytes.assign(decoded.Data(), decoded.Data() + decoded.Size());
        } else {
            bytes = std::move(raw);
        }
    }
    SurfaceDib dib;
    bool ok;
    // A decoded PNG is a packed DIB without a file header, so it takes the DIB parser; other
    // loaded pictures must be BMP files.
    if (r.kind == 3)
        ok = ParseDib(static_cast<const uint8_t*>(r.source), r.sourceSize, r.bits, dib);
    else if (png)
        ok = ParseDib(bytes.data(), bytes.size(), nullptr, dib);
    else
        ok = ParseBmpFile(bytes.data(), bytes.size(), dib);
    if (!ok) {
        throw ExceptionHandle()
            .SetSource("surface", __LINE__)
            .Format(0, nullptr, "surface_restore: damaged picture (%s)", r.kind == 3 ? "DIB" : r.name.c_str());
    }
    if (r.surface) {
        // An existing surface is refilled in place, so pointers to it held elsewhere stay valid.
        r.surface->Restore();
        Fill(r.surface, dib);
    } else {
        r.surface = CreateSurfaceFromDib(r.directDraw, dib, r.caps);
        if (!r.surface) {
            throw ExceptionHandle()
                .SetSource("surface", __LINE__)
                .Format(0, nullptr, "surface_restore: Don't created surface (%s)", r.name.c_str());
        }
    }
    if (r.palette) FillPaletteFromDib(dib, r.palette, r.first, r.count);
    return r.surface;
}

// The caller owns the returned surface. Empty dimensions, missing pixels or a failed fill give
// null, and the half-made surface is deleted.
host::DeviceSurface* CreateSurfaceFromDib(DirectDrawManager* dd, const SurfaceDib& dib, uint32_t caps) {
    if (dib.width <= 0 || dib.height <= 0 || !dib.bits) return nullptr;
    // Pictures of 8 bits keep their depth; the rest live at the display's 32 bits.
    auto* s = new host::DeviceSurface(dib.width, dib.height, dib.bpp == 8 ? 8 : 32);
    if (Fill(s, dib) != 0) {
        delete s;
        return nullptr;
    }
    return s;
}

host::DeviceSurface* CreateSurfaceFromBmp(DirectDrawManager* dd, const uint8_t* bmp, size_t size, uint32_t caps) {
    SurfaceDib dib;
    if (!ParseBmpFile(bmp, size, dib)) return nullptr;
    return CreateSurfaceFromDib(dd, dib, caps);
}

int ReloadSurfaceFromDib(host::DeviceSurface* s, const SurfaceDib& dib) {
    return s ? Fill(s, dib) : SurfaceErrFail;
}

int ReloadSurfaceFromBmp(host::DeviceSurface* s, const uint8_t* bmp, size_t size) {
    SurfaceDib dib;
    if (!s || !ParseBmpFile(bmp, size, dib)) return SurfaceErrFail;
    return Fill(s, dib);
}

int RowLoad8To8(host::DeviceSurface* s, const SurfaceDib& dib) {
    return LoadRows(s, dib, 1, 1);
}
int RowLoad24To24(host::DeviceSurface* s, const SurfaceDib& dib) {
    return LoadRows(s, dib, 3, 3);
}
int RowLoad24To32(host::DeviceSurface* s, const SurfaceDib& dib) {
    return LoadRows(s, dib, 3, 4);
}

// Converts each supported depth to 0x00RRGGBB, turning bottom-up pictures the right way round.
// Depths up to 8 bits yield an index that is looked up after the switch; the others set the colour
// directly.
bool BitmapFromDib(const SurfaceDib& dib, Bitmap32& out) {
    if (dib.width <= 0 || dib.height <= 0 || !dib.bits) return false;
    out.width = dib.width;
    out.height = dib.height;
    out.pixels.assign(static_cast<size_t>(dib.width) * static_cast<size_t>(dib.height), 0);
    for (int y = 0; y < dib.height; ++y) {
        const uint8_t* row = SourceRow(dib, y);
        for (int x = 0; x < dib.width; ++x) {
            uint32_t v = 0;
            int index = -1;
            switch (dib.bpp) {
                case 1:
                    // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by
                    // 5.
                    index = (row[x >> 3] >> (7 - (x & 7))) & 1;
                    break;
                case 4:
                    // Even pixels use the high half of the byte and odd ones the low half, so x =
                    // 5 is the low half of byte 2.
                    index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
                    break;
                case 8:
                    index = row[x];
                    break;
                case 16: {
                    uint16_t p = ReadLe16(row + 2 * x);
                    // Scales each 5-bit part to the full range: 31 becomes 255 and 16 becomes 131.
                    v = ((p >> 10 & 31) * 255 / 31) << 16 | ((p >> 5 & 31) * 255 / 31) << 8 | (p & 31) * 255 / 31;
                    break;
                }
                case 24:
                    v = row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
                    break;
                default:
                    v = ReadLe32(row + 4 * x) & 0x00FFFFFF;
                    break;
            }
            if (index >= 0) {
                // An index beyond the colour table leaves the pixel black instead of reading past
                // the table.
                if (index < dib.colourCount) {
                    const uint8_t* c = dib.colours + 4 * index;
                    v = c[0] | (c[1] << 8) | (c[2] << 16);
                }
            }
            out.pixels[static_cast<size_t>(y) * static_cast<size_t>(dib.width) + static_cast<size_t>(x)] = v;
        }
    }
    return true;
}

// sx and sy choose the start within the bitmap; the target always starts at the surface's top
// left. A width or height of 0 takes the bitmap's own. Positions outside the bitmap leave the
// surface unchanged: with sx = -2, columns 0 and 1 are skipped and bitmap column 0 lands in column
// 2.
int CopyBitmapToSurface(host::DeviceSurface* s, const Bitmap32* bitmap, int sx, int sy, int width, int height) {
    if (!s || !bitmap) return SurfaceErrFail;
    s->Restore();
    if (width == 0) width = bitmap->width;
    if (height == 0) height = bitmap->height;
    uint8_t* p = s->Lock();
    if (!p) return SurfaceErrLost;
    int bytes = (s->Bpp() + 7) / 8;
    for (int y = 0; y < height && y < s->Height(); ++y) {
        int by = sy + y;
        if (by < 0 || by >= bitmap->height) continue;
        uint8_t* dst = p + static_cast<size_t>(y) * static_cast<size_t>(s->Pitch());
        for (int x = 0; x < width && x < s->Width(); ++x) {
            int bx = sx + x;
            if (bx < 0 || bx >= bitmap->width) continue;
            uint32_t v =
                bitmap->pixels[static_cast<size_t>(by) * static_cast<size_t>(bitmap->width) + static_cast<size_t>(bx)];
            switch (bytes) {
                case 1:
                    // The weights add up to 256, so white stays 255 after the shift, while pure
                    // red gives 76.
                    dst[x] = static_cast<uint8_t>(((v >> 16 & 255) * 77 + (v >> 8 & 255) * 151 + (v & 255) * 28) >> 8);
                    break;
                case 2: {
                    // Keeps the top 5 bits of each part: 0xFF8000 becomes 31, 16, 0, packed as
                    // 0x7E00.
                    uint16_t q = static_cast<uint16_t>((v >> 19 & 31) << 10 | (v >> 11 & 31) << 5 | (v >> 3 & 31));
                    std::memcpy(dst + 2 * x, &q, 2);
                    break;
                }
                case 3:
                    std::memcpy(dst + 3 * x, &v, 3);
                    break;
                default:
                    std::memcpy(dst + 4 * x, &v, 4);
                    break;
            }
        }
    }
    s->Unlock();
    return 0;
}

// Entry k takes picture colour k, so first shifts both sides alike. Entries beyond the picture's
// colour table keep their old colours.
void FillPaletteFromDib(const SurfaceDib& dib, PaletteEntry* palette, int first, int count) {
    if (!palette) return;
    for (int k = first; k < first + count && k < 256; ++k) {
        if (k < 0) continue;
        if (k < dib.colourCount) {
            const uint8_t* c = dib.colours + 4 * k;
            palette[k].red = c[2];
            palette[k].green = c[1];
            palette[k].blue = c[0];
        }
    }
    // Flags are rewritten for the whole palette, whatever first and count say: entries 0 to 9 and
    // 246 to 255 get 0x40, the rest 0.
    for (int k = 0; k < 256; ++k) palette[k].flags = (k < 10 || k >= 246) ? 0x40 : 0;
}
