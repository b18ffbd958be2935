#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "draw/raster/PixelBuffer.h"
#include "host/FontRasterizer.h"

// Rendered glyphs kept by face name, em, rendering mode and character, so the
// repeated copies of one glyph (shadow, outline, bold) and the same text
// typed again are not rasterised again. A glyph comes out the same with and
// without the cache. Main thread only, like all text drawing.
class GlyphCache {
public:
    static GlyphCache& Instance();

    // The glyph of ch in face (opened from faceName at em). Never null: a
    // glyph no face has is an empty image with its advance.
    const host::GlyphImage& Get(host::FontFace& face, const char* faceName, int32_t em, bool monochrome, char32_t ch);

    // The finished coverage mask of one character drawn alone (antialias
    // reduction done), or null when it is not held.
    const PixelBuffer* FindMask(const char* faceName, int32_t em, bool antialias, uint32_t code);
    // Keeps a copy of the top-left w x h of an 8-bit buffer as that mask.
    const PixelBuffer* StoreMask(const char* faceName, int32_t em, bool antialias, uint32_t code,
                                 const PixelBuffer& from, int32_t w, int32_t h);

    void Clear();
    // Off: every Get rasterises (the measurement of what the cache saves).
    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }
    size_t Size() const { return glyphs_.size() + masks_.size(); }
    uint64_t Misses() const { return misses_; }

    // When this many glyphs are held the cache starts afresh.
    static constexpr size_t kCapacity = 4096;

private:
    struct Key {
        std::string face;
        int32_t em;
        bool monochrome;
        char32_t ch;
        uint32_t generation;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };

    std::unordered_map<Key, host::GlyphImage, KeyHash> glyphs_;
    std::unordered_map<Key, PixelImage, KeyHash> masks_;
    host::GlyphImage scratch_;
    bool enabled_ = true;
    uint64_t misses_ = 0;
};
