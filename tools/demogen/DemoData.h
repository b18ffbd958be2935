#pragma once
// The demo game's data as one table: every picture the game asks for by name,
// with its size, the format and data set it is written to and the flat
// rectangles it is made of; every sound with its length and tone. The
// generator draws and encodes from this table, and the tests probe what the
// program decodes against it, so each colour and rectangle is written once.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

#include "scene/Geometry.h"

namespace demo {

// Where an entry goes: system.saf, script.saf (pictures and scripts) or
// sound.saf. The loose set keeps the script and sound entries as files under
// its own "script/data" and "script/sound", beside its own system.saf.
enum class DataSet : uint8_t { System, Script, Sound };

constexpr std::string_view kSystemArchive = "system.saf";
constexpr std::string_view kScriptArchive = "script.saf";
constexpr std::string_view kSoundArchive = "sound.saf";
constexpr std::string_view kLooseScriptDir = "script/data";
constexpr std::string_view kLooseSoundDir = "script/sound";

// ---------------------------------------------------------------- pictures

// A picture without transparent pixels is written without an alpha channel
// (24-bit DIB, RGB). The four 16-bit values of a ".gdt" header are not read
// by the game: the demo stores the width, the height and two zeros, and the
// name after the last "/".
enum class PictureFormat : uint8_t { Gdt, Tiff, Png };

constexpr std::string_view Extension(PictureFormat f) {
    return f == PictureFormat::Gdt ? ".gdt" : f == PictureFormat::Tiff ? ".tif" : ".png";
}

// A button's two images have the same size: Normal, and Pointed (the pointer
// is over it). Every other region is Plain.
enum class Look : uint8_t { Plain, Normal, Pointed };

// One opaque rectangle of one colour. Regions of a picture never overlap, so
// every pixel has one expected colour.
struct Region {
    std::string_view name;
    int32_t index;  // the index the game's tables give the item (button 0, 1, ...), else 0
    Look look;
    RECT rect;
    uint32_t color;  // ARGB, alpha 0xFF
};

struct Picture {
    std::string_view name;  // as the game asks for it: no extension, "/" between directories
    int32_t width;
    int32_t height;
    PictureFormat format;
    DataSet set;  // System or Script
    std::span<const Region> regions;
};

// Every pixel outside the regions is transparent black.
constexpr uint32_t kTransparent = 0;

constexpr uint32_t Opaque(uint32_t rgb) {
    return 0xFF000000u | rgb;
}

constexpr Region Area(std::string_view name, int32_t index, RECT rect, uint32_t rgb) {
    return Region{name, index, Look::Plain, rect, Opaque(rgb)};
}

namespace detail {

constexpr RECT kScreen{0, 0, 800, 600};

// Collects a picture's regions; a button adds its normal image and its
// pointed-at image, the same rectangle moved by (dx, dy).
template <size_t N>
struct RegionList {
    std::array<Region, N> items{};
    size_t count = 0;
    constexpr void Add(Region r) { items[count++] = r; }
    constexpr void AddButton(std::string_view name, int32_t index, RECT normal, int32_t dx, int32_t dy,
                             uint32_t normalRgb, uint32_t pointedRgb) {
        Add(Region{name, index, Look::Normal, normal, Opaque(normalRgb)});
        Add(Region{name, index, Look::Pointed,
                   RECT{normal.left + dx, normal.top + dy, normal.right + dx, normal.bottom + dy}, Opaque(pointedRgb)});
    }
};

// The list, which must be full (checked while the table is compiled).
template <size_t N>
constexpr std::array<Region, N> Done(const RegionList<N>& list) {
    if (list.count != N) throw std::logic_error("region count");
    return list.items;
}

// One region covering a whole picture of the screen's size.
constexpr std::array<Region, 1> Whole(std::string_view name, uint32_t rgb) {
    return {Area(name, 0, kScreen, rgb)};
}

}  // namespace detail

// "SYSTEM": the interface picture of the system archive. The message
// window's frame is tinted from (0, 40)-(800, 240), so that area is opaque
// white; around the parts the picture is transparent.
inline constexpr auto kSystemRegions = [] {
    detail::RegionList<21> r;
    for (int32_t i = 0; i < 8; ++i)  // the page-wait cursor: two sets of four 16 x 16 frames
        r.Add(Area("cursor", i, RECT{16 * i, 16, 16 * i + 16, 32}, 0x802000 + 0x000C10 * i));
    r.Add(Area("frame", 0, RECT{0, 40, 800, 240}, 0xFFFFFF));
    r.Add(Area("panel", 0, RECT{72, 240, 656, 364}, 0x203868));  // question box, notice and selection backdrops
    r.Add(Area("scroll up", 0, RECT{0, 240, 32, 260}, 0x60A0E0));
    r.Add(Area("scroll track", 0, RECT{0, 260, 32, 788}, 0x304050));
    r.Add(Area("scroll down", 0, RECT{0, 788, 32, 808}, 0x60E0A0));
    r.Add(Area("thumb", 0, RECT{32, 240, 56, 272}, 0xE0C040));
    r.Add(Area("voice mark", 0, RECT{40, 376, 88, 424}, 0xF06090));
    for (int32_t i = 0; i < 5; ++i)  // history, skip, auto, quick save, quick load
        r.Add(Area("side button", i, RECT{752, 288 + 24 * i, 800, 312 + 24 * i}, 0x3070B0 + 0x201000 * i));
    r.Add(Area("page mark", 0, RECT{752, 408, 776, 432}, 0xF0F000));
    return detail::Done(r);
}();

// Backgrounds: "P0000" is the opaque base of prefix P; an overlay named with
// one digit in place k covers a rectangle of its own, distinct from those of
// the other overlays of its prefix.
inline constexpr auto kA010000 = detail::Whole("background", 0x506070);
inline constexpr std::array<Region, 1> kA011000{Area("overlay", 0, RECT{40, 40, 200, 200}, 0xC04040)};
inline constexpr std::array<Region, 1> kA010200{Area("overlay", 1, RECT{240, 40, 400, 200}, 0x40C040)};
inline constexpr std::array<Region, 1> kA010030{Area("overlay", 2, RECT{440, 40, 600, 200}, 0x4040C0)};
inline constexpr std::array<Region, 1> kA010004{Area("overlay", 3, RECT{640, 40, 760, 200}, 0xC0C040)};
inline constexpr auto kA020000 = detail::Whole("background", 0x705040);
inline constexpr std::array<Region, 1> kA020001{Area("overlay", 3, RECT{100, 300, 300, 500}, 0x40A0A0)};
inline constexpr std::array<Region, 1> kA020002{Area("overlay", 3, RECT{500, 300, 700, 500}, 0xA040A0)};

// The save thumbnail of the backgrounds of prefix A02 ("thumb/G" + prefix +
// "_1", as ".tif"): a save made over one of them stores this picture in place
// of the screen. Its two halves show which way it was stretched.
inline constexpr std::array<Region, 2> kThumbA02{Area("thumbnail", 0, RECT{0, 0, 70, 105}, 0x6878A0),
                                                 Area("thumbnail", 1, RECT{70, 0, 140, 105}, 0xA08868)};

// Characters: "H" + c1 + "0000" is drawn at (0, 0); a body ("L00" c2 "00")
// and a face ("L0000" c3) are drawn at the letter's x, each opaque in its own
// rectangle only.
constexpr int32_t kCharacterWidth = 384;
constexpr int32_t kCharacterHeight = 600;
constexpr RECT kBodyRect{96, 160, 288, 600};
constexpr RECT kFaceRect{128, 40, 256, 150};
inline constexpr std::array<Region, 1> kH010000{Area("H", 0, RECT{24, 24, 200, 120}, 0xE08020)};
inline constexpr std::array<Region, 1> kA000100{Area("body", 0, kBodyRect, 0x2060C0)};
inline constexpr std::array<Region, 1> kA000001{Area("face", 0, kFaceRect, 0xF0C0A0)};
inline constexpr std::array<Region, 1> kA000002{Area("face", 0, kFaceRect, 0xF0A0C0)};
inline constexpr std::array<Region, 1> kB000100{Area("body", 0, kBodyRect, 0x20A060)};
inline constexpr std::array<Region, 1> kB000001{Area("face", 0, kFaceRect, 0xE0D0B0)};

// "title/title": the background, then the buttons of the title (six), the
// configuration submenu and the extras submenu (four each, "back" in the
// last row), normal images from y 608 and the pointed-at ones 296 lower.
constexpr int32_t kTitleButtonHeight = 48;
constexpr int32_t kTitlePointedOffset = 296;
inline constexpr auto kTitleRegions = [] {
    detail::RegionList<1 + 2 * (6 + 4 + 4)> r;
    r.Add(Area("background", 0, detail::kScreen, 0x283C78));
    auto column = [&r](std::string_view name, int32_t left, int32_t right, std::span<const int32_t> rows,
                       uint32_t normal, uint32_t pointed, uint32_t step) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const int32_t top = 608 + kTitleButtonHeight * rows[i];
            r.AddButton(name, static_cast<int32_t>(i), RECT{left, top, right, top + kTitleButtonHeight}, 0,
                        kTitlePointedOffset, normal + step * static_cast<uint32_t>(i),
                        pointed + step * static_cast<uint32_t>(i));
        }
    };
    constexpr int32_t kTitleRows[] = {0, 1, 2, 3, 4, 5};
    constexpr int32_t kSubmenuRows[] = {0, 1, 2, 5};
    column("title", 0, 200, kTitleRows, 0x305020, 0x90F020, 0x100000);
    column("config", 208, 456, kSubmenuRows, 0x203050, 0x2090F0, 0x001000);
    column("extras", 464, 664, kSubmenuRows, 0x502030, 0xF02090, 0x000010);
    return detail::Done(r);
}();

// The two picture galleries' backgrounds with their exit button.
constexpr auto GalleryRegions(uint32_t background) {
    detail::RegionList<3> r;
    r.Add(Area("background", 0, detail::kScreen, background));
    r.AddButton("exit", 0, RECT{696, 608, 744, 656}, 48, 0, 0x806040, 0xF0C080);
    return detail::Done(r);
}
inline constexpr auto kCgPageRegions = GalleryRegions(0x402850);
inline constexpr auto kScenePageRegions = GalleryRegions(0x284050);

// Thumbnail sheets: item k normal at (0, 112k) and pointed-at at (144, 112k),
// 140 x 105 each, then the two stand-in images in the last row.
constexpr int32_t kThumbWidth = 140;
constexpr int32_t kThumbHeight = 105;
constexpr int32_t kThumbPitch = 112;
template <size_t Items>
constexpr auto ThumbRegions(std::string_view item, std::string_view hidden, std::string_view unnamed, uint32_t normal,
                            uint32_t pointed) {
    detail::RegionList<2 * Items + 2> r;
    for (int32_t k = 0; k < static_cast<int32_t>(Items); ++k)
        r.AddButton(item, k, RECT{0, kThumbPitch * k, kThumbWidth, kThumbPitch * k + kThumbHeight}, 144, 0,
                    normal + 0x0C0000 * static_cast<uint32_t>(k), pointed + 0x0C0000 * static_cast<uint32_t>(k));
    const int32_t last = kThumbPitch * static_cast<int32_t>(Items);
    r.Add(Area(hidden, 0, RECT{0, last, kThumbWidth, last + kThumbHeight}, 0x404040));
    r.Add(Area(unnamed, 0, RECT{144, last, 144 + kThumbWidth, last + kThumbHeight}, 0x606060));
    return detail::Done(r);
}
inline constexpr auto kCgThumbRegions = ThumbRegions<16>("group", "not seen", "no prefix", 0x104080, 0x10C080);
inline constexpr auto kSceneThumbRegions = ThumbRegions<11>("scene", "locked", "no label", 0x108040, 0x1080C0);

// "title/bgm_mode": the background and four highlights, shown only under the
// pointer (three tracks, then exit).
inline constexpr auto kBgmRegions = [] {
    detail::RegionList<5> r;
    r.Add(Area("background", 0, detail::kScreen, 0x182838));
    for (int32_t i = 0; i < 3; ++i)
        r.Add(Area("highlight", i, RECT{0, 608 + 64 * i, 600, 668 + 64 * i}, 0x60A0C0 + 0x200000 * i));
    r.Add(Area("highlight", 3, RECT{608, 608, 656, 656}, 0xE0E0E0));
    return detail::Done(r);
}();

// "title/rm_parts": the manual's previous, next and close buttons.
inline constexpr auto kManualPartsRegions = [] {
    detail::RegionList<6> r;
    r.AddButton("button", 0, RECT{0, 56, 50, 106}, 56, 0, 0x406080, 0x80C0F0);
    r.AddButton("button", 1, RECT{0, 0, 50, 50}, 56, 0, 0x408060, 0x80F0C0);
    r.AddButton("button", 2, RECT{0, 112, 50, 162}, 56, 0, 0x804060, 0xF080C0);
    return detail::Done(r);
}();

inline constexpr auto kManualPage1 = detail::Whole("page", 0xD0C8B0);
inline constexpr auto kManualPage2 = detail::Whole("page", 0xC8D0B0);
inline constexpr auto kManualPage3 = detail::Whole("page", 0xB0C8D0);
inline constexpr auto kManualPage4 = detail::Whole("page", 0xD0B0C8);
inline constexpr auto kBrand = detail::Whole("logo", 0xF0F0F0);
inline constexpr auto kTurnBackground = detail::Whole("background", 0x101830);
inline constexpr auto kSelectBackground = detail::Whole("background", 0x183010);
inline constexpr std::array<std::array<Region, 1>, 8> kEndings = [] {
    std::array<std::array<Region, 1>, 8> e{};
    for (uint32_t k = 0; k < 8; ++k) e[k] = detail::Whole("picture", 0x300000 + 0x181008 * k);
    return e;
}();

// The route screen's options, one picture each: "_0" normal, "_1" under the
// pointer.
constexpr int32_t kOptionHeight = 300;
constexpr int32_t kSingleOptionWidth = 170;
constexpr int32_t kJoinedOptionWidth = 356;
constexpr std::array<Region, 1> Option(int32_t width, uint32_t rgb) {
    return {Area("option", 0, RECT{0, 0, width, kOptionHeight}, rgb)};
}
inline constexpr auto kSelA0 = Option(kSingleOptionWidth, 0x802020);
inline constexpr auto kSelA1 = Option(kSingleOptionWidth, 0xF04040);
inline constexpr auto kSelB0 = Option(kSingleOptionWidth, 0x208020);
inline constexpr auto kSelB1 = Option(kSingleOptionWidth, 0x40F040);
inline constexpr auto kSelC0 = Option(kSingleOptionWidth, 0x202080);
inline constexpr auto kSelC1 = Option(kSingleOptionWidth, 0x4040F0);
inline constexpr auto kSelD0 = Option(kSingleOptionWidth, 0x808020);
inline constexpr auto kSelD1 = Option(kSingleOptionWidth, 0xF0F040);
inline constexpr auto kSelAB0 = Option(kJoinedOptionWidth, 0x805020);
inline constexpr auto kSelAB1 = Option(kJoinedOptionWidth, 0xF0A040);
inline constexpr auto kSelCD0 = Option(kJoinedOptionWidth, 0x208050);
inline constexpr auto kSelCD1 = Option(kJoinedOptionWidth, 0x40F0A0);

namespace table {
constexpr PictureFormat kGdt = PictureFormat::Gdt;
constexpr PictureFormat kTif = PictureFormat::Tiff;
constexpr PictureFormat kPng = PictureFormat::Png;
constexpr DataSet kSys = DataSet::System;
constexpr DataSet kScr = DataSet::Script;
}  // namespace table

// Every picture of the demo. The formats are spread so that each decoder
// meets opaque and transparent pictures.
inline constexpr Picture kPictures[] = {
    {"SYSTEM", 800, 808, table::kPng, table::kSys, kSystemRegions},
    // The story's backgrounds and characters.
    {"A010000", 800, 600, table::kGdt, table::kScr, kA010000},
    {"A011000", 800, 600, table::kPng, table::kScr, kA011000},
    {"A010200", 800, 600, table::kTif, table::kScr, kA010200},
    {"A010030", 800, 600, table::kGdt, table::kScr, kA010030},
    {"A010004", 800, 600, table::kPng, table::kScr, kA010004},
    {"A020000", 800, 600, table::kTif, table::kScr, kA020000},
    {"A020001", 800, 600, table::kGdt, table::kScr, kA020001},
    {"A020002", 800, 600, table::kPng, table::kScr, kA020002},
    {"H010000", 800, 600, table::kTif, table::kScr, kH010000},
    {"thumb/GA02_1", kThumbWidth, kThumbHeight, table::kTif, table::kScr, kThumbA02},
    {"A000100", kCharacterWidth, kCharacterHeight, table::kPng, table::kScr, kA000100},
    {"A000001", kCharacterWidth, kCharacterHeight, table::kTif, table::kScr, kA000001},
    {"A000002", kCharacterWidth, kCharacterHeight, table::kGdt, table::kScr, kA000002},
    {"B000100", kCharacterWidth, kCharacterHeight, table::kGdt, table::kScr, kB000100},
    {"B000001", kCharacterWidth, kCharacterHeight, table::kPng, table::kScr, kB000001},
    // The screens' own pictures.
    {"title/title", 800, 1192, table::kPng, table::kScr, kTitleRegions},
    {"title/cg_p1", 800, 656, table::kTif, table::kScr, kCgPageRegions},
    {"title/s_p1", 800, 656, table::kGdt, table::kScr, kScenePageRegions},
    {"title/cg_thumb1", 284, 1897, table::kPng, table::kScr, kCgThumbRegions},
    {"title/s_thumb1", 284, 1337, table::kTif, table::kScr, kSceneThumbRegions},
    {"title/bgm_mode", 800, 796, table::kGdt, table::kScr, kBgmRegions},
    {"title/rm_base1", 800, 600, table::kPng, table::kScr, kManualPage1},
    {"title/rm_base2", 800, 600, table::kTif, table::kScr, kManualPage2},
    {"title/rm_base3", 800, 600, table::kGdt, table::kScr, kManualPage3},
    {"title/rm_base4", 800, 600, table::kPng, table::kScr, kManualPage4},
    {"title/rm_parts", 106, 162, table::kPng, table::kScr, kManualPartsRegions},
    {"brand", 800, 600, table::kTif, table::kScr, kBrand},
    {"ed01", 800, 600, table::kPng, table::kScr, kEndings[0]},
    {"ed02", 800, 600, table::kTif, table::kScr, kEndings[1]},
    {"ed03", 800, 600, table::kGdt, table::kScr, kEndings[2]},
    {"ed04", 800, 600, table::kPng, table::kScr, kEndings[3]},
    {"ed05", 800, 600, table::kTif, table::kScr, kEndings[4]},
    {"ed06", 800, 600, table::kGdt, table::kScr, kEndings[5]},
    {"ed07", 800, 600, table::kPng, table::kScr, kEndings[6]},
    {"ed08", 800, 600, table::kTif, table::kScr, kEndings[7]},
    {"turnbg", 800, 600, table::kGdt, table::kScr, kTurnBackground},
    {"select/selbg", 800, 600, table::kPng, table::kScr, kSelectBackground},
    {"select/SEL_A_0", kSingleOptionWidth, kOptionHeight, table::kPng, table::kScr, kSelA0},
    {"select/SEL_A_1", kSingleOptionWidth, kOptionHeight, table::kTif, table::kScr, kSelA1},
    {"select/SEL_B_0", kSingleOptionWidth, kOptionHeight, table::kGdt, table::kScr, kSelB0},
    {"select/SEL_B_1", kSingleOptionWidth, kOptionHeight, table::kPng, table::kScr, kSelB1},
    {"select/SEL_C_0", kSingleOptionWidth, kOptionHeight, table::kTif, table::kScr, kSelC0},
    {"select/SEL_C_1", kSingleOptionWidth, kOptionHeight, table::kGdt, table::kScr, kSelC1},
    {"select/SEL_D_0", kSingleOptionWidth, kOptionHeight, table::kPng, table::kScr, kSelD0},
    {"select/SEL_D_1", kSingleOptionWidth, kOptionHeight, table::kTif, table::kScr, kSelD1},
    {"select/SEL_AB_0", kJoinedOptionWidth, kOptionHeight, table::kGdt, table::kScr, kSelAB0},
    {"select/SEL_AB_1", kJoinedOptionWidth, kOptionHeight, table::kPng, table::kScr, kSelAB1},
    {"select/SEL_CD_0", kJoinedOptionWidth, kOptionHeight, table::kTif, table::kScr, kSelCD0},
    {"select/SEL_CD_1", kJoinedOptionWidth, kOptionHeight, table::kGdt, table::kScr, kSelCD1},
};

// Lookups by position (npos when absent): the compile-time checks use these,
// since a compiler that instruments pointer comparisons for the undefined-
// behaviour checker no longer sees a null test as a constant.
constexpr size_t kNone = static_cast<size_t>(-1);

constexpr size_t PictureIndex(std::string_view name) {
    for (size_t i = 0; i < std::size(kPictures); ++i)
        if (kPictures[i].name == name) return i;
    return kNone;
}

constexpr size_t RegionIndex(const Picture& p, std::string_view name, int32_t index = 0, Look look = Look::Plain) {
    for (size_t i = 0; i < p.regions.size(); ++i) {
        const Region& r = p.regions[i];
        if (r.name == name && r.index == index && r.look == look) return i;
    }
    return kNone;
}

// ------------------------------------------------------------- CG gallery

// The CG gallery's 16 groups in the gallery's order: each group's background
// codes, in the order the gallery shows them, one blank between two. The
// story shows the prefixes A01 and A02; the other groups open when the system
// file lists their prefixes. Every layer of every code is a picture: those
// the story shows are in kPictures, the others in kCgPictures.
inline constexpr std::string_view kCgGroups[] = {
    "A100011 A100012 A100013 A100021 A100022 A100023",
    "A080011 A080012 A080013 A080021 A080022 A080023 A080032 A080033",
    "A070011 A070122 A070123 A070132 A070312 A070313 A070321 A070322 A070323 A070331 A070332 A070342 A070343 "
    "A070411 A070423 A070431 A070433 A270222 A270231",
    "A120012 A120021 A120044 A120111 A120113 A120122 A120124 A120212 A120221 A120222 A120224 A120342 A120344 "
    "A120351 A320021 A320112 A320114 A320123",
    "A040001 A040002 A040003 A040004 A040011 A040012 A040014",
    "A110031 A110032 A110033 A110223 A110224 A110225 A110234 A110315 A110323 A110324 A110325 A110334 A110335 "
    "A110413 A110431 A110432 A110435 A111011 A111033",
    "A140011 A140012 A140021 A140022 A140031 A140032",
    "A060011 A060012 A060013 A060021 A060022 A060023 A060041 A060042 A060043 A060111 A060112 A060113 A060121 "
    "A060122 A060123",
    "A030001 A030005 A030006 A030007 A030014 A030016 A030017 A030018 A03001C A230001 A230002 A230003",
    "A010001 A010002 A010003 A010004 A010005 A010006",
    "A020001 A020002",
    "A160031 A161024 A161032 A162024 A162033 A163014 A164014 A165012 A166013 A166112 A166214 A166312 A166413 "
    "A166431 A166434 A166443 A166444 A166532 A166534",
    "A130011 A130012 A130013 A130021 A130022 A130023 A130032 A130042 A130043",
    "A150011 A150012 A150013 A150021 A150022 A150023 A150121 A150122 A150123",
    "A090001 A090002",
    "A050001 A050002 A050003 A050004 A050011 A050012",
};
inline constexpr std::string_view kCgGroupPrefixes[] = {"A10", "A08", "A07", "A12", "A04", "A11", "A14", "A06",
                                                        "A03", "A01", "A02", "A16", "A13", "A15", "A09", "A05"};
static_assert(std::size(kCgGroups) == std::size(kCgGroupPrefixes));

constexpr size_t kCodeLength = 7;

// A picture code held by value.
struct Code {
    char text[kCodeLength + 1]{};
    constexpr std::string_view View() const { return {text, kCodeLength}; }
};

constexpr Code MakeCode(std::string_view s) {
    Code c;
    for (size_t i = 0; i < kCodeLength && i < s.size(); ++i) c.text[i] = s[i];
    return c;
}

// Calls f with each code of a group, in order.
template <class F>
constexpr void ForEachCode(std::string_view group, F f) {
    for (size_t at = 0; at < group.size(); at += kCodeLength + 1) f(group.substr(at, kCodeLength));
}

// Calls f with each layer a background code composes, as the game composes
// it: the prefix's base ("P0000", position -1), then one overlay per digit
// that is not '0' (the digit at its position k, 0-3).
template <class F>
constexpr void ForEachLayer(std::string_view code, F f) {
    Code base = MakeCode(code);
    for (size_t k = 3; k < kCodeLength; ++k) base.text[k] = '0';
    f(base, -1);
    for (int32_t k = 0; k < 4; ++k) {
        if (code[3 + static_cast<size_t>(k)] == '0') continue;
        Code overlay = base;
        overlay.text[3 + k] = code[3 + static_cast<size_t>(k)];
        f(overlay, k);
    }
}

// One layer of the gallery's pictures that the story does not show: its
// code, its position (-1 the base) and, for an overlay, the place among the
// overlays of its prefix made here.
struct CgLayer {
    Code code;
    int32_t position;
    int32_t slot;
};

namespace detail {

// A code as one number, for quick comparisons while the table is compiled;
// 0 for a name that is no code.
constexpr uint64_t CodeKey(std::string_view name) {
    if (name.size() != kCodeLength) return 0;
    uint64_t key = 0;
    for (char c : name) key = key << 8 | static_cast<uint8_t>(c);
    return key;
}
constexpr uint64_t kPrefixMask = 0xFFFFFFull << 32;

inline constexpr auto kPictureKeys = [] {
    std::array<uint64_t, std::size(kPictures)> keys{};
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = CodeKey(kPictures[i].name);
    return keys;
}();

// The layers in the order the table first names them, each once.
template <size_t Capacity>
struct CgLayerList {
    std::array<CgLayer, Capacity> items{};
    std::array<uint64_t, Capacity> keys{};
    size_t count = 0;
};

template <size_t Capacity>
constexpr CgLayerList<Capacity> CollectCgLayers() {
    CgLayerList<Capacity> list;
    for (std::string_view group : kCgGroups)
        ForEachCode(group, [&list](std::string_view code) {
            ForEachLayer(code, [&list](const Code& layer, int32_t position) {
                const uint64_t key = CodeKey(layer.View());
                for (uint64_t known : kPictureKeys)
                    if (known == key) return;
                int32_t slot = 0;
                for (size_t i = 0; i < list.count; ++i) {
                    if (list.keys[i] == key) return;
                    if (list.items[i].position >= 0 && (list.keys[i] & kPrefixMask) == (key & kPrefixMask)) ++slot;
                }
                if (list.count == Capacity) throw std::logic_error("too many gallery layers");
                list.keys[list.count] = key;
                list.items[list.count++] = CgLayer{layer, position, position < 0 ? 0 : slot};
            });
        });
    return list;
}

constexpr size_t kCgLayerCapacity = 256;
inline constexpr auto kCgLayerList = CollectCgLayers<kCgLayerCapacity>();

}  // namespace detail

inline constexpr size_t kCgLayerCount = detail::kCgLayerList.count;
inline constexpr auto kCgLayers = [] {
    std::array<CgLayer, kCgLayerCount> layers{};
    for (size_t i = 0; i < kCgLayerCount; ++i) layers[i] = detail::kCgLayerList.items[i];
    return layers;
}();

// The base of a prefix covers the screen in a colour of the prefix's number;
// its overlays are 40 x 40 cells along the top edge, one colour each.
constexpr int32_t kCgCell = 40;
constexpr int32_t kCgCellsPerRow = 800 / kCgCell;

constexpr int32_t PrefixNumber(std::string_view code) {
    return (code[1] - '0') * 10 + (code[2] - '0');
}
constexpr RECT CgCellRect(int32_t slot) {
    const int32_t x = kCgCell * (slot % kCgCellsPerRow), y = kCgCell * (slot / kCgCellsPerRow);
    return RECT{x, y, x + kCgCell, y + kCgCell};
}
constexpr Region CgLayerRegion(const CgLayer& layer) {
    const auto n = static_cast<uint32_t>(PrefixNumber(layer.code.View()));
    if (layer.position < 0)
        return Area("background", 0, detail::kScreen, (0x20 + 6 * n) << 16 | 0x6000 | (0xA0 - 3 * n));
    const auto slot = static_cast<uint32_t>(layer.slot);
    return Area("overlay", layer.position, CgCellRect(layer.slot),
                (0xF0 - 4 * slot) << 16 | (0x20 + 6 * n) << 8 | (0x40 + 0x30 * static_cast<uint32_t>(layer.position)));
}

inline constexpr auto kCgLayerRegions = [] {
    std::array<std::array<Region, 1>, kCgLayerCount> regions{};
    for (size_t i = 0; i < kCgLayerCount; ++i) regions[i] = {CgLayerRegion(kCgLayers[i])};
    return regions;
}();

// An overlay is only as large as its cell needs.
inline constexpr auto kCgPictures = [] {
    constexpr PictureFormat kFormats[] = {PictureFormat::Gdt, PictureFormat::Tiff, PictureFormat::Png};
    std::array<Picture, kCgLayerCount> pictures{};
    for (size_t i = 0; i < kCgLayerCount; ++i) {
        const RECT& r = kCgLayerRegions[i][0].rect;
        pictures[i] = Picture{kCgLayers[i].code.View(),          r.right,         r.bottom,
                              kFormats[i % std::size(kFormats)], DataSet::Script, kCgLayerRegions[i]};
    }
    return pictures;
}();

// The picture or region, or null.
inline const Picture* FindPicture(std::string_view name) {
    if (const size_t i = PictureIndex(name); i != kNone) return &kPictures[i];
    for (const Picture& p : kCgPictures)
        if (p.name == name) return &p;
    return nullptr;
}
inline const Region* FindRegion(const Picture& p, std::string_view name, int32_t index = 0, Look look = Look::Plain) {
    const size_t i = RegionIndex(p, name, index, look);
    return i == kNone ? nullptr : &p.regions[i];
}

// The region of a picture; one that the table lacks is a mistake of the
// caller (a compile error where it is used as a constant).
constexpr const Region& RegionOf(std::string_view picture, std::string_view name, int32_t index = 0,
                                 Look look = Look::Plain) {
    const size_t p = PictureIndex(picture);
    if (p == kNone) throw std::out_of_range("no such demo picture");
    const size_t r = RegionIndex(kPictures[p], name, index, look);
    if (r == kNone) throw std::out_of_range("no such demo picture region");
    return kPictures[p].regions[r];
}
constexpr uint32_t ColorOf(std::string_view picture, std::string_view name, int32_t index = 0,
                           Look look = Look::Plain) {
    return RegionOf(picture, name, index, look).color;
}

// The part after the last "/": the name a ".gdt" header stores.
constexpr std::string_view BareName(std::string_view name) {
    const size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// ------------------------------------------------------------------ sounds

enum class SoundFormat : uint8_t { Wave, OggVorbis };

// A tone (soundgen's: hz on the left or only channel, 1.5 x hz on the right).
struct Sound {
    std::string_view entry;  // path in its data set, extension included
    DataSet set;
    SoundFormat format;
    uint16_t channels;
    uint32_t rate;
    uint32_t frames;
    double hz;
};

constexpr uint32_t kSoundRate = 22050;
constexpr uint16_t kWaveBits = 16;

inline constexpr Sound kSounds[] = {
    // The interface sounds, loaded into the static slots at start-up.
    {"SUBMIT.WAV", DataSet::System, SoundFormat::Wave, 1, kSoundRate, kSoundRate / 10, 880.0},
    {"CANCEL.WAV", DataSet::System, SoundFormat::Wave, 1, kSoundRate, kSoundRate / 10, 660.0},
    // Music loops on channel 0; the title and the galleries play BGM01-BGM03.
    {"bgm/BGM01.ogg", DataSet::Sound, SoundFormat::OggVorbis, 2, kSoundRate, 2 * kSoundRate, 262.0},
    {"bgm/BGM02.ogg", DataSet::Sound, SoundFormat::OggVorbis, 2, kSoundRate, 2 * kSoundRate, 294.0},
    {"bgm/BGM03.ogg", DataSet::Sound, SoundFormat::OggVorbis, 2, kSoundRate, 2 * kSoundRate, 330.0},
    // Voices on channel 3.
    {"voice/V0001.ogg", DataSet::Sound, SoundFormat::OggVorbis, 1, kSoundRate, 3 * kSoundRate / 2, 523.0},
    {"voice/V0002.ogg", DataSet::Sound, SoundFormat::OggVorbis, 1, kSoundRate, 3 * kSoundRate / 2, 587.0},
    {"voice/V0003.ogg", DataSet::Sound, SoundFormat::OggVorbis, 1, kSoundRate, 3 * kSoundRate / 2, 659.0},
    {"voice/V0004.ogg", DataSet::Sound, SoundFormat::OggVorbis, 1, kSoundRate, kSoundRate, 698.0},
    // The sound settings dialog's voice test.
    {"voice/V_TEST.ogg", DataSet::Sound, SoundFormat::OggVorbis, 1, kSoundRate, kSoundRate / 2, 440.0},
    // Effects on channels 1 and 2, once or looping.
    {"se/SE01.ogg", DataSet::Sound, SoundFormat::OggVorbis, 1, kSoundRate, kSoundRate / 2, 784.0},
    {"se/SE02.ogg", DataSet::Sound, SoundFormat::OggVorbis, 1, kSoundRate, kSoundRate, 988.0},
    // The sound settings dialog's effect test.
    {"se/INS02.ogg", DataSet::Sound, SoundFormat::OggVorbis, 1, kSoundRate, kSoundRate / 4, 1175.0},
};

inline const Sound* FindSound(std::string_view entry) {
    for (const Sound& s : kSounds)
        if (s.entry == entry) return &s;
    return nullptr;
}

// ------------------------------------------------------ checks of the table

namespace detail {

constexpr bool Inside(const RECT& r, int32_t w, int32_t h) {
    return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && r.left < r.right && r.top < r.bottom;
}
constexpr bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
constexpr bool SameSize(const RECT& a, const RECT& b) {
    return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

// Each region fits, is opaque and has a colour of its own; no two overlap or
// share a key; every button's two images exist and have one size.
constexpr bool RegionsAreSound(const Picture& p) {
    for (size_t i = 0; i < p.regions.size(); ++i) {
        const Region& a = p.regions[i];
        if (!Inside(a.rect, p.width, p.height) || (a.color >> 24) != 0xFF) return false;
        for (size_t j = i + 1; j < p.regions.size(); ++j) {
            const Region& b = p.regions[j];
            if (Overlap(a.rect, b.rect) || a.color == b.color) return false;
            if (a.name == b.name && a.index == b.index && a.look == b.look) return false;
        }
        if (a.look != Look::Plain) {
            const size_t twin = RegionIndex(p, a.name, a.index, a.look == Look::Normal ? Look::Pointed : Look::Normal);
            if (twin == kNone || !SameSize(a.rect, p.regions[twin].rect)) return false;
        }
    }
    return true;
}

// Each component of an entry path, with the extension, fits the 20 bytes of
// an archive name; a ".gdt" header holds at most 21.
constexpr bool NameFits(std::string_view name, std::string_view extension) {
    size_t start = 0;
    while (true) {
        const size_t slash = name.find('/', start);
        const size_t end = slash == std::string_view::npos ? name.size() : slash;
        const size_t length = end - start + (slash == std::string_view::npos ? extension.size() : 0);
        if (length < 1 || length > 20) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

// A background overlay: a 7-character code whose last four are not "0000".
constexpr bool IsOverlay(const Picture& p) {
    return p.name.size() == 7 && p.name[0] != 'H' && p.name.substr(3) != "0000" && p.name.substr(1, 2) != "00";
}

// Every picture of both tables by one index.
constexpr size_t kAllPictureCount = std::size(kPictures) + std::size(kCgPictures);
constexpr const Picture& PictureAt(size_t i) {
    return i < std::size(kPictures) ? kPictures[i] : kCgPictures[i - std::size(kPictures)];
}

constexpr bool PicturesAreSound() {
    for (size_t i = 0; i < kAllPictureCount; ++i) {
        const Picture& p = PictureAt(i);
        if (!RegionsAreSound(p) || !NameFits(p.name, Extension(p.format))) return false;
        if (p.set != DataSet::System && p.set != DataSet::Script) return false;
        for (size_t j = i + 1; j < kAllPictureCount; ++j) {
            const Picture& q = PictureAt(j);
            if (q.name == p.name) return false;
            // The overlays of one prefix cover rectangles of their own.
            if (IsOverlay(p) && IsOverlay(q) && p.name.substr(0, 3) == q.name.substr(0, 3))
                for (const Region& a : p.regions)
                    for (const Region& b : q.regions)
                        if (Overlap(a.rect, b.rect)) return false;
        }
    }
    return true;
}

constexpr bool SoundsAreSound() {
    for (const Sound& s : kSounds) {
        if (!NameFits(s.entry, "")) return false;
        if ((s.set == DataSet::System) != (s.format == SoundFormat::Wave)) return false;
        if (s.channels < 1 || s.channels > 2 || s.frames == 0) return false;
    }
    return true;
}

}  // namespace detail

static_assert(detail::PicturesAreSound(), "a demo picture is out of shape");
static_assert(detail::SoundsAreSound(), "a demo sound is out of shape");

}  // namespace demo
