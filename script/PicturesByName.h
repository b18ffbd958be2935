#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

class Archive;
class DibSurface;

// The game's own picture file: a 30-byte header (four 16-bit values, the
// length of a name, a 21-byte name field) and then a packed DIB.
constexpr size_t kGdtHeaderSize = 30;
constexpr size_t kGdtNameOffset = 9;
constexpr size_t kGdtNameField = 21;

// The header of a ".gdt" picture as a caller may ask for it: the four values
// as stored and the name, zero-terminated.
struct GdtHeader {
    int16_t values[4];
    char name[kGdtNameField + 1];
};

// The picture entry `name` (with its extension) of the source: PNG for
// ".png" (any case), else BMP, as a new surface of that bit count. Throws
// ExceptionHandle for a missing entry or one that does not decode.
std::unique_ptr<DibSurface> LoadSurfaceArchive_Qv(Archive* source, const char* name, int32_t bitCount);

// The picture of a name without extension, as a new 32-bit surface: the
// first of name".gdt", name".tif" and name".png" that the source holds. None
// of them: null when optional, else ExceptionHandle. A file that is there
// but damaged throws whatever optional says. markSeen is taken and not used:
// nothing reads the pictures seen. headerOut receives a ".gdt" header.
std::unique_ptr<DibSurface> LoadSurfaceByName(Archive* source, const char* name, int optional, int markSeen,
                                              GdtHeader* headerOut);

// Picture codes are seven characters; a background code's first three are
// its prefix.
constexpr size_t kPictureCodeLength = 7;
constexpr size_t kPicturePrefixLength = 3;

// A background code (a 3-character prefix, then four digits) drawn onto the
// BackSurface: prefix"0000", then one overlay for each digit that is not
// '0', in order. Throws ExceptionHandle for a code that is not 7 characters.
void ComposeBackground(const char* name);
// The same onto another surface (the CG gallery's full-screen view).
void ComposeBackgroundOnto(DibSurface& target, const char* name);

// A character code (a letter, then three 2-character codes) drawn onto the
// BackSurface: "H" c1 "0000" at x 0 unless c1 is "00", then the body
// (letter "00" c2 "00") and the face (letter "0000" c3) at the letter's x
// unless their code is "00". kind is the command: 3 (CHR) or 4 (CHL). Throws
// ExceptionHandle for a code that is not 7 characters.
void ComposeCharacter(const char* name, int kind);

// The x at which CHR (kind 3) or CHL (kind 4) places a character's letter.
int32_t CharacterX(char letter, int kind);
