/*
 * Decodes a TIFF from memory through libtiff, which reads the block by way of the TiffMem
 * callbacks and a TiffMemoryStream. DecodeTiff first reads the tags and refuses each layout it
 * cannot convert, then creates the DIB, fills the colour table of one-sample pictures, and copies
 * strip after strip with the rows turned upside down. The checks come before the allocation and
 * the copy loops because those loops rely on 8-bit contiguous samples and an exact scanline size.
 * Each refusal returns an empty PackedDib, and the smart pointers release libtiff's objects on the
 * way out.
 */
#include "draw/decode/TiffDecoder.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/DebugOutput.h"

namespace {

// The client data of the reader: the block and the read position in it. The
// position is kept as an offset so that a seek past the end never forms an
// address outside the block.
struct TiffMemoryStream {
    // Borrowed from the caller of DecodeTiff; none of the callbacks frees it.
    const uint8_t* start;
    uint64_t size;
    // Kept equal to size - offset by both the read and the seek, so a read needs one comparison to
    // stay inside the block.
    uint64_t remaining;
    uint64_t offset;
};

// Returns the full count or 0, so a short read looks like a failure to libtiff although the bytes
// that exist have been copied.
tmsize_t TiffMemRead(thandle_t handle, void* buffer, tmsize_t count) {
    auto* s = static_cast<TiffMemoryStream*>(handle);
    if (count < 0) return 0;
    const uint64_t n = static_cast<uint64_t>(count);
    if (n <= s->remaining) {
        std::memcpy(buffer, s->start + s->offset, static_cast<size_t>(n));
        s->offset += n;
        s->remaining -= n;
        return count;
    }
    // A read past the end copies what there is and reports the failure.
    if (s->remaining) std::memcpy(buffer, s->start + s->offset, static_cast<size_t>(s->remaining));
    s->offset = s->size;
    s->remaining = 0;
    return 0;
}

// Reports that nothing was written, since the block is const input.
tmsize_t TiffMemWrite(thandle_t, void*, tmsize_t) {
    return 0;
}

// Returns the position asked for, even past the end, while the stored offset stops at the end.
// With 100 bytes, a seek to 150 returns 150 and leaves offset 100 and remaining 0, so the next
// read of one or more bytes fails.
toff_t TiffMemSeek(thandle_t handle, toff_t offset, int whence) {
    auto* s = static_cast<TiffMemoryStream*>(handle);
    // toff_t is unsigned; relative seeks carry negative offsets in two's complement.
    const int64_t delta = static_cast<int64_t>(offset);
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<int64_t>(s->offset);
    else if (whence == SEEK_END)
        base = static_cast<int64_t>(s->size);
    else if (whence != SEEK_SET)
        return static_cast<toff_t>(-1);
    int64_t target = 0;
    if (whence == SEEK_SET) {
        // An absolute offset is taken as unsigned here, so a value too large for int64_t is
        // refused rather than treated as negative.
        if (offset > static_cast<toff_t>(INT64_MAX)) return static_cast<toff_t>(-1);
        target = delta;
    } else if (__builtin_add_overflow(base, delta, &target)) {
        return static_cast<toff_t>(-1);
    }
    if (target < 0) return static_cast<toff_t>(-1);
    s->offset = std::min<uint64_t>(static_cast<uint64_t>(target), s->size);
    s->remaining = s->size - s->offset;
    return static_cast<toff_t>(target);
}

// There is nothing to release: the block belongs to the caller and the stream is a local of
// DecodeTiff.
int TiffMemClose(thandle_t) {
    return 0;
}
toff_t TiffMemSize(thandle_t handle) {
    return static_cast<TiffMemoryStream*>(handle)->size;
}
// Returning 0 declines memory mapping, so libtiff fetches the data through TiffMemRead and
// TiffMemSeek.
int TiffMemMap(thandle_t, void**, toff_t*) {
    return 0;
}
void TiffMemUnmap(thandle_t, void*, toff_t) {}

// Text longer than 511 characters is cut. The function is noexcept and swallows what DebugPrintf
// may throw, because its callers are invoked from libtiff's C code.
void TiffReport(const char* kind, const char* module, const char* format, va_list ap) noexcept {
    char text[512];
    std::vsnprintf(text, sizeof text, format, ap);
    try {
        DebugPrintf("libtiff %s: %s: %s\n", kind, module ? module : "", text);
    } catch (...) {
        // Nothing may unwind through libtiff.
    }
}

// A result of 1 tells libtiff that the message has been dealt with, so its global handler is not
// called as well.
int TiffErrorHandler(TIFF*, void*, const char* module, const char* format, va_list ap) {
    TiffReport("error", module, format, ap);
    return 1;
}

int TiffWarningHandler(TIFF*, void*, const char* module, const char* format, va_list ap) {
    TiffReport("warning", module, format, ap);
    return 1;
}

// TIFFClose also calls TiffMemClose, so the stream must still exist when this deleter runs.
struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
struct TiffOptionsFree {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

// Lets a check log its reason and return the empty result in one statement.
PackedDib Refuse(const char* what) {
    DebugPrintf("DecodeTiff: %s\n", what);
    return {};
}

}  // namespace

PackedDib DecodeTiff(const void* data, size_t size) {
    if (!data || size == 0) return Refuse("no data");
    // Declared before options and tif, and therefore destroyed after them; tif keeps a pointer to
    // it until it is closed.
    TiffMemoryStream stream{static_cast<const uint8_t*>(data), size, size, 0};

    std::unique_ptr<TIFFOpenOptions, TiffOptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) return Refuse("libtiff could not be set up");
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), TiffErrorHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), TiffWarningHandler, nullptr);
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("", "ru", &stream, TiffMemRead, TiffMemWrite, TiffMemSeek,
                                                            TiffMemClose, TiffMemSize, TiffMemMap, TiffMemUnmap,
                                                            options.get()));
    if (!tif) return Refuse("not a readable TIFF picture");
    TIFF* t = tif.get();

    uint32_t width = 0, height = 0, rowsPerStrip = 0;
    uint16_t bitsPerSample = 0, samples = 0, photometric = 0, planar = 0;
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height))
        return Refuse("the picture size is missing");
    // Bounding both sides here keeps the later size products and the casts to int32_t within
    // range.
    if (width == 0 || height == 0 || width > static_cast<uint32_t>(kMaxPictureSide) ||
        height > static_cast<uint32_t>(kMaxPictureSide)) {
        DebugPrintf("DecodeTiff: picture size %ux%u is out of range\n", width, height);
        return {};
    }
    // The defaulted getters fill in the standard's value for an absent tag. For bits per sample
    // that is 1, so a file without the tag is turned away by the 8-bit check below.
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    // A missing RowsPerStrip means one strip for the whole picture.
    TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric)) return Refuse("the photometric interpretation is missing");
    if (TIFFIsTiled(t)) return Refuse("tiled pictures are not supported");
    if (bitsPerSample != 8) {
        DebugPrintf("DecodeTiff: %u bits per sample are not supported\n", bitsPerSample);
        return {};
    }
    if (samples != 1 && samples != 3 && samples != 4) {
        DebugPrintf("DecodeTiff: %u samples per pixel are not supported\n", samples);
        return {};
    }
    if (samples > 1 && planar != PLANARCONFIG_CONTIG) return Refuse("separate planes are not supported");
    // Four samples pass only as RGB with a fourth channel, so CMYK is refused, as is YCbCr with
    // three samples.
    const bool photometricFits = samples == 1
                                     ? (photometric == PHOTOMETRIC_MINISBLACK ||
                                        photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_PALETTE)
                                     : photometric == PHOTOMETRIC_RGB;
    if (!photometricFits) {
        DebugPrintf("DecodeTiff: photometric interpretation %u with %u samples is not supported\n", photometric,
                    samples);
        return {};
    }
    // A strip height of 0 would keep the strip loop from advancing.
    if (rowsPerStrip == 0) return Refuse("RowsPerStrip is 0");

    const size_t bytesPerPixel = samples;
    const size_t scanline = static_cast<size_t>(width) * bytesPerPixel;
    // The loops below step through the strip by this length, so libtiff must agree on the bytes
    // per row.
    if (TIFFScanlineSize64(t) != scanline) return Refuse("unexpected scanline size");

    PackedDib dib = CreatePackedDib(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                    static_cast<int32_t>(bytesPerPixel * 8));
    if (!dib) return Refuse("out of memory");
    const size_t rowBytes = DibRowBytes(width, static_cast<int64_t>(bytesPerPixel * 8));

    RGBQUAD* table = ColorTable(dib.Info());
    // The earlier check allows a palette with one sample only, so the DIB has 8 bits here and the
    // table has 256 entries.
    if (photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(t, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
            return Refuse("the colour map is missing");
        // 16-bit entries as they should be, or old files that stored 8-bit values.
        bool sixteen = false;
        // One entry of 256 or more in any channel marks the whole map as 16-bit.
        for (int i = 0; i < 256; ++i)
            if (red[i] >= 256 || green[i] >= 256 || blue[i] >= 256) sixteen = true;
        for (int i = 0; i < 256; ++i) {
            // Scales 65535 to 255 and 32896 to 128; in an 8-bit map 200 stays 200. The largest
            // product, 65535 * 255, fits in 32 bits.
            auto value = [sixteen](uint16_t v) { return static_cast<uint8_t>(sixteen ? v * 255u / 65535u : v & 0xFF); };
            table[i] = RGBQUAD{value(blue[i]), value(green[i]), value(red[i]), 0};
        }
    } else if (samples == 1) {
        // Grey pictures get a ramp, reversed where white is zero.
        for (int i = 0; i < 256; ++i) {
            const uint8_t v = static_cast<uint8_t>(photometric == PHOTOMETRIC_MINISWHITE ? 255 - i : i);
            table[i] = RGBQUAD{v, v, v, 0};
        }
    }

    // Cuts a huge RowsPerStrip to the picture, which bounds the buffer. Height 100 with 32 rows
    // per strip gives strips of 32, 32, 32 and 4 rows.
    const uint32_t stripRows = std::min(rowsPerStrip, height);
    std::vector<uint8_t> strip;
    try {
        strip.assign(static_cast<size_t>(stripRows) * scanline, 0);
    } catch (const std::bad_alloc&) {
        return Refuse("out of memory");
    }
    uint8_t* const pixels = dib.Bits();
    const uint32_t stripCount = TIFFNumberOfStrips(t);
    for (uint32_t first = 0; first < height; first += stripRows) {
        const uint32_t rows = std::min(stripRows, height - first);
        const uint32_t index = TIFFComputeStrip(t, first, 0);
        // Guards against a file whose strip tables hold fewer strips than its height calls for.
        if (index >= stripCount) return Refuse("a strip is missing");
        const size_t want = static_cast<size_t>(rows) * scanline;
        const tmsize_t got = TIFFReadEncodedStrip(t, index, strip.data(), static_cast<tmsize_t>(want));
        // A short strip fails the whole picture; rows already converted are dropped with dib.
        if (got < 0 || static_cast<size_t>(got) < want) {
            DebugPrintf("DecodeTiff: strip %u cannot be read\n", index);
            return {};
        }
        const uint8_t* src = strip.data();
        for (uint32_t r = 0; r < rows; ++r, src += scanline) {
            // Source rows run from the top and DIB rows from the bottom, so with height 100 source
            // row 0 goes to row 99. The source advances by scanline, the target by rowBytes, which
            // may include padding.
            uint8_t* dst = pixels + static_cast<size_t>(height - 1 - (first + r)) * rowBytes;
            if (bytesPerPixel == 3) {
                for (uint32_t x = 0; x < width; ++x) {
                    // Swaps red and blue, as the file stores R, G, B and the DIB B, G, R.
                    dst[3 * x] = src[3 * x + 2];
                    dst[3 * x + 1] = src[3 * x + 1];
                    dst[3 * x + 2] = src[3 * x];
                }
            } else if (bytesPerPixel == 4) {
                for (uint32_t x = 0; x < width; ++x) {
                    dst[4 * x] = src[4 * x + 2];
                    dst[4 * x + 1] = src[4 * x + 1];
                    dst[4 * x + 2] = src[4 * x];
                    // The fourth sample is copied unchanged, with no scaling of the colours by it.
                    dst[4 * x + 3] = src[4 * x + 3];
                }
            } else {
                // One byte per pixel: grey levels and palette indices are both looked up in the
                // table filled above.
                std::memcpy(dst, src, width);
            }
        }
    }
    return dib;
}
