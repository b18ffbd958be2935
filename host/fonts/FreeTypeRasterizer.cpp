/*
 * Turns a CP932 face name and a pixel height into a face that measures and draws single
 * characters; fontconfig chooses the font files and FreeType reads them. Open has Impl resolve the
 * name to a Japanese font pattern, from which FreeTypeFace takes the file, adding a size of its
 * own and searching fallback fonts for characters the primary one lacks. FreeType faces are cached
 * in Impl and shared by every open size, so a size must be activated before a glyph is loaded.
 * Each FreeTypeFace holds a share of Impl and can outlive the rasteriser.
 */
#include "host/fonts/FreeTypeRasterizer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <utility>

#include "host/TextConvert.h"

namespace host {
namespace {

// Counted in CP932 bytes, not characters: fifteen two-byte characters take 30 bytes and fit,
// sixteen take 32 and keep the name out of the catalogue.
constexpr size_t kMaxFaceNameBytes = 31;
// Sizes come from scripts and settings: an absurd one gives no face rather
// than glyph bitmaps of gigabytes.
constexpr int32_t kMaxPixelHeight = 4096;

// The Windows face names the game uses, in UTF-8: the alias file maps them.
const char* const kAliasNames[] = {
    reinterpret_cast<const char*>(u8"ＭＳ ゴシック"),
    reinterpret_cast<const char*>(u8"ＭＳ 明朝"),
    reinterpret_cast<const char*>(u8"ＭＳ Ｐゴシック"),
    "MS Gothic",
    "MS Mincho",
    "MS PGothic",
};

bool IsJapanese(FcPattern* font) {
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch || !langs) return false;
    return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

// A pattern without a spacing value counts as proportional. Dual-width fonts pass as fixed pitch,
// since in them a full-width character takes two half-width cells.
bool IsFixedPitch(FcPattern* font) {
    int spacing = FC_PROPORTIONAL;
    if (FcPatternGetInteger(font, FC_SPACING, 0, &spacing) != FcResultMatch) return false;
    return spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL;
}

// Owns one fontconfig pattern and destroys it on every way out of a scope. A pattern that belongs
// to a font set must not be put in one.
struct PatternPtr {
    FcPattern* p = nullptr;
    explicit PatternPtr(FcPattern* q = nullptr) : p(q) {}
    ~PatternPtr() {
        if (p) FcPatternDestroy(p);
    }
    PatternPtr(const PatternPtr&) = delete;
    PatternPtr& operator=(const PatternPtr&) = delete;
};

}  // namespace

struct FreeTypeRasterizer::Impl {
    FT_Library library = nullptr;
    FcConfig* config = nullptr;
    bool aliasesLoaded = true;
    // Open FreeType faces by file and index, shared by every size (sizes are
    // per FontFace objects through FT_New_Size).
    std::map<std::pair<std::string, int>, FT_Face> faces;

    // Faces go before the library they were opened from, because FT_Done_FreeType also frees faces
    // still open and a later FT_Done_Face would act on freed memory.
    ~Impl() {
        for (auto& entry : faces) FT_Done_Face(entry.second);
        if (library) FT_Done_FreeType(library);
        if (config) FcConfigDestroy(config);
    }

    // The best match for a UTF-8 family (empty: any) that speaks Japanese.
    FcPattern* Match(const std::string& family, bool requireJapanese) {
        PatternPtr pattern(FcPatternCreate());
        if (!pattern.p) return nullptr;
        if (!family.empty()) FcPatternAddString(pattern.p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        if (family.empty()) {
            FcLangSet* langs = FcLangSetCreate();
            FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
            FcPatternAddLangSet(pattern.p, FC_LANG, langs);
            FcLangSetDestroy(langs);
        }
        FcPatternAddBool(pattern.p, FC_SCALABLE, FcTrue);
        // Order matters: the configuration's rules, the alias file's among them, edit the request
        // first, and the defaults then fill in what is still unset. FcFontMatch expects both to
        // have run.
        FcConfigSubstitute(config, pattern.p, FcMatchPattern);
        FcDefaultSubstitute(pattern.p);
        FcResult result = FcResultNoMatch;
        // fontconfig answers with the nearest font even when the family is not installed, so an
        // unknown name may bring back a Latin font; requireJapanese drops such a match. The caller
        // owns the returned pattern.
        FcPattern* font = FcFontMatch(config, pattern.p, &result);
        if (font && requireJapanese && !IsJapanese(font)) {
            FcPatternDestroy(font);
            return nullptr;
        }
        return font;
    }

    // A Japanese face for a CP932 name: the alias rules first, then any.
    FcPattern* Resolve(const std::string& faceName) {
        std::string utf8;
        // A name that does not convert in whole is not looked up with '?' in it; like an empty
        // one, it goes straight to the search for any Japanese font.
        if (!faceName.empty() && Utf8FromCp932(faceName, utf8)) {
            if (FcPattern* font = Match(utf8, true)) return font;
        }
        return Match("", true);
    }

    // Opens the pattern's font file, or returns the face opened earlier for the same file and
    // index (one collection file can hold several fonts). The cache keeps ownership, so callers
    // must not close the face.
    FT_Face FaceOf(FcPattern* font) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return nullptr;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        auto key = std::make_pair(std::string(reinterpret_cast<const char*>(file)), index);
        auto it = faces.find(key);
        if (it != faces.end()) return it->second;
        FT_Face face = nullptr;
        if (FT_New_Face(library, key.first.c_str(), index, &face) != 0) return nullptr;
        faces.emplace(key, face);
        return face;
    }
};

namespace {

// One FreeType face at one size, plus the fallback faces (fontconfig's sorted
// list for the same request) opened as characters need them.
class FreeTypeFace : public FontFace {
public:
    // The caller keeps font and destroys it afterwards. If no sized face can be made, primary_
    // stays -1 and Open discards the object before Find can index sized_ with it.
    FreeTypeFace(std::shared_ptr<FreeTypeRasterizer::Impl> impl, FcPattern* font, int32_t em)
        : impl_(std::move(impl)), em_(em) {
        FT_Face face = impl_->FaceOf(font);
        if (face) primary_ = AddSized(face);
        FcChar8* family = nullptr;
        if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family)
            family_ = reinterpret_cast<const char*>(family);
        if (primary_ >= 0) {
            FT_Face f = sized_[primary_].face;
            // The em cell is shared out in the ratio of ascender to descender, which need not add
            // up to one em. With 880, -120 and em_ 20 the baseline lies at 20 * 880 / 1000 = 17.6,
            // rounded to 18, and Descent gives the other 2.
            long up = f->ascender, down = -f->descender;
            if (up > 0 && down >= 0 && up + down > 0)
                ascent_ = static_cast<int32_t>(std::lround(static_cast<double>(em_) * up / (up + down)));
            else
                ascent_ = static_cast<int32_t>(std::lround(em_ * 0.88));
            ascent_ = std::clamp(ascent_, 0, em_);
        }
    }

    ~FreeTypeFace() override {
        for (Sized& s : sized_) FT_Done_Size(s.size);
        if (fallback_) FcFontSetDestroy(fallback_);
    }

    bool Valid() const { return primary_ >= 0; }

    int32_t EmHeight() const override { return em_; }
    int32_t Ascent() const override { return ascent_; }
    int32_t Descent() const override { return em_ - ascent_; }

    // Each character's width is worked out once and kept, a 0 for a glyph that failed to load
    // included. FreeType gives 1/64 pixels, so adding 32 before the shift rounds to the nearest:
    // 680 (10.625 pixels) becomes 712 >> 6 = 11.
    int32_t Advance(char32_t ch) override {
        auto it = advances_.find(ch);
        if (it != advances_.end()) return it->second;
        int32_t advance = 0;
        FT_UInt glyph = 0;
        int which = Find(ch, &glyph);
        if (Load(which, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP))
            advance = static_cast<int32_t>((sized_[which].face->glyph->advance.x + 32) >> 6);
        advances_.emplace(ch, advance);
        return advance;
    }

    // Draws one character into an 8-bit coverage image placed from the top left of the em cell. On
    // false the coverage is empty, but out.advance is already set if a glyph loaded, even glyph 0
    // for an unknown character.
    bool Render(char32_t ch, bool monochrome, GlyphImage& out) override {
        out = GlyphImage{};
        FT_UInt glyph = 0;
        int which = Find(ch, &glyph);
        FT_Int32 flags = FT_LOAD_NO_BITMAP | (monochrome ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
        if (!Load(which, glyph, flags)) return false;
        FT_GlyphSlot slot = sized_[which].face->glyph;
        out.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
        if (glyph == 0) return false;
        if (FT_Render_Glyph(slot, monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return false;
        const FT_Bitmap& bm = slot->bitmap;
        out.left = slot->bitmap_left;
        // FreeType counts bitmap_top upward from the baseline, while out.top counts down from the
        // top of the cell: ascent 18 and bitmap_top 15 put the first row at 3.
        out.top = ascent_ - slot->bitmap_top;
        // Keep the ink inside the 1-em cell the callers draw into: a glyph
        // that pokes out of it by hinting is moved back where it fits.
        if (out.top < 0) out.top = 0;
        if (out.top + static_cast<int32_t>(bm.rows) > em_) out.top = std::max(0, em_ - static_cast<int32_t>(bm.rows));
        if (out.left < 0) out.left = 0;
        if (out.left + static_cast<int32_t>(bm.width) > out.advance && out.advance > 0)
            out.left = std::max(0, out.advance - static_cast<int32_t>(bm.width));
        out.width = static_cast<int32_t>(bm.width);
        out.height = static_cast<int32_t>(bm.rows);
        out.coverage.assign(static_cast<size_t>(out.width) * out.height, 0);
        for (int32_t y = 0; y < out.height; ++y) {
            const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            uint8_t* dst = out.coverage.data() + static_cast<size_t>(y) * out.width;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                // Eight pixels to a byte, leftmost in the highest bit: x = 10 reads byte 1 with
                // mask 0x20.
                for (int32_t x = 0; x < out.width; ++x) dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                for (int32_t x = 0; x < out.width; ++x) {
                    unsigned v = row[x];
                    if (bm.num_grays != 256 && bm.num_grays > 1) v = v * 255 / (bm.num_grays - 1);
                    dst[x] = monochrome ? (v >= 128 ? 255 : 0) : static_cast<uint8_t>(v);
                }
            }
        }
        return true;
    }

private:
    struct Sized {
        FT_Face face;
        FT_Size size;
    };

    // Gives the face a size object of this FontFace's own, so that other open heights keep theirs.
    // It must be active before FT_Set_Pixel_Sizes, which changes the face's current size. Returns
    // the index in sized_, or -1.
    int AddSized(FT_Face face) {
        FT_Size size = nullptr;
        if (FT_New_Size(face, &size) != 0) return -1;
        FT_Activate_Size(size);
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em_)) != 0) {
            FT_Done_Size(size);
            return -1;
        }
        sized_.push_back(Sized{face, size});
        return static_cast<int>(sized_.size()) - 1;
    }

    // Another FontFace may have left its own size active on the shared FT_Face, so this one is
    // activated before every load. The glyph sits in the face's single slot until the next load.
    bool Load(int which, FT_UInt glyph, FT_Int32 flags) {
        if (which < 0) return false;
        Sized& s = sized_[which];
        FT_Activate_Size(s.size);
        return FT_Load_Glyph(s.face, glyph, flags) == 0;
    }

    // The face (index into sized_) that has the character, and its glyph; the
    // primary face with glyph 0 when none has it.
    int Find(char32_t ch, FT_UInt* glyph) {
        *glyph = FT_Get_Char_Index(sized_[primary_].face, ch);
        if (*glyph != 0) return primary_;
        auto known = fallbackFor_.find(ch);
        if (known != fallbackFor_.end()) {
            if (known->second >= 0) *glyph = FT_Get_Char_Index(sized_[known->second].face, ch);
            return known->second >= 0 ? known->second : primary_;
        }
        int found = -1;
        LoadFallbackList();
        for (int i = 0; fallback_ && i < fallback_->nfont && found < 0; ++i) {
            FcCharSet* chars = nullptr;
            if (FcPatternGetCharSet(fallback_->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
                !FcCharSetHasChar(chars, ch))
                continue;
            FT_Face face = impl_->FaceOf(fallback_->fonts[i]);
            if (!face || FT_Get_Char_Index(face, ch) == 0) continue;
            // Reuses the entry when an earlier character already brought this face in; otherwise
            // sized_ would gain one size per character.
            for (size_t k = 0; k < sized_.size() && found < 0; ++k)
                if (sized_[k].face == face) found = static_cast<int>(k);
            if (found < 0) found = AddSized(face);
        }
        fallbackFor_.emplace(ch, found);
        if (found < 0) return primary_;
        *glyph = FT_Get_Char_Index(sized_[found].face, ch);
        return found;
    }

    // Runs at the first character the primary face lacks. The flag is set before the work, so a
    // failed attempt is not repeated; fallback_ then stays null and Find's loop does not start.
    void LoadFallbackList() {
        if (fallbackLoaded_) return;
        fallbackLoaded_ = true;
        PatternPtr pattern(FcPatternCreate());
        if (!pattern.p) return;
        if (!family_.empty())
            FcPatternAddString(pattern.p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family_.c_str()));
        FcLangSet* langs = FcLangSetCreate();
        FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
        FcPatternAddLangSet(pattern.p, FC_LANG, langs);
        FcLangSetDestroy(langs);
        FcPatternAddBool(pattern.p, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(impl_->config, pattern.p, FcMatchPattern);
        FcDefaultSubstitute(pattern.p);
        FcResult result = FcResultNoMatch;
        fallback_ = FcFontSort(impl_->config, pattern.p, FcTrue, nullptr, &result);
    }

    std::shared_ptr<FreeTypeRasterizer::Impl> impl_;
    int32_t em_;
    int32_t ascent_ = 0;
    int primary_ = -1;
    std::string family_;
    std::vector<Sized> sized_;
    std::unordered_map<char32_t, int32_t> advances_;
    std::unordered_map<char32_t, int> fallbackFor_;
    FcFontSet* fallback_ = nullptr;
    bool fallbackLoaded_ = false;
};

std::unique_ptr<FreeTypeRasterizer> installedRasterizer;

}  // namespace

// Either library may fail to start without an exception; its pointer is then null and Ready tells.
// The alias file is loaded after the system configuration, so its rules are added to those already
// there.
FreeTypeRasterizer::FreeTypeRasterizer(const std::string& aliasFile) : impl_(std::make_shared<Impl>()) {
    if (FT_Init_FreeType(&impl_->library) != 0) impl_->library = nullptr;
    impl_->config = FcInitLoadConfigAndFonts();
    if (impl_->config && !aliasFile.empty())
        impl_->aliasesLoaded =
            FcConfigParseAndLoad(impl_->config, reinterpret_cast<const FcChar8*>(aliasFile.c_str()), FcTrue) == FcTrue;
}

FreeTypeRasterizer::~FreeTypeRasterizer() = default;

bool FreeTypeRasterizer::Ready() const {
    return impl_->library && impl_->config;
}
bool FreeTypeRasterizer::AliasesLoaded() const {
    return impl_->aliasesLoaded;
}

// Lists the known alias names in their fixed order, then the installed fixed-pitch Japanese
// families sorted by name. Names are in CP932, the form Open takes back; those that do not
// convert, begin with '@' or are already listed are left out.
std::vector<std::string> FreeTypeRasterizer::Catalogue() {
    std::vector<std::string> names;
    if (!Ready()) return names;
    auto add = [&names](const std::string& utf8) {
        std::string cp932;
        if (utf8.empty() || utf8[0] == '@' || !Cp932FromUtf8(utf8, cp932)) return false;
        if (cp932.size() > kMaxFaceNameBytes) return false;
        if (std::find(names.begin(), names.end(), cp932) == names.end()) names.push_back(cp932);
        return true;
    };
    // The names the game knows first, where the aliases give them a
    // fixed-pitch Japanese face.
    for (const char* alias : kAliasNames) {
        PatternPtr font(impl_->Match(alias, true));
        if (font.p && IsFixedPitch(font.p)) add(alias);
    }
    PatternPtr pattern(FcPatternCreate());
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pattern.p, FC_LANG, langs);
    FcLangSetDestroy(langs);
    // The listed patterns carry just these properties, so a new filter in the loop below needs its
    // property added here.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SPACING, FC_LANG, FC_SCALABLE, nullptr);
    FcFontSet* set = FcFontList(impl_->config, pattern.p, objects);
    FcObjectSetDestroy(objects);
    std::vector<std::string> families;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcBool scalable = FcFalse;
        FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
        if (!scalable || !IsFixedPitch(font) || !IsJapanese(font)) continue;
        FcChar8* family = nullptr;
        for (int k = 0; FcPatternGetString(font, FC_FAMILY, k, &family) == FcResultMatch; ++k)
            families.emplace_back(reinterpret_cast<const char*>(family));
    }
    if (set) FcFontSetDestroy(set);
    std::sort(families.begin(), families.end());
    for (const std::string& f : families) add(f);
    return names;
}

std::unique_ptr<FontFace> FreeTypeRasterizer::Open(const std::string& faceName, int32_t pixelHeight) {
    if (!Ready() || pixelHeight < 1 || pixelHeight > kMaxPixelHeight) return nullptr;
    PatternPtr font(impl_->Resolve(faceName));
    if (!font.p) return nullptr;
    auto face = std::make_unique<FreeTypeFace>(impl_, font.p, pixelHeight);
    if (!face->Valid()) return nullptr;
    return face;
}

std::string FreeTypeRasterizer::ResolvedFamily(const std::string& faceName) {
    if (!Ready()) return {};
    PatternPtr font(impl_->Resolve(faceName));
    FcChar8* family = nullptr;
    if (!font.p || FcPatternGetString(font.p, FC_FAMILY, 0, &family) != FcResultMatch) return {};
    return reinterpret_cast<const char*>(family);
}

std::string FreeTypeRasterizer::ResolvedFile(const std::string& faceName) {
    if (!Ready()) return {};
    PatternPtr font(impl_->Resolve(faceName));
    FcChar8* file = nullptr;
    if (!font.p || FcPatternGetString(font.p, FC_FILE, 0, &file) != FcResultMatch) return {};
    return reinterpret_cast<const char*>(file);
}

FreeTypeRasterizer& InstallFreeTypeRasterizer(const std::string& aliasFile) {
    auto made = std::make_unique<FreeTypeRasterizer>(aliasFile);
    // The new rasteriser is installed before the assignment destroys the old one, so the installed
    // pointer does not dangle in between. Faces opened from the old one go on working through
    // their share of Impl.
    SetFontRasterizer(made.get());
    installedRasterizer = std::move(made);
    return *installedRasterizer;
}

}  // namespace host
