/*
 * Looks up rendered glyphs and finished character masks in two hash maps, one instance serving the
 * whole process. Get renders on a miss by itself, while FindMask and StoreMask leave the drawing
 * to the caller in between. Keys carry the rasteriser's generation, so entries of another
 * generation stop matching. A full map is emptied whole, which ends the references and pointers
 * handed out from it.
 */
#include "draw/fonts/GlyphCache.h"

#include <cstring>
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
    if (!enabled_) {
        ++misses_;
        // The next Get overwrites this image, so one glyph must be used before another is asked
        // for.
        face.Render(ch, monochrome, scratch_);
        return scratch_;
    }
    Key key{faceName ? faceName : "", em, monochrome, ch, host::FontRasterizerGeneration()};
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    ++misses_;
    // Emptied before the insertion, so the reference returned below belongs to a live entry.
    if (glyphs_.size() >= kCapacity) glyphs_.clear();
    host::GlyphImage image;
    face.Render(ch, monochrome, image);
    return glyphs_.emplace(std::move(key), std::move(image)).first->second;
}

const PixelBuffer* GlyphCache::FindMask(const char* faceName, int32_t em, bool antialias, uint32_t code) {
    if (!enabled_) return nullptr;
    auto it = masks_.find(Key{faceName ? faceName : "", em, antialias, code, host::FontRasterizerGeneration()});
    return it == masks_.end() ? nullptr : &it->second.Buffer();
}

const PixelBuffer* GlyphCache::StoreMask(const char* faceName, int32_t em, bool antialias, uint32_t code,
                                         const PixelBuffer& from, int32_t w, int32_t h) {
    if (!enabled_ || w <= 0 || h <= 0 || w > from.width || h > from.height) return nullptr;
    if (masks_.size() >= kCapacity) masks_.clear();
    PixelImage mask(w, h, 8);
    if (mask.Empty()) return nullptr;
    // Copied row by row, as the two buffers may differ in stride.
    for (int32_t y = 0; y < h; ++y) std::memcpy(mask.Buffer().Row(y), from.Row(y), static_cast<size_t>(w));
    Key key{faceName ? faceName : "", em, antialias, code, host::FontRasterizerGeneration()};
    return &masks_.insert_or_assign(std::move(key), std::move(mask)).first->second.Buffer();
}

void GlyphCache::Clear() {
    glyphs_.clear();
    masks_.clear();
}

void GlyphCache::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) Clear();
}
