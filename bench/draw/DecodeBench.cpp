// Picture loading: an 800 x 600 PNG and TIFF decoded into packed DIBs, and a
// 24-bit DIB converted into a 32-bit surface, beside libpng's own simplified
// reader on the same file.
#include <benchmark/benchmark.h>
#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "draw/decode/PngDecoder.h"
#include "draw/decode/TiffDecoder.h"
#include "draw/surface/DibSurface.h"

namespace {

// The benchmarks share one synthetic picture, encoded in memory once per format and then decoded
// again and again. PngFile and TiffFile build their bytes on first use, before the timing loop, so
// encoding is never measured. The decoders return a fresh DIB each iteration, and its allocation
// and release are part of their time. FrameBench's main looks up the PNG pair by benchmark name to
// print their ratio, so renaming either function here makes that line silently vanish.
constexpr uint32_t kW = 800, kH = 600;

// Rows of a picture with smooth areas and some detail, as artwork has.
std::vector<uint8_t> Rgb() {
    std::vector<uint8_t> rgb(kW * kH * 3);
    uint32_t noise = 1;
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            // The generator starts from a constant, so both formats encode identical pixels. Three
            // of its bits go into red, which keeps that channel from being a perfectly smooth
            // ramp.
            noise = noise * 1103515245u + 12345u;
            uint8_t* p = &rgb[(y * kW + x) * 3];
            p[0] = static_cast<uint8_t>(x * 255 / kW + ((noise >> 16) & 7));
            p[1] = static_cast<uint8_t>(y * 255 / kH);
            // Blue is a checkerboard of 40-pixel squares: at x = 50, y = 10 the sum 1 + 0 is odd
            // and gives 200, while at x = 50, y = 50 it is 2 and gives 60. This puts hard edges
            // among the ramps.
            p[2] = static_cast<uint8_t>(((x / 40 + y / 40) & 1) ? 200 : 60);
        }
    return rgb;
}

// libpng hands over its output in pieces of varying size. The I/O pointer is the string given to
// png_set_write_fn, so it must outlive the writing.
void AppendPng(png_structp png, png_bytep data, size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

const std::string& PngFile() {
    static const std::string file = [] {
        std::string out;
        const std::vector<uint8_t> rgb = Rgb();
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(png, &out, AppendPng, nullptr);
        png_set_IHDR(png, info, kW, kH, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        // The header has to be written after png_set_IHDR and before the first row, and
        // png_write_end after the last one.
        png_write_info(png, info);
        for (uint32_t y = 0; y < kH; ++y) png_write_row(png, &rgb[y * kW * 3]);
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        return out;
    }();
    return file;
}

const std::string& TiffFile() {
    static const std::string file = [] {
        const std::vector<uint8_t> rgb = Rgb();
        // The TIFF is written to a temporary file through its descriptor and then read back into
        // memory, so that DecodeTiff gets a block of bytes just as DecodePng does.
        char path[] = "/tmp/orvella-bench-XXXXXX";
        const int fd = mkstemp(path);
        TIFF* tif = TIFFFdOpen(fd, path, "w");
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kW);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kH);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // Samples are interleaved, matching the layout of Rgb(), so one scanline is simply 800 * 3
        // = 2400 consecutive bytes.
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // 600 rows in strips of 16 make 38 strips, the last one holding only 8 rows, so the
        // decoder also meets a short strip.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
        for (uint32_t y = 0; y < kH; ++y) TIFFWriteScanline(tif, const_cast<uint8_t*>(&rgb[y * kW * 3]), y, 0);
        // This writes out the directory and closes the descriptor as well. The file is complete
        // only from here on, so the read below must follow.
        TIFFClose(tif);
        std::string out;
        if (FILE* f = std::fopen(path, "rb")) {
            char buf[65536];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
            std::fclose(f);
        }
        std::remove(path);
        return out;
    }();
    return file;
}

void BM_DecodePng(benchmark::State& state) {
    const std::string& file = PngFile();
    for (auto _ : state) {
        PackedDib dib = DecodePng(file.data(), file.size());
        benchmark::DoNotOptimize(dib.Data());
    }
}
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);

// libpng's own simplified reader on the same file, into BGR rows.
void BM_LibpngImageFinishRead(benchmark::State& state) {
    const std::string& file = PngFile();
    std::vector<uint8_t> pixels(kW * kH * 3);
    for (auto _ : state) {
        png_image image;
        // The simplified API needs a zeroed structure with its version set before the first call.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        // Reading the header fills in the file's own format, so the wanted one must be set between
        // the two calls. The stride of 0 below means tightly packed rows, which fits the 800 * 600
        // * 3 bytes of pixels.
        image.format = PNG_FORMAT_BGR;
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_LibpngImageFinishRead)->Unit(benchmark::kMillisecond);

void BM_DecodeTiff(benchmark::State& state) {
    const std::string& file = TiffFile();
    for (auto _ : state) {
        PackedDib dib = DecodeTiff(file.data(), file.size());
        benchmark::DoNotOptimize(dib.Data());
    }
}
BENCHMARK(BM_DecodeTiff)->Unit(benchmark::kMillisecond);

void BM_Convert24To32(benchmark::State& state) {
    const std::string& file = PngFile();
    // Decoding happens once, outside the loop. Each iteration then makes a new surface, so its
    // creation is timed along with the conversion.
    PackedDib dib = DecodePng(file.data(), file.size());
    for (auto _ : state) {
        DibSurface surface(32);
        surface.CreateFromDib(dib.Info(), dib.Size());
        benchmark::DoNotOptimize(surface.Buffer().top);
    }
}
BENCHMARK(BM_Convert24To32)->Unit(benchmark::kMillisecond);

}  // namespace
