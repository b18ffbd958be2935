#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/FontRasterizer.h"

namespace testing_support {

// A rasteriser with square glyphs whose pixels the tests know exactly:
// single-byte and half-width characters advance em / 2, others em. Every
// glyph fills its cell, except:
//   '.'  no ink
//   'i'  one pixel at the cell's top-left
//   'W'  a block 2 pixels larger than the cell on every side (overhang)
class FakeRasterizer : public host::FontRasterizer {
public:
    std::vector<std::string> Catalogue() override { return {"Fake"}; }
    std::unique_ptr<host::FontFace> Open(const std::string& face, int32_t pixelHeight) override;

    int renders = 0;  // glyphs rendered by every face
    std::vector<std::pair<std::string, int32_t>> opened;
    bool fail = false;  // Open gives null
};

class FakeFace : public host::FontFace {
public:
    FakeFace(FakeRasterizer& owner, int32_t em) : owner_(owner), em_(em) {}
    int32_t EmHeight() const override { return em_; }
    int32_t Ascent() const override { return em_ - em_ / 8; }
    int32_t Descent() const override { return em_ / 8; }
    int32_t Advance(char32_t ch) override {
        const bool narrow = ch < 0x100 || (ch >= 0xFF61 && ch <= 0xFF9F);
        return narrow ? em_ / 2 : em_;
    }
    bool Render(char32_t ch, bool monochrome, host::GlyphImage& out) override {
        ++owner_.renders;
        out = host::GlyphImage{};
        out.advance = Advance(ch);
        if (ch == '.') return true;
        if (ch == 'i') {
            out.width = out.height = 1;
        } else if (ch == 'W') {
            out.left = out.top = -2;
            out.width = out.advance + 4;
            out.height = em_ + 4;
        } else {
            out.width = out.advance;
            out.height = em_;
        }
        out.coverage.assign(static_cast<size_t>(out.width) * out.height, 255);
        return true;
    }

private:
    FakeRasterizer& owner_;
    int32_t em_;
};

inline std::unique_ptr<host::FontFace> FakeRasterizer::Open(const std::string& face, int32_t pixelHeight) {
    opened.emplace_back(face, pixelHeight);
    if (fail) return nullptr;
    return std::make_unique<FakeFace>(*this, pixelHeight);
}

}  // namespace testing_support
