#pragma once
#include <memory>
#include <string>

#include "host/FontRasterizer.h"

namespace host {

// Faces found through fontconfig, rasterised by FreeType. The alias file
// (fontconfig XML, absolute path; empty = none) maps the face names the game
// asks for to installed fonts.
class FreeTypeRasterizer : public FontRasterizer {
public:
    explicit FreeTypeRasterizer(const std::string& aliasFile);
    ~FreeTypeRasterizer() override;
    FreeTypeRasterizer(const FreeTypeRasterizer&) = delete;
    FreeTypeRasterizer& operator=(const FreeTypeRasterizer&) = delete;

    // False when FreeType or fontconfig could not be started; Open then gives null.
    bool Ready() const;
    // False when the alias file was given but could not be loaded.
    bool AliasesLoaded() const;

    std::vector<std::string> Catalogue() override;
    std::unique_ptr<FontFace> Open(const std::string& faceName, int32_t pixelHeight) override;

    // The UTF-8 family and file of the font a CP932 name resolves to (empty
    // when none): the catalogue's and the tests' view of the alias rules.
    std::string ResolvedFamily(const std::string& faceName);
    std::string ResolvedFile(const std::string& faceName);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

// Makes the process-wide rasteriser from the alias file and installs it
// (replacing any earlier one made here). Returns it (never null; check Ready).
FreeTypeRasterizer& InstallFreeTypeRasterizer(const std::string& aliasFile);

}  // namespace host
