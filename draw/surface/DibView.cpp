#include "draw/surface/DibView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "draw/raster/PixelBuffer.h"
#include "draw/raster/PixelTables.h"

namespace {

int FormatIndex(int bitCount) {
    switch (bitCount) {
        case 1:
            return 0;
        case 4:
            return 1;
        case 8:
            return 2;
        case 16:
            return 3;
        case 24:
            return 4;
        case 32:
            return 5;
        default:
            return -1;
    }
}

// One channel of a 16-bit pixel: the position of the mask's lowest set bit and
// the number of consecutive set bits from there.
struct Channel {
    uint32_t shift = 0;
    uint32_t width = 0;

    // The channel as 8 bits, its top bits repeated into the low bits.
    uint32_t Read(uint32_t pixel) const {
        if (width >= 8) return (pixel >> (shift + width - 8)) & 0xFF;
        uint32_t v = ((pixel >> shift) << (8 - width)) & 0xFF;
        return v | (v >> width);
    }
    uint32_t Write(uint32_t v) const {
        if (width >= 8) return ((v << (width - 8)) << shift) & 0xFFFF;
        return ((v >> (8 - width)) << shift) & 0xFFFF;
    }
};

Channel ChannelOf(uint32_t mask) {
    Channel c;
    if (mask == 0) return c;
    c.shift = static_cast<uint32_t>(__builtin_ctz(mask));
    uint32_t m = mask >> c.shift;
    while (m & 1) {
        ++c.width;
        m >>= 1;
    }
    return c;
}

// How a view's pixels turn into colours and back: the 16-bit channels and a
// full 256-entry copy of the colour table (entries past the table's end are
// opaque black, so an index the table does not cover reads no further).
struct Format {
    int bits = 0;
    Channel red, green, blue;
    uint32_t masks[3] = {0, 0, 0};
    bool channelsValid = false;
    uint32_t palette[256];

    explicit Format(const DibView& view) {
        bits = view.BitCount();
        const BITMAPINFOHEADER& h = view.Header();
        if (bits == 16) {
            if (h.biCompression == BI_BITFIELDS) {
                std::memcpy(masks, reinterpret_cast<const uint8_t*>(view.Info()) + sizeof(BITMAPINFOHEADER),
                            sizeof masks);
            } else {
                masks[0] = 0x7C00;
                masks[1] = 0x03E0;
                masks[2] = 0x001F;
            }
            masks[0] &= 0xFFFF;
            masks[1] &= 0xFFFF;
            masks[2] &= 0xFFFF;
            red = ChannelOf(masks[0]);
            green = ChannelOf(masks[1]);
            blue = ChannelOf(masks[2]);
            channelsValid = red.width && green.width && blue.width;
        }
        if (bits <= 8) {
            const RGBQUAD* table = ColorTable(view.Info());
            const int count = std::min(view.Colors(), 256);
            for (int i = 0; i < 256; ++i) {
                palette[i] = i < count ? 0xFF000000u | (uint32_t{table[i].rgbRed} << 16) |
                                             (uint32_t{table[i].rgbGreen} << 8) | table[i].rgbBlue
                                       : 0xFF000000u;
            }
        }
    }

    uint32_t Unpack16(uint32_t p) const {
        return 0xFF000000u | (red.Read(p) << 16) | (green.Read(p) << 8) | blue.Read(p);
    }
    uint32_t Pack16(uint32_t argb) const {
        return red.Write((argb >> 16) & 0xFF) | green.Write((argb >> 8) & 0xFF) | blue.Write(argb & 0xFF);
    }
};

template <int Bits>
inline uint32_t ReadIndex(const uint8_t* row, int32_t x) {
    if constexpr (Bits == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
    if constexpr (Bits == 4) return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    if constexpr (Bits == 8) return row[x];
}

template <int Bits>
inline void WriteIndex(uint8_t* row, int32_t x, uint32_t v) {
    if constexpr (Bits == 1) {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        row[x >> 3] = static_cast<uint8_t>(v ? row[x >> 3] | bit : row[x >> 3] & ~bit);
    }
    if constexpr (Bits == 4) {
        const int shift = (x & 1) ? 0 : 4;
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & ~(0xF << shift)) | ((v & 0xF) << shift));
    }
    if constexpr (Bits == 8) row[x] = static_cast<uint8_t>(v);
}

// The colour (0xAARRGGBB) of source pixel x of a row.
template <int Bits>
inline uint32_t ReadColor(const Format& f, const uint8_t* row, int32_t x) {
    if constexpr (Bits <= 8) {
        return f.palette[ReadIndex<Bits>(row, x)];
    } else if constexpr (Bits == 16) {
        return f.Unpack16(uint32_t{row[2 * x]} | (uint32_t{row[2 * x + 1]} << 8));
    } else if constexpr (Bits == 24) {
        const uint8_t* p = row + 3 * x;
        return 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    } else {
        uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return v;
    }
}

template <int Bits>
inline void WriteColor(const Format& f, uint8_t* row, int32_t x, uint32_t argb) {
    if constexpr (Bits == 8) {
        row[x] = static_cast<uint8_t>(Luma(argb & 0xFF, (argb >> 8) & 0xFF, (argb >> 16) & 0xFF));
    } else if constexpr (Bits == 16) {
        const uint32_t p = f.Pack16(argb);
        row[2 * x] = static_cast<uint8_t>(p);
        row[2 * x + 1] = static_cast<uint8_t>(p >> 8);
    } else if constexpr (Bits == 24) {
        uint8_t* p = row + 3 * x;
        p[0] = static_cast<uint8_t>(argb);
        p[1] = static_cast<uint8_t>(argb >> 8);
        p[2] = static_cast<uint8_t>(argb >> 16);
    } else {
        std::memcpy(row + 4 * x, &argb, 4);
    }
}

// The rows of both rectangles, top first: each row pointer is the row's start
// (not the rectangle's first pixel), the x values absolute.
struct ConvertJob {
    const DibView* dst;
    const DibView* src;
    int32_t dstX, dstY, srcX, srcY, width, height;
};

using Converter = int (*)(const ConvertJob& job);

// Index to index: copies or widens the indices, never looking at colours.
template <int SrcBits, int DstBits>
int ConvertIndices(const ConvertJob& j) {
    if constexpr (SrcBits == 1 && DstBits == 1) {
        if (j.dstX % 8 != 0) return 0;
    }
    if constexpr (DstBits == 4) {
        if (j.dstX % 2 != 0) return 0;
    }
    for (int32_t y = 0; y < j.height; ++y) {
        const uint8_t* s = j.src->Row(j.srcY + y);
        uint8_t* d = j.dst->Row(j.dstY + y);
        if constexpr (SrcBits == 8 && DstBits == 8) {
            std::memcpy(d + j.dstX, s + j.srcX, static_cast<size_t>(j.width));
        } else {
            for (int32_t i = 0; i < j.width; ++i) WriteIndex<DstBits>(d, j.dstX + i, ReadIndex<SrcBits>(s, j.srcX + i));
        }
    }
    return 1;
}

// Colour to colour (an 8-bit destination takes the grey value).
template <int SrcBits, int DstBits>
int ConvertColors(const ConvertJob& j) {
    const Format srcFormat(*j.src);
    const Format dstFormat(*j.dst);
    if ((SrcBits == 16 && !srcFormat.channelsValid) || (DstBits == 16 && !dstFormat.channelsValid)) return 0;
    const bool rowCopy = SrcBits == DstBits &&
                         (SrcBits != 16 || std::memcmp(srcFormat.masks, dstFormat.masks, sizeof srcFormat.masks) == 0);
    for (int32_t y = 0; y < j.height; ++y) {
        const uint8_t* s = j.src->Row(j.srcY + y);
        uint8_t* d = j.dst->Row(j.dstY + y);
        if (rowCopy) {
            std::memcpy(d + j.dstX * (DstBits / 8), s + j.srcX * (SrcBits / 8),
                        static_cast<size_t>(j.width) * (DstBits / 8));
            continue;
        }
        for (int32_t i = 0; i < j.width; ++i) {
            uint32_t c = ReadColor<SrcBits>(srcFormat, s, j.srcX + i);
            if constexpr (DstBits == 32 && SrcBits != 32) c |= 0xFF000000u;
            WriteColor<DstBits>(dstFormat, d, j.dstX + i, c);
        }
    }
    return 1;
}

// 24 to 32 bits, the most common load of a picture into a surface.
template <>
int ConvertColors<24, 32>(const ConvertJob& j) {
    for (int32_t y = 0; y < j.height; ++y) {
        const uint8_t* s = j.src->Row(j.srcY + y) + 3 * j.srcX;
        uint8_t* d = j.dst->Row(j.dstY + y) + 4 * j.dstX;
        for (int32_t i = 0; i < j.width; ++i, s += 3, d += 4) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = 0xFF;
        }
    }
    return 1;
}

// 5-5-5 to 32 bits, how the 16-bit renderer's back buffer reaches the window:
// each channel widened with its top bits repeated, as Channel::Read does.
// Widening keeps the bits that come from the pixel's low byte apart from
// those of its high byte (green spans both), so two small tables give the
// colour: the low byte's part, and the high byte's with the opaque alpha.
struct Widen555 {
    uint32_t low[256];
    uint32_t high[128];  // bit 15 is not a colour bit
    constexpr Widen555() : low(), high() {
        for (uint32_t v = 0; v < 256; ++v) {
            const uint32_t b = v & 0x1F, g = v >> 5;  // green bits 0-2
            low[v] = (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
        }
        for (uint32_t v = 0; v < 128; ++v) {
            const uint32_t g = v & 3, r = v >> 2;  // green bits 3-4
            high[v] = 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 6 | g << 1) << 8;
        }
    }
};
constexpr Widen555 kWiden555;

// Other 16-bit layouts take the general path.
int Convert555To32(const ConvertJob& j) {
    const Format srcFormat(*j.src);
    if (srcFormat.masks[0] != 0x7C00 || srcFormat.masks[1] != 0x03E0 || srcFormat.masks[2] != 0x001F)
        return ConvertColors<16, 32>(j);
    const int32_t width = j.width;
    for (int32_t y = 0; y < j.height; ++y) {
        const uint8_t* __restrict s = j.src->Row(j.srcY + y) + 2 * j.srcX;
        uint8_t* __restrict d = j.dst->Row(j.dstY + y) + 4 * j.dstX;
        for (int32_t i = 0; i < width; ++i) {
            const uint32_t argb = kWiden555.low[s[2 * i]] | kWiden555.high[s[2 * i + 1] & 0x7F];
            std::memcpy(d + 4 * i, &argb, sizeof argb);
        }
    }
    return 1;
}

struct ConverterTable {
    Converter entries[6][6] = {};

    ConverterTable() {
        entries[0][0] = ConvertIndices<1, 1>;
        entries[0][1] = ConvertIndices<1, 4>;
        entries[0][2] = ConvertIndices<1, 8>;
        entries[1][1] = ConvertIndices<4, 4>;
        entries[1][2] = ConvertIndices<4, 8>;
        entries[2][2] = ConvertIndices<8, 8>;
        Fill<1, 0>();
        Fill<4, 1>();
        Fill<8, 2>();
        Fill<16, 3>();
        Fill<24, 4>();
        Fill<32, 5>();
        // Only indices go into 1 and 4 bits; 8 bits take the grey of colours.
        entries[3][2] = ConvertColors<16, 8>;
        entries[4][2] = ConvertColors<24, 8>;
        entries[5][2] = ConvertColors<32, 8>;
        entries[3][5] = Convert555To32;
    }
    template <int SrcBits, int Row>
    void Fill() {
        entries[Row][3] = ConvertColors<SrcBits, 16>;
        entries[Row][4] = ConvertColors<SrcBits, 24>;
        entries[Row][5] = ConvertColors<SrcBits, 32>;
    }
};

}  // namespace

DibView::~DibView() {
    Detach();
}

void DibView::Detach() {
    if (ownsHeader_) std::free(header_);
    header_ = nullptr;
    topRow_ = pixels_ = nullptr;
    colors_ = stride_ = ownsHeader_ = 0;
}

bool DibView::IsValidHeader(const BITMAPINFO* info) {
    if (!info) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER)) return false;
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return false;
    return FormatIndex(h.biBitCount) >= 0;
}

uint64_t DibView::ColorCount(const BITMAPINFO* info) {
    return DibTableEntries(info->bmiHeader, DibColors::View);
}

int32_t DibView::Height() const {
    if (!header_) return 0;
    const int32_t h = header_->bmiHeader.biHeight;
    return h < 0 ? -h : h;
}

int DibView::Attach(const BITMAPINFO* info, size_t size) {
    return Attach(info, size, nullptr, 0);
}

int DibView::Attach(const BITMAPINFO* info, size_t infoSize, const void* pixels, size_t pixelSize) {
    Detach();
    if (!info || infoSize < sizeof(BITMAPINFOHEADER) || !IsValidHeader(info)) return 0;
    DibLayout dib;
    if (ParseDibHeader(info, infoSize, DibColors::View, dib)) return 0;
    // The count is kept in 32 bits.
    if (dib.colorCount > 0x10000) return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // The bit-field masks are read at byte 40, inside a larger header or right after a 40-byte one.
    if (h.biCompression == BI_BITFIELDS && infoSize < sizeof(BITMAPINFOHEADER) + 12) return 0;
    const uint8_t* bits = static_cast<const uint8_t*>(pixels);
    if (!bits) {
        bits = reinterpret_cast<const uint8_t*>(info) + dib.tableEnd;
        pixelSize = infoSize - dib.tableEnd;
    }
    if (dib.imageBytes > pixelSize) return 0;
    const size_t rowBytes = dib.stride;
    const int32_t rows = dib.height;
    // Views are read through and, for surfaces, written through: the caller
    // decides which, so the pointers are kept writable.
    header_ = const_cast<BITMAPINFO*>(info);
    pixels_ = const_cast<uint8_t*>(bits);
    colors_ = static_cast<int32_t>(dib.colorCount);
    if (h.biHeight < 0) {
        topRow_ = pixels_;
        stride_ = static_cast<int32_t>(rowBytes);
    } else {
        topRow_ = pixels_ + (static_cast<size_t>(rows) - 1) * rowBytes;
        stride_ = -static_cast<int32_t>(rowBytes);
    }
    return 1;
}

int DibView::ConvertFrom(int32_t x, int32_t y, const DibView& source, const RECT* sourceRect) {
    if (!header_ || !source.header_) return 0;
    RECT s = sourceRect ? *sourceRect : RECT{0, 0, source.Width(), source.Height()};
    RECT d{x, y, static_cast<int32_t>(std::clamp<int64_t>(int64_t{x} + s.right - s.left, INT32_MIN, INT32_MAX)),
           static_cast<int32_t>(std::clamp<int64_t>(int64_t{y} + s.bottom - s.top, INT32_MIN, INT32_MAX))};
    const RECT dstBounds{0, 0, Width(), Height()};
    const RECT srcBounds{0, 0, source.Width(), source.Height()};
    if (!ClipBlitRects(&d, &s, &dstBounds, &srcBounds)) return 1;

    static const ConverterTable table;
    const Converter convert = table.entries[FormatIndex(source.BitCount())][FormatIndex(BitCount())];
    if (!convert) return 0;
    const ConvertJob job{this, &source, d.left, d.top, s.left, s.top, d.right - d.left, d.bottom - d.top};
    return convert(job);
}
