/*
 * Asks fontconfig for Japanese outline fonts, then filters them by spacing, picks one family name
 * per font and converts it with Cp932FromUtf8; no configuration or no match gives an empty list.
 */
#include "platform/host/FontList.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>

#include "platform/host/TextConvert.h"

namespace host {

std::vector<std::string> ListFixedPitchJapaneseFonts() {
    std::vector<std::string> names;
    // A configuration of our own, destroyed afterwards: the process-wide one
    // of FcInit is never freed.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return names;
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // The listed fonts carry only these properties, so whatever the loop reads must be named here.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            // A font that states no spacing keeps this value and is skipped.
            int spacing = FC_PROPORTIONAL;
            FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
            if (spacing != FC_MONO && spacing != FC_DUAL) continue;
            // The Japanese family name when there is one, else the first.
            FcChar8* chosen = nullptr;
            // Index k pairs a name with its language: for names tagged en, ja, k = 0 sets the
            // fallback and k = 1 replaces it.
            for (int k = 0;; ++k) {
                FcChar8* family = nullptr;
                if (FcPatternGetString(font, FC_FAMILY, k, &family) != FcResultMatch) break;
                FcChar8* lang = nullptr;
                if (!chosen) chosen = family;
                if (FcPatternGetString(font, FC_FAMILYLANG, k, &lang) == FcResultMatch &&
                    std::strcmp(reinterpret_cast<const char*>(lang), "ja") == 0) {
                    chosen = family;
                    break;
                }
            }
            if (!chosen || chosen[0] == '@') continue;
            std::string name = Cp932FromUtf8(reinterpret_cast<const char*>(chosen));
            // Convert puts '?' where a character has no CP932 form, so such a name is no longer
            // the font's own.
            if (name.empty() || name.find('?') != std::string::npos) continue;
            names.push_back(name);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcLangSetDestroy(langs);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    // std::unique drops only neighbouring repeats, such as several styles of one family, so the
    // sort comes first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace host
