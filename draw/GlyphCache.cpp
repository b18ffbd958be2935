/*
 * Keeps rendered glyphs under face name, size, monochrome flag, character and rasterizer
 * generation, so a changed generation misses old images. Get renders only on a miss; its reference
 * may end with a later Get, Clear or SetEnabled(false).
 */
#include "draw/GlyphCache.h"

#include <functional>

GlyphCache& GlyphCache::Instance() {
    static GlyphCache cache;
    return cache;
}

size_t GlyphCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::string>()(k.face);
    h = h * 31 + static_cast<size_t>(k.em);
    h = h * 31 + static_cast<size_t>(k.ch);
    h = h * 31 + static_cast<size_t>(k.generation) * 2 + (k.monochrome ? 1 : 0);
    return h;
}

const host::GlyphImage& GlyphCache::Get(host::FontFace& face, const char* faceName, int32_t em, bool monochrome,
                                        char32_t ch) {
    // With the cache off, one scratch image is reused, so each call overwrites the last glyph.
    if (!enabled_) {
        ++misses_;
        face.Render(ch, monochrome, scratch_);
        return scratch_;
    }
    Key key{faceName ? faceName : "", em, monochrome, ch, host::FontRasterizerGeneration()};
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    ++misses_;
    // A full cache is emptied whole, which invalidates references handed out earlier.
    if (glyphs_.size() >= kCapacity) glyphs_.clear();
    host::GlyphImage image;
    face.Render(ch, monochrome, image);
    return glyphs_.emplace(std::move(key), std::move(image)).first->second;
}

void GlyphCache::Clear() {
    glyphs_.clear();
}

void GlyphCache::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) glyphs_.clear();
}
