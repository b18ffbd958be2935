/*
 * Turns the picture and sound tables and the given scripts into archives and a matching tree of
 * loose files. A picture is painted into one ARGB buffer, tested once for opacity, then repacked
 * as byte rows in the channel order its encoder wants. WriteDemoData drives it all: it encodes an
 * item, writes the loose copy if the item has one, then moves the bytes into an archive writer.
 * The archives are written last, so an item that fails to encode throws before any of them is
 * touched, though loose files may already have changed.
 */
#include "tools/demogen/DemoGenerator.h"

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "host/SafeFile.h"
#include "host/TextConvert.h"
#include "tools/fixtures/PictureFixtures.h"
#include "tools/saf/SafWriter.h"
#include "tools/soundgen/SoundGen.h"

namespace demo {

namespace {

uint8_t Channel(uint32_t argb, int shift) {
    return static_cast<uint8_t>((argb >> shift) & 0xFF);
}

// True for an empty buffer too, since all_of holds when there is nothing to test.
bool IsOpaque(const std::vector<uint32_t>& pixels) {
    return std::all_of(pixels.begin(), pixels.end(), [](uint32_t c) { return (c >> 24) == 0xFF; });
}

// The rows in the byte order a format wants: each pixel's channels at the
// given shifts (red 16, green 8, blue 0, alpha 24), alpha only when asked.
std::vector<std::vector<uint8_t>> Rows(const Picture& p, const std::vector<uint32_t>& pixels,
                                       std::initializer_list<int> shifts) {
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(p.height));
    for (int32_t y = 0; y < p.height; ++y) {
        std::vector<uint8_t>& row = rows[static_cast<size_t>(y)];
        row.reserve(static_cast<size_t>(p.width) * shifts.size());
        for (int32_t x = 0; x < p.width; ++x) {
            const uint32_t c = pixels[static_cast<size_t>(y) * p.width + x];
            // The order of the shifts is the order of the bytes: 0xFF102030 with {0, 8, 16} gives
            // 30 20 10, with {16, 8, 0} gives 10 20 30.
            for (int shift : shifts) row.push_back(Channel(c, shift));
        }
    }
    return rows;
}

std::string EncodePng(const Picture& p, const std::vector<uint32_t>& pixels, bool opaque) {
    fixtures::PngPicture png;
    png.width = static_cast<uint32_t>(p.width);
    png.height = static_cast<uint32_t>(p.height);
    // Colour type and rows must agree on the bytes per pixel: three for RGB, four for RGBA.
    png.colorType = opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA;
    png.rows = opaque ? Rows(p, pixels, {16, 8, 0}) : Rows(p, pixels, {16, 8, 0, 24});
    return fixtures::MakePng(png);
}

std::string EncodeTiff(const Picture& p, const std::vector<uint32_t>& pixels, bool opaque) {
    fixtures::TiffPicture tiff;
    tiff.width = static_cast<uint32_t>(p.width);
    tiff.height = static_cast<uint32_t>(p.height);
    tiff.samples = opaque ? 3 : 4;
    tiff.photometric = PHOTOMETRIC_RGB;
    tiff.compression = COMPRESSION_LZW;
    // The samples go into one contiguous buffer, top row first and without padding, so its size is
    // width * height * samples.
    for (const auto& row : opaque ? Rows(p, pixels, {16, 8, 0}) : Rows(p, pixels, {16, 8, 0, 24}))
        tiff.pixels.insert(tiff.pixels.end(), row.begin(), row.end());
    return fixtures::MakeTiff(tiff);
}

std::string EncodeGdt(const Picture& p, const std::vector<uint32_t>& pixels, bool opaque) {
    // DIB rows hold blue, green, red (and alpha) in that order.
    const fixtures::TestDib dib = opaque ? fixtures::MakeDib(24, p.width, p.height, Rows(p, pixels, {0, 8, 16}))
                                         : fixtures::MakeDib(32, p.width, p.height, Rows(p, pixels, {0, 8, 16, 24}));
    // The size is stored as 16-bit signed values, so neither side may exceed 32767.
    const std::array<int16_t, 4> values = {static_cast<int16_t>(p.width), static_cast<int16_t>(p.height), 0, 0};
    return fixtures::MakeGdt(values, BareName(p.name), dib);
}

// The second part must be relative: joining an absolute path would discard dir.
std::filesystem::path Under(const std::string& dir, std::string_view relative) {
    return std::filesystem::path(dir) / std::filesystem::path(std::string(relative));
}

void WriteLoose(const std::filesystem::path& path, const std::string& bytes) {
    // A name may hold subdirectories, so the parents are made first; existing ones are no error.
    std::filesystem::create_directories(path.parent_path());
    std::string error;
    if (!host::WriteFileWhole(path.string(), bytes.data(), bytes.size(), &error))
        throw std::runtime_error("cannot write '" + path.string() + "': " + error);
}

}  // namespace

// Regions are painted in table order without blending, so a later one covers an earlier one. Right
// and bottom are exclusive: at width 10, row 3 of a region from left 2 to right 5 fills indexes 32
// to 34. Nothing is clipped, so each rectangle must lie inside the picture and have right >= left.
std::vector<uint32_t> RenderPicture(const Picture& picture) {
    std::vector<uint32_t> pixels(static_cast<size_t>(picture.width) * picture.height, kTransparent);
    for (const Region& r : picture.regions)
        for (int32_t y = r.rect.top; y < r.rect.bottom; ++y)
            std::fill_n(pixels.begin() + static_cast<ptrdiff_t>(y) * picture.width + r.rect.left,
                        r.rect.right - r.rect.left, r.color);
    return pixels;
}

std::string EncodePicture(const Picture& picture) {
    const std::vector<uint32_t> pixels = RenderPicture(picture);
    const bool opaque = IsOpaque(pixels);
    switch (picture.format) {
        case PictureFormat::Png:
            return EncodePng(picture, pixels, opaque);
        case PictureFormat::Tiff:
            return EncodeTiff(picture, pixels, opaque);
        case PictureFormat::Gdt:
            return EncodeGdt(picture, pixels, opaque);
    }
    // Reached only by a value outside the enumerators above; a new format needs its own case.
    throw std::logic_error("unknown picture format");
}

std::string EncodeSound(const Sound& sound) {
    if (sound.format == SoundFormat::Wave)
        return soundgen::MakeWave(sound.channels, sound.rate, kWaveBits, sound.frames, sound.hz);
    // Every format other than Wave ends up here, so a new one needs a branch before this line.
    return soundgen::MakeOggVorbis(sound.channels, sound.rate, sound.frames, sound.hz);
}

std::string GameScriptText(std::string_view utf8, std::string_view name) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Dropped before the conversion, so that the mark is not treated as a character of the script.
    // Only one leading mark is removed.
    if (utf8.starts_with(kByteOrderMark)) utf8.remove_prefix(kByteOrderMark.size());
    std::string cp932;
    if (!host::Cp932FromUtf8(utf8, cp932))
        throw std::runtime_error("'" + std::string(name) + "': a character has no CP932 form");
    // Trail bytes of CP932 are 0x40 and above, so CR and LF are always line ends.
    std::string out;
    // Only a capacity guess, room for one added CR per 16 bytes; the string still grows if lines
    // are shorter.
    out.reserve(cp932.size() + cp932.size() / 16);
    for (char c : cp932) {
        // Existing CRs go and each LF gets a new one, so "a\nb\r\n" becomes "a\r\nb\r\n" and CR LF
        // input is not doubled. A CR without an LF disappears.
        if (c == '\r') continue;
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

void WriteDemoData(const std::vector<ScriptFile>& scripts, const std::string& outDir, const std::string& looseDir) {
    saf::SafWriter system, script, sound;
    std::filesystem::create_directories(outDir);
    std::filesystem::create_directories(looseDir);
    // Only what this run writes stays in the loose set.
    std::filesystem::remove_all(Under(looseDir, "script"));
    // The directories are made after the removal above, and exist even if no file goes into them.
    const std::filesystem::path looseScripts = Under(looseDir, kLooseScriptDir);
    const std::filesystem::path looseSounds = Under(looseDir, kLooseSoundDir);
    std::filesystem::create_directories(looseScripts);
    std::filesystem::create_directories(looseSounds);

    auto addPicture = [&](const Picture& p) {
        const std::string file = std::string(p.name) + std::string(Extension(p.format));
        std::string bytes = EncodePicture(p);
        // System items get no loose file; the loose set receives them through its own copy of the
        // system archive.
        if (p.set == DataSet::System) {
            system.AddFile(file, std::move(bytes));
        } else {
            // The loose copy must come before the move, which leaves bytes with unspecified
            // contents.
            WriteLoose(looseScripts / file, bytes);
            script.AddFile(file, std::move(bytes));
        }
    };
    for (const Picture& p : kPictures) addPicture(p);
    for (const Picture& p : kCgPictures) addPicture(p);
    for (const Sound& s : kSounds) {
        std::string bytes = EncodeSound(s);
        if (s.set == DataSet::System) {
            system.AddFile(s.entry, std::move(bytes));
        } else {
            WriteLoose(looseSounds / std::string(s.entry), bytes);
            sound.AddFile(s.entry, std::move(bytes));
        }
    }
    // Scripts share the directory and the archive with the non-system pictures, so a script's name
    // must differ from their file names.
    for (const ScriptFile& s : scripts) {
        std::string bytes = GameScriptText(s.utf8, s.name);
        WriteLoose(looseScripts / s.name, bytes);
        script.AddFile(s.name, std::move(bytes));
    }

    system.WriteFile(Under(outDir, kSystemArchive).string());
    script.WriteFile(Under(outDir, kScriptArchive).string());
    sound.WriteFile(Under(outDir, kSoundArchive).string());
    // The same writer is written a second time, so both system archives come from the same
    // entries; this relies on WriteFile keeping them.
    system.WriteFile(Under(looseDir, kSystemArchive).string());
}

}  // namespace demo
