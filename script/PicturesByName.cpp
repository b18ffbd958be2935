/*
 * Finds a picture by its bare name, decodes it with the reader for its format and returns it as a
 * 32-bit surface. The composing functions build on this: they cut a fixed-length code into layer
 * names, then load each layer and draw it through its alpha, in order, over the target or
 * BackSurface. A layer that is missing throws, and the layers drawn before it stay on the target.
 */
#include "script/PicturesByName.h"

#include <cstring>
#include <string>

#include "draw/decode/BmpFile.h"
#include "draw/decode/PngDecoder.h"
#include "draw/decode/TiffDecoder.h"
#include "draw/surface/DibSurface.h"
#include "draw/surface/DibView.h"
#include "foundation/Archive.h"
#include "foundation/Cp932.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/LittleEndian.h"
#include "main/state/DataSources.h"
#include "script/GameScreen.h"
#include "textscript/LocateResource.h"

namespace {

constexpr size_t kGdtNameLengthOffset = 8;
constexpr size_t kBmpFileHeaderSize = sizeof(BITMAPFILEHEADER);

[[noreturn]] void PictureNotFound(const std::string& file) {
    ORVELLA_THROW("Script Error: file not found '%s'.", file.c_str());
}

[[noreturn]] void PictureDamaged(const std::string& file) {
    ORVELLA_THROW("Script Error: 画像ファイルが壊れています '%s'.", file.c_str());
}

std::unique_ptr<DibSurface> LoadGdt(Archive* source, const std::string& file, GdtHeader* headerOut) {
    uint32_t size = 0;
    ArchiveBuffer data = LoadArchiveEntry(source, file.c_str(), &size);
    // Checked before anything is read, since the name length and the values below come from fixed
    // offsets in the header.
    if (size < kGdtHeaderSize) PictureDamaged(file);
    const uint8_t nameLength = data[kGdtNameLengthOffset];
    // The length byte comes from the file and later serves as the copy count and the terminator's
    // index, so it is limited to the name field first.
    if (nameLength > kGdtNameField) PictureDamaged(file);
    auto surface = std::make_unique<DibSurface>(32);
    // The DIB must fit in what follows the header, rows and all.
    const auto* dib = reinterpret_cast<const BITMAPINFO*>(data.get() + kGdtHeaderSize);
    if (!surface->CreateFromDib(dib, size - kGdtHeaderSize)) PictureDamaged(file);
    if (headerOut) {
        // Four little-endian 16-bit values at offsets 0, 2, 4 and 6; the cast makes them signed,
        // so bytes FF FF give -1.
        for (int i = 0; i < 4; ++i) headerOut->values[i] = static_cast<int16_t>(ReadLe16(data.get() + 2 * i));
        std::memcpy(headerOut->name, data.get() + kGdtNameOffset, nameLength);
        headerOut->name[nameLength] = '\0';
    }
    return surface;
}

std::unique_ptr<DibSurface> LoadTiff(Archive* source, const std::string& file) {
    uint32_t size = 0;
    ArchiveBuffer data = LoadArchiveEntry(source, file.c_str(), &size);
    PackedDib dib = DecodeTiff(data.get(), size);
    auto surface = std::make_unique<DibSurface>(32);
    if (!dib || !surface->CreateFromDib(dib.Info(), dib.Size())) PictureNotFound(file);
    return surface;
}

// Draws a picture of the script source over the target through its alpha.
void DrawLayer(DibSurface& target, const std::string& name, int32_t x) {
    // Loaded as not optional, so a missing layer throws here instead of giving DrawAt a null
    // surface.
    std::unique_ptr<DibSurface> layer = LoadSurfaceByName(ScriptSource, name.c_str(), 0, 1, nullptr);
    DrawParams params;
    params.flags = DrawSourceAlpha;
    target.DrawAt(x, 0, layer.get(), nullptr, &params);
}

void DrawLayer(const std::string& name, int32_t x) {
    DrawLayer(*BackSurface, name, x);
}

// The composing functions cut the code at fixed positions, so its length must match exactly before
// they touch it. The name must not be null.
void RequireCode(const char* name) {
    if (std::strlen(name) != kPictureCodeLength) ORVELLA_THROW("Script Error: 画像コードが違います '%s'.", name);
}

bool IsNoPart(const std::string& code) {
    return code == "00";
}

struct CharacterPlace {
    char letter;
    int32_t chrX;
    int32_t chlX;
};
constexpr CharacterPlace kCharacterPlaces[] = {
    {'A', 414, 17}, {'B', 0, 13},  {'C', 420, 16}, {'D', 462, 63},
    {'E', 432, 33}, {'J', 414, 0}, {'K', 417, 29}, {'L', 401, 11},
};
constexpr int kChrKind = 3;
constexpr int kChlKind = 4;

}  // namespace

std::unique_ptr<DibSurface> LoadSurfaceArchive_Qv(Archive* source, const char* name, int32_t bitCount) {
    const char* dot = std::strrchr(name, '.');
    uint32_t size = 0;
    ArchiveBuffer data = LoadArchiveEntry(source, name, &size);
    auto surface = std::make_unique<DibSurface>(bitCount);
    bool made = false;
    // Only a .PNG extension, in either case, selects the PNG decoder; a name with another
    // extension or none is read as a BMP.
    if (dot && cp932::EqualsNoCase(dot, ".PNG")) {
        PackedDib dib = DecodePng(data.get(), size);
        made = dib && surface->CreateFromDib(dib.Info(), dib.Size());
    } else {
        uint32_t offset = 0;
        if (BITMAPINFOHEADER* h = BmpInfoHeader(data.get(), size, &offset, nullptr)) {
            DibView view;
            // The offset counts from the start of the file, so the 14-byte file header is taken
            // off to size the info block: offset 54 leaves 40 bytes for it and size - 54 for the
            // pixels.
            made = view.Attach(reinterpret_cast<const BITMAPINFO*>(h), offset - kBmpFileHeaderSize, data.get() + offset,
                               size - offset) &&
                   surface->CreateFromView(view);
        }
    }
    // A picture that is there but does not decode is named as damaged, as
    // the .gdt reader does: "not found" would send the player to look for it.
    if (!made) PictureDamaged(name);
    return surface;
}

std::unique_ptr<DibSurface> LoadSurfaceByName(Archive* source, const char* name, int optional, int /*markSeen*/,
                                              GdtHeader* headerOut) {
    const std::string base = name ? name : "";
    // The order decides when several formats share a name: .gdt wins over .tif, and .tif over
    // .png. Only a .gdt fills headerOut; for the others it is left as the caller had it.
    if (std::string file = base + ".gdt"; LocateResource(source, file.c_str())) return LoadGdt(source, file, headerOut);
    if (std::string file = base + ".tif"; LocateResource(source, file.c_str())) return LoadTiff(source, file);
    if (std::string file = base + ".png"; LocateResource(source, file.c_str()))
        return LoadSurfaceArchive_Qv(source, file.c_str(), 32);
    // Optional covers only a picture that is absent in all three formats; one that is found but
    // fails to decode still throws.
    if (optional) return nullptr;
    PictureNotFound(base);
}

// The letter's case does not matter: 'd' with kind 4 gives 63. An unlisted letter or another kind
// gives 0, the left edge.
int32_t CharacterX(char letter, int kind) {
    const char upper = cp932::ToUpperAscii(letter);
    for (const CharacterPlace& p : kCharacterPlaces) {
        if (p.letter != upper) continue;
        if (kind == kChrKind) return p.chrX;
        if (kind == kChlKind) return p.chlX;
    }
    return 0;
}

void ComposeBackgroundOnto(DibSurface& target, const char* name) {
    RequireCode(name);
    const std::string base = std::string(name, kPicturePrefixLength) + "0000";
    DrawLayer(target, base, 0);
    for (size_t k = kPicturePrefixLength; k < kPictureCodeLength; ++k) {
        if (name[k] == '0') continue;
        // Each overlay starts from a fresh copy of the base name, so it differs in one position
        // only. A code ending in 0203 draws the base, then the overlays ending in 0200 and 0003.
        std::string overlay = base;
        overlay[k] = name[k];
        DrawLayer(target, overlay, 0);
    }
}

void ComposeBackground(const char* name) {
    ComposeBackgroundOnto(*BackSurface, name);
}

// For "A010203" and kind 3 this draws "H010000" at x 0, then "A000200" and "A000003" at x 414. A
// part of "00" is skipped, and only the last two layers use the character's place.
void ComposeCharacter(const char* name, int kind) {
    RequireCode(name);
    const std::string letter(name, 1);
    const std::string c1(name + 1, 2), c2(name + 3, 2), c3(name + 5, 2);
    if (!IsNoPart(c1)) DrawLayer("H" + c1 + "0000", 0);
    const int32_t x = CharacterX(name[0], kind);
    if (!IsNoPart(c2)) DrawLayer(letter + "00" + c2 + "00", x);
    if (!IsNoPart(c3)) DrawLayer(letter + "0000" + c3, x);
}
