/*
 * Turns a PNG held in memory into one calloc'ed block of header, colour table and bottom-up rows.
 * DecodePng checks the signature and hands the bytes to DecodePngBlock, which drives libpng;
 * libpng pulls its input through PngReadMemory and reports through the two handlers. The
 * transforms for a colour type have to be chosen before png_read_update_info, because the block's
 * size is worked out from the row layout they produce. An error after the setjmp point jumps back
 * there, where the partial work is freed and null is returned.
 */
#include "draw/decode/PngDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/Archive.h"
#include "foundation/DebugOutput.h"
#include "host/MessageBoxHost.h"

// Everything libpng calls back into is plain C-style code: no exception leaves
// these functions, and the function that holds the setjmp point keeps no
// object with a destructor, so a longjmp from libpng skips nothing.

namespace {

// Lives on DecodePngBlock's stack while libpng holds a pointer to it. The two fields change
// together, so position + remaining stays at the end of the data.
struct PngMemoryReader {
    const uint8_t* position;
    size_t remaining;
};

void ReportPng(const char* caption, const char* message, bool box) noexcept {
    static const char kSuffix[] = "\n\nOnMemory:\n";
    char text[1024];
    // The suffix takes 13 bytes with its terminator, so the message is cut at 1011 characters and
    // the suffix still fits whole.
    const int room = static_cast<int>(sizeof text - sizeof kSuffix);
    std::snprintf(text, sizeof text, "%.*s%s", room, message ? message : "", kSuffix);
    try {
        DebugPrintf("%s: %s", caption, text);
        if (box) ShowMessageBox(text, caption, host::mb::Ok | host::mb::IconStop);
    } catch (...) {
        // A failing sink or box must not unwind through libpng.
    }
}

// libpng requires that an error handler does not return; the jump lands at the setjmp in
// DecodePngBlock with the value 1.
[[noreturn]] void PngErrorHandler(png_structp png, png_const_charp message) {
    ReportPng("libpng error", message, true);
    png_longjmp(png, 1);
}

void PngWarningHandler(png_structp, png_const_charp message) {
    ReportPng("libpng warning", message, false);
}

// Copies what libpng asks for; data that ends early is an error for libpng,
// never a read past the block.
void PngReadMemory(png_structp png, png_bytep out, size_t count) {
    auto* reader = static_cast<PngMemoryReader*>(png_get_io_ptr(png));
    // png_error does not return, so the copy below runs only when enough bytes remain.
    if (count > reader->remaining) png_error(png, "Read past the end of the data");
    std::memcpy(out, reader->position, count);
    reader->position += count;
    reader->remaining -= count;
}

// The whole decoding; returns a malloc'ed packed DIB and its size, or null.
uint8_t* DecodePngBlock(const uint8_t* data, size_t size, size_t* outSize) {
    PngMemoryReader reader{data, size};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorHandler, PngWarningHandler);
    if (!png) {
        DebugPrintf("DecodePng: libpng could not be set up\n");
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        DebugPrintf("DecodePng: libpng could not be set up\n");
        return nullptr;
    }
    // Changed after setjmp and read on the error path: volatile.
    uint8_t* volatile dib = nullptr;
    png_bytep* volatile rows = nullptr;
    // The first pass returns 0 and goes on. After a jump both pointers are either null, which free
    // accepts, or a block not yet released.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(rows);
        std::free(dib);
        return nullptr;
    }
    png_set_read_fn(png, &reader, PngReadMemory);
    // Makes png_read_info fail on a larger width or height, before a block is sized from them.
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0, compression = 0, filter = 0;
    if (!png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, &compression, &filter)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    // The grey ramp needs the depth stored in the file, while depth becomes that of the decoded
    // samples.
    const int imageDepth = depth;
    if (depth == 16) {
        png_set_strip_16(png);
        depth = 8;
    } else if (depth == 2) {
        // Gives each 2-bit sample its own byte with its value 0 to 3 unchanged, so it still
        // indexes a table of four entries.
        png_set_packing(png);
        depth = 8;
    }

    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    int bitCount = 0;
    int colors = 0;
    png_colorp palette = nullptr;
    int paletteCount = 0;
    bool rgba = false;
    bool grey = false;
    switch (colorType) {
        case PNG_COLOR_TYPE_PALETTE:
            if (trns) {
                png_set_palette_to_rgb(png);
                png_set_tRNS_to_alpha(png);
                rgba = true;
            } else {
                // The palette pointer refers to memory owned by info, so the entries must be
                // copied before png_destroy_read_struct.
                if (!png_get_PLTE(png, info, &palette, &paletteCount) || paletteCount <= 0 || paletteCount > 256)
                    png_error(png, "Missing or bad palette");
                bitCount = depth;
                colors = paletteCount;
            }
            break;
        case PNG_COLOR_TYPE_GRAY:
            if (trns) {
                png_set_gray_to_rgb(png);
                png_set_tRNS_to_alpha(png);
                rgba = true;
            } else {
                bitCount = depth;
                // A 2-bit picture gets 8-bit pixels but just 4 table entries; a 16-bit one has
                // been cut to 8 bits and gets 256.
                colors = imageDepth == 1 ? 2 : imageDepth == 2 ? 4 : imageDepth == 4 ? 16 : 256;
                grey = true;
            }
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            png_set_gray_to_rgb(png);
            rgba = true;
            break;
        case PNG_COLOR_TYPE_RGB:
            if (trns) {
                png_set_tRNS_to_alpha(png);
                rgba = true;
            } else {
                bitCount = 24;
                png_set_bgr(png);
            }
            break;
        default:  // RGBA
            rgba = true;
            break;
    }
    if (rgba) {
        bitCount = 32;
        colors = 0;
        // A DIB stores blue first, so together with the alpha channel the bytes come out as B, G,
        // R, A.
        png_set_bgr(png);
    }
    png_set_interlace_handling(png);
    // Applies the chosen transforms to info, so that png_get_rowbytes below reports the size of a
    // converted row.
    png_read_update_info(png, info);

    // The rows libpng will write must be exactly the rows the DIB has room for.
    const size_t packedRow = (static_cast<size_t>(bitCount) * width + 7) / 8;
    // DIB rows end on a 4-byte boundary: 5 pixels of 24 bits pack into 15 bytes and take 16; 10
    // pixels of 1 bit pack into 2 and take 4.
    const size_t rowBytes = (packedRow + 3) & ~size_t{3};
    if (png_get_rowbytes(png, info) != packedRow) png_error(png, "Unexpected row layout");
    const size_t tableBytes = 4 * static_cast<size_t>(colors);
    const size_t total = sizeof(BITMAPINFOHEADER) + tableBytes + rowBytes * height;
    // The zero fill also sets the padding at the end of each row, which libpng does not write.
    dib = static_cast<uint8_t*>(std::calloc(1, total));
    if (!dib) png_error(png, "Out of memory");

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = static_cast<int32_t>(width);
    // A positive height marks the rows as bottom-up, which the row pointers below must match.
    header.biHeight = static_cast<int32_t>(height);
    header.biPlanes = 1;
    header.biBitCount = static_cast<uint16_t>(bitCount);
    header.biCompression = BI_RGB;
    header.biClrUsed = static_cast<uint32_t>(colors);
    std::memcpy(dib, &header, sizeof header);
    uint8_t* table = dib + sizeof header;
    for (int i = 0; i < colors; ++i) {
        uint8_t* entry = table + 4 * i;
        if (grey) {
            // Spreads the entries evenly from black to white: 4 colours give 0, 85, 170 and 255.
            // Grey pictures have at least 2 colours, so the divisor is not 0.
            const uint8_t v = static_cast<uint8_t>(255 * i / (colors - 1));
            entry[0] = entry[1] = entry[2] = v;
        } else {
            entry[0] = palette[i].blue;
            entry[1] = palette[i].green;
            entry[2] = palette[i].red;
        }
        entry[3] = 0;
    }

    uint8_t* pixels = table + tableBytes;
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!rows) png_error(png, "Out of memory");
    // The picture's top row goes to the end of the block: with height 3, row 0 is written at 2 *
    // rowBytes.
    for (png_uint_32 i = 0; i < height; ++i) rows[i] = pixels + (height - 1 - i) * rowBytes;
    png_read_image(png, rows);
    std::free(rows);
    // png_read_end can still jump to the error path, which would free the row table a second time
    // if the pointer were kept.
    rows = nullptr;
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    *outSize = total;
    return dib;
}

}  // namespace

PackedDib DecodePng(const void* data, size_t size) {
    // The size test comes first because png_sig_cmp reads 8 bytes. Nothing is consumed here;
    // libpng reads the signature again from the start.
    if (!data || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0) {
        DebugPrintf("DecodePng: not a PNG picture (%zu bytes)\n", data ? size : 0);
        return {};
    }
    size_t outSize = 0;
    uint8_t* block = DecodePngBlock(static_cast<const uint8_t*>(data), size, &outSize);
    // After a failed decode block is null and outSize is still 0, which makes the result empty.
    return PackedDib(block, outSize);
}

PackedDib DecodePngEntry(Archive* archive, const char* name) {
    uint32_t size = 0;
    ArchiveBuffer data = LoadArchiveEntry(archive, name, &size);
    return DecodePng(data.get(), size);
}
